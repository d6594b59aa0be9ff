#pragma once
// The system report (machine facts after the report log's first line) and the video
// report (after the graphics start). The facts are gathered behind one record so that
// tests can give fixed values; the live gatherer asks this machine.
#include <cstdint>
#include <string>

namespace tv {

class cPlatformWindow;

struct CPUINFO {
    char szBrand[256] = {};
    char szVendor[256] = {};
    int32_t bMMX = 0;
    int32_t bSSE = 0;
    int32_t bSSE2 = 0;
    int32_t b3DNow = 0;
    int32_t b3DNowExt = 0;
    double dClock = 0.0;   // Hz
};

// What the system report prints, in its units: bytes in 32-bit fields.
struct cSystemFacts {
    std::string strOsName;
    CPUINFO Cpu;
    uint32_t dwTotalPhys = 0, dwAvailPhys = 0;
    uint32_t dwTotalVirtual = 0, dwAvailVirtual = 0;
    int32_t nDiskFree = 0;
    int nScreenWidth = 0, nScreenHeight = 0;
    std::string strFontFace;   // Shift-JIS
    int nFontWidth = 0, nFontHeight = 0;
    unsigned uFontPitchAndFamily = 0;
};

// The report texts, one "\n" after each line.
std::string FormatSystemReport(const cSystemFacts& facts);
// Mode, depth, then the back end's part; bFormatTable asks for the format table.
std::string FormatVideoReport(int bFormatTable);

// Appends the reports to the report log; false (nothing written) when it cannot be opened.
bool WriteSystemReport();
// With the desktop of the window's display and the default interface font.
bool WriteSystemReport(const cPlatformWindow& window);
bool WriteSystemReport(const cSystemFacts& facts);
bool WriteVideoReport(int bFormatTable);

// This machine's facts.
// The display's size and font come from the window's desktop when one is given.
cSystemFacts GatherSystemFacts(const cPlatformWindow* window = nullptr);
CPUINFO GetCpuName();
double MeasureCpuClock();
// Bytes free to this user on the file system of path (null: the current directory),
// capped at 2147483647; 0 when it cannot be asked.
int32_t GetDiskFree(const char* path);
// The operating system's name text and version; any output may be null.
void GetOsName(std::string* name, int* major, int* minor);
bool IsOsVersionAtLeast(int major, int minor);

} // namespace tv

// The system and video reports. The facts come from this machine: the processor's
// identification instruction, the kernel's memory and file-system figures and its
// name; values with no counterpart here are written as zero or empty text, so every
// line keeps its place and form for the people who read the log.
#include "shell/system_report.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "graphics/dd.h"
#include "platform/gfx/font_engine.h"
#include "base/presenter.h"
#include "base/window.h"
#include "kernel/helpers.h"
#include "kernel/log.h"

namespace tv {

namespace {

constexpr double kMB = 1048576.0;

uint32_t Cap32(unsigned long long v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v); }

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...)
{
    char buf[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    out += buf;
}

// One append of a whole report: the log adds the line end after the last line.
bool AppendReport(std::string text)
{
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return AppendReportLogText(text) != 0;
}

// The format table of the render device: one line per resource usage, a cell for a
// plain surface and one for a texture of the adapter's format, each the device's own
// answer to the format check.
struct sUsageRow { const char* surface; const char* texture; uint32_t uUsage; };
constexpr sUsageRow kUsageRows[11] = {
    {"AU-SU", "AU-TE", gfx::kUsageAutoGenMipmap},
    {"DE-SU", "DE-TE", gfx::kUsageDepthStencil},
    {"DM-SU", "DM-TE", gfx::kUsageDisplacementMap},
    {"DO-SU", "DO-TE", gfx::kUsageDoNotClip},
    {"DY-SU", "DY-TE", gfx::kUsageDynamic},
    {"NP-SU", "NP-TE", gfx::kUsageNPatches},
    {"PO-SU", "PO-TE", gfx::kUsagePoints},
    {"RT-SU", "RT-TE", gfx::kUsageRtPatches},
    {"RE-SU", "RE-TE", gfx::kUsageRenderTarget},
    {"SO-SU", "SO-TE", gfx::kUsageSoftwareProcessing},
    {"WR-SU", "WR-TE", gfx::kUsageWriteOnly},
};

const char* FormatMark(gfx::GfxResult r)
{
    switch (r) {
    case gfx::kGfxOk: return "○ ";
    case gfx::kGfxNotAvailable: return "× ";
    case gfx::kGfxInvalidCall: return "？ ";
    default: return "－ ";
    }
}

void AppendRenderDeviceReport(std::string& out, int bFormatTable)
{
    int free = 0, total = 0;
    GetVideoMemoryMB(free, total);
    // The system information has no version text of a runtime library here: left out.
    Append(out, "TextureMem : %dMB\n", free);
    const int adapters = 1;
    for (int i = 0; i < adapters; ++i) {
        Append(out, "---デバイス%d\n", i);
        Append(out, "Description : %s\n", "HAL-HARD");
        Append(out, "Driver : %s %d\n", "HAL-HARD", 0);
        const gfx::cDeviceCaps& caps = lpDTCon->Caps;
        Append(out, "TextureMaxSize : (%d,%d)\n", caps.m_nMaxTextureWidth, caps.m_nMaxTextureHeight);
        Append(out, "TextureMaxBlend : (%d,%d)\n", 1, 1);
        if (caps.m_bAlphaFullscreenFlipOrDiscard) out += "D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD\n";
        if (caps.m_bPow2) out += "D3DPTEXTURECAPS_POW2\n";
        if (caps.m_bSquareOnly) out += "D3DPTEXTURECAPS_SQUAREONLY\n";
        if (caps.m_bDynamicTextures) out += "D3DCAPS2_DYNAMICTEXTURES\n";
        if (!bFormatTable) continue;
        const gfx::ePixelFormat format = lpDTCon->fmtAdapter;
        for (const sUsageRow& row : kUsageRows) {
            out += row.surface;
            out += lpDevice ? FormatMark(lpDevice->CheckDeviceFormat(gfx::eResourceKind::Surface, row.uUsage, format))
                            : "－ ";
            out += row.texture;
            out += lpDevice ? FormatMark(lpDevice->CheckDeviceFormat(gfx::eResourceKind::Texture, row.uUsage, format))
                            : "－ ";
            out += "\n";
        }
    }
}

std::string FirstLineValue(const char* file, const char* key)
{
    std::ifstream in(file);
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, n, key) != 0) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        return line.substr(colon + 1);
    }
    return {};
}

} // namespace

std::string FormatSystemReport(const cSystemFacts& f)
{
    std::string out;
    Append(out, "OS : %s\n", f.strOsName.c_str());
    Append(out, "CPU : %s %s %d\n", f.Cpu.szVendor, f.Cpu.szBrand, static_cast<int>(f.Cpu.dClock * 0.000001));
    Append(out, "Mem Total : %.3fMB\n", f.dwTotalPhys / kMB);
    Append(out, "Mem Free : %3.fMB\n", f.dwAvailPhys / kMB);
    Append(out, "Vir Total : %.3fMB\n", f.dwTotalVirtual / kMB);
    Append(out, "Vir Free : %3.fMB\n", f.dwAvailVirtual / kMB);
    Append(out, "HD Free : %3.fMB\n", f.nDiskFree / kMB);
    Append(out, "Display : (%d,%d)\n", f.nScreenWidth, f.nScreenHeight);
    Append(out, "System Font : %s (%d,%d) %u\n", f.strFontFace.c_str(), f.nFontWidth, f.nFontHeight,
           f.uFontPitchAndFamily);
    return out;
}

std::string FormatVideoReport(int bFormatTable)
{
    std::string out;
    out += g_bDDWindow ? "Mode : Window\n" : "Mode : Fullscreen\n";
    Append(out, "Bpp : %d\n", g_nDDBpp);
    if (lpDD) {
        int total = 0, free = 0;
        lpDD->AvailableVideoMemoryMB(total, free);
        Append(out, "VRAM Total : %.3fMB\n", static_cast<double>(total));
        Append(out, "VRAM Free : %.3fMB\n", static_cast<double>(free));
        cPresenter* presenter = GetPresenter();
        Append(out, "RR : %u\n", presenter ? static_cast<unsigned>(presenter->RefreshRateHz()) : 0u);
    }
    if (lpDTCon) AppendRenderDeviceReport(out, bFormatTable);
    return out;
}

bool WriteSystemReport(const cSystemFacts& facts) { return AppendReport(FormatSystemReport(facts)); }

bool WriteSystemReport() { return WriteSystemReport(GatherSystemFacts()); }

bool WriteSystemReport(const cPlatformWindow& window) { return WriteSystemReport(GatherSystemFacts(&window)); }

bool WriteVideoReport(int bFormatTable) { return AppendReport(FormatVideoReport(bFormatTable)); }

CPUINFO GetCpuName()
{
    CPUINFO info;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d) && a >= 1) {
        std::memcpy(info.szVendor, &b, 4);
        std::memcpy(info.szVendor + 4, &d, 4);
        std::memcpy(info.szVendor + 8, &c, 4);
        __get_cpuid(1, &a, &b, &c, &d);
        info.bMMX = (d >> 23) & 1;
        info.bSSE = (d >> 25) & 1;
        info.bSSE2 = (d >> 26) & 1;
        const unsigned maxExt = __get_cpuid_max(0x80000000u, nullptr);
        if (maxExt >= 0x80000001u) {
            __get_cpuid(0x80000001u, &a, &b, &c, &d);
            info.b3DNow = (d >> 31) & 1;
            info.b3DNowExt = (d >> 30) & 1;
        }
        if (maxExt >= 0x80000004u) {
            unsigned regs[12];
            for (unsigned i = 0; i < 3; ++i)
                __get_cpuid(0x80000002u + i, &regs[4 * i], &regs[4 * i + 1], &regs[4 * i + 2], &regs[4 * i + 3]);
            std::memcpy(info.szBrand, regs, 48);
            info.szBrand[48] = 0;
        }
    }
#endif
    info.dClock = MeasureCpuClock();
    return info;
}

double MeasureCpuClock()
{
    // The kernel has measured the clock already; a second of busy waiting at every
    // start would only repeat it.
    const std::string mhz = FirstLineValue("/proc/cpuinfo", "cpu MHz");
    if (mhz.empty()) return 0.0;
    return std::atof(mhz.c_str()) * 1000000.0;
}

int32_t GetDiskFree(const char* path)
{
    struct statvfs st{};
    if (statvfs(path ? path : ".", &st) != 0) return 0;
    const unsigned long long bytes = static_cast<unsigned long long>(st.f_bavail) * st.f_frsize;
    return bytes >= 2147483648ull ? 2147483647 : static_cast<int32_t>(bytes);
}

void GetOsName(std::string* name, int* major, int* minor)
{
    struct utsname u{};
    int ma = 0, mi = 0;
    std::string text;
    if (uname(&u) == 0) {
        std::sscanf(u.release, "%d.%d", &ma, &mi);
        // No service-pack text, platform id or build number here: the kernel release
        // stands in the service-pack place, the other two are 0.
        FormatString(text, "%s %s PID %d Build %d", u.sysname, u.release, 0, 0);
    }
    if (name) *name = text;
    if (major) *major = ma;
    if (minor) *minor = mi;
}

bool IsOsVersionAtLeast(int major, int minor)
{
    // The version tests ask "a system at least as recent as ...": every system this
    // program runs on is, so the answer is that of the newest version the tests know.
    constexpr int kMajor = 10, kMinor = 0;
    return kMajor > major || (kMajor == major && kMinor >= minor);
}

cSystemFacts GatherSystemFacts(const cPlatformWindow* window)
{
    cSystemFacts f;
    GetOsName(&f.strOsName, nullptr, nullptr);
    f.Cpu = GetCpuName();
    struct sysinfo si{};
    if (sysinfo(&si) == 0) {
        const unsigned long long unit = si.mem_unit ? si.mem_unit : 1;
        f.dwTotalPhys = Cap32(si.totalram * unit);
        const std::string avail = FirstLineValue("/proc/meminfo", "MemAvailable");
        f.dwAvailPhys = avail.empty() ? Cap32(si.freeram * unit) : Cap32(std::strtoull(avail.c_str(), nullptr, 10) * 1024ull);
        // Virtual memory: what can be committed, physical memory and swap together.
        f.dwTotalVirtual = Cap32((si.totalram + si.totalswap) * unit);
        f.dwAvailVirtual = Cap32((si.freeram + si.freeswap) * unit);
    }
    f.nDiskFree = GetDiskFree(nullptr);
    // Without a display the size stays zero and the font empty.
    if (window) {
        const sWindowRect desktop = window->DesktopRect();
        f.nScreenWidth = desktop.Width();
        f.nScreenHeight = desktop.Height();
        int pixels = 0;
        if (gfx::FontEngine().DefaultUiFont(f.strFontFace, pixels)) {
            // As the desktop describes its fonts: width 0 (the face's own), the
            // character height as a negative number.
            f.nFontWidth = 0;
            f.nFontHeight = -pixels;
        }
    }
    return f;
}

} // namespace tv

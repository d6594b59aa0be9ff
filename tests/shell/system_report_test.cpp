// The system report's lines from fixed facts, the capped disk figure, a lost report
// log, and the video report of each back end.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "graphics/dd_fixture.h"
#include "support/fake_font_engine.h"
#include "hosts/headless/headless_window.h"
#include "kernel/log.h"
#include "shell/system_report.h"
#include "support/logged_fixture.h"
#include "support/u8.h"

namespace tv::test {
namespace {

// Checks the text of the system and video reports, and how the system report reaches the log.
// Fixed facts go through the formatter so that a whole report can be compared byte for byte, while
// facts gathered from the running machine are checked only for ranges and a few known parts. The
// log tests pass the same fixed facts to the writer, which needs a log that already has its first
// line. The video tests start a device first, because the report describes the device that is
// running.
cSystemFacts SampleFacts()
{
    cSystemFacts f;
    f.strOsName = "Linux 6.1.0 PID 0 Build 0";
    std::strcpy(f.Cpu.szVendor, "GenuineIntel");
    std::strcpy(f.Cpu.szBrand, "Sample CPU @ 2.40GHz");
    f.Cpu.dClock = 2399999999.0;          // truncated to 2399 MHz
    // One byte short of 4096 MB: 4294967295 / 1048576 is 4095.9999990, which three decimals round
    // up to 4096.000.
    f.dwTotalPhys = 0xFFFFFFFFu;
    f.dwAvailPhys = 1572864000u;          // 1500 MB
    f.dwTotalVirtual = 2147352576u;       // 2047.875 MB
    f.dwAvailVirtual = 1048576u * 3 / 2;  // 1.5 MB prints without decimals: "  2"
    f.nDiskFree = 2147483647;             // capped figure: 2048 MB
    f.nScreenWidth = 1920;
    f.nScreenHeight = 1080;
    f.strFontFace = "ＭＳ ゴシック";
    f.nFontWidth = 0;
    f.nFontHeight = -12;
    f.uFontPitchAndFamily = 49;
    return f;
}

TEST(SystemReportText, LinesInOrderWithTheirNumberForms)
{
    // The clock is cut while the sizes are rounded: 2399.999999 MHz gives 2399, but 1.5 MB gives
    // 2, padded to three characters. The two totals keep three decimals; the free figures have
    // none.
    const std::string expected = std::string("OS : Linux 6.1.0 PID 0 Build 0\n"
                                             "CPU : GenuineIntel Sample CPU @ 2.40GHz 2399\n"
                                             "Mem Total : 4096.000MB\n"
                                             "Mem Free : 1500MB\n"
                                             "Vir Total : 2047.875MB\n"
                                             "Vir Free :   2MB\n"
                                             "HD Free : 2048MB\n"
                                             "Display : (1920,1080)\n"
                                             "System Font : ") +
                                 "ＭＳ ゴシック" + " (0,-12) 49\n";
    EXPECT_EQ(FormatSystemReport(SampleFacts()), expected);
}

TEST(SystemReportText, WithoutProcessorIdentificationTheCpuLineHasTwoEmptyTexts)
{
    cSystemFacts f;
    const std::string text = FormatSystemReport(f);
    // Vendor and brand are empty but their separating spaces stay, hence three spaces before the
    // zero clock.
    EXPECT_NE(text.find("\nCPU :   0\n"), std::string::npos) << text;
}

TEST(SystemReportQueries, LiveFactsAreSane)
{
    const int32_t disk = GetDiskFree(nullptr);
    // The figure is a signed 32-bit number, so free space past its range would show as negative
    // here if it wrapped.
    EXPECT_GE(disk, 0);
    EXPECT_TRUE(IsOsVersionAtLeast(6, 0));
    EXPECT_TRUE(IsOsVersionAtLeast(10, 0));
    // Together with the line above this pins the version at exactly 10.0: the minor number counts
    // once the major ones are equal.
    EXPECT_FALSE(IsOsVersionAtLeast(10, 1));
    EXPECT_FALSE(IsOsVersionAtLeast(11, 0));
    std::string name;
    GetOsName(&name, nullptr, nullptr);
    EXPECT_NE(name.find(" PID 0 Build 0"), std::string::npos) << name;
    const cSystemFacts facts = GatherSystemFacts();
    EXPECT_GT(facts.dwTotalPhys, 0u);
    EXPECT_LE(facts.dwAvailPhys, facts.dwTotalPhys);
}

TEST(SystemReportQueries, DisplayAndFontComeFromTheWindowsDesktop)
{
    cHeadlessWindow window;
    window.SetDesktop(sWindowRect{0, 0, 1280, 1024}, sWindowRect{0, 0, 1280, 1000});
    cFakeFontEngine fonts;
    // The engine is set globally and points at a local object, so it is cleared again before that
    // object goes; the text is already built by then.
    gfx::SetFontEngine(&fonts);
    const std::string text = FormatSystemReport(GatherSystemFacts(&window));
    gfx::SetFontEngine(nullptr);
    // The size comes from the first rectangle, 1024 high, not from the second, which is 1000 high.
    EXPECT_NE(text.find("\nDisplay : (1280,1024)\nSystem Font : Fake Box (0,-12) 0\n"), std::string::npos) << text;
    // No window yet: the display is unknown.
    EXPECT_NE(FormatSystemReport(GatherSystemFacts()).find("\nDisplay : (0,0)\n"), std::string::npos);
}

class SystemReportLog : public cLoggedGameRootFixture {};

TEST_F(SystemReportLog, AppendsAfterTheFirstLineAndFailsWithoutTheLog)
{
    ASSERT_EQ(AppendReportLog("App : ver 1"), 1);
    ASSERT_TRUE(WriteSystemReport(SampleFacts()));
    const std::string report = Report();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(report.rfind("App : ver 1\nOS : Linux 6.1.0 PID 0 Build 0\nCPU : ", 0), 0u) << report;
    // The log is compared as UTF-8, unlike the formatted text, which is compared with a plain
    // literal.
    EXPECT_NE(report.find(U8(u8"System Font : ＭＳ ゴシック (0,-12) 49\n")), std::string::npos) << report;
    EXPECT_EQ(report.find("\n\n"), std::string::npos) << "no empty lines";

    std::filesystem::remove(m_Dir.Path() / "Report_Game.txt");
    EXPECT_FALSE(WriteSystemReport(SampleFacts()));
    EXPECT_FALSE(WriteVideoReport(1));
    // Neither failed write may leave a new log behind.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "Report_Game.txt"));
}

class VideoReport : public cDDFixture {};

TEST_F(VideoReport, BlitDeviceHasMemoryAndRefreshAndNoAdapters)
{
    ASSERT_TRUE(Start(0, 16, 1));
    // The refresh rate is taken from the presenter, so the test holds for whatever rate it gives.
    EXPECT_EQ(FormatVideoReport(1), "Mode : Window\nBpp : 16\nVRAM Total : 256.000MB\nVRAM Free : 256.000MB\nRR : " +
                                        std::to_string(m_Presenter.RefreshRateHz()) + "\n");
}

TEST_F(VideoReport, RenderDeviceHasAdaptersCapsAndTheFormatTable)
{
    // Set ahead of the start; the expected text has the matching POW2 line.
    g_DDDeviceCaps.m_bPow2 = true;
    ASSERT_TRUE(Start(1, 32, 0));
    const std::string text = FormatVideoReport(1);
    const std::string head = "Mode : Fullscreen\nBpp : 32\nTextureMem : 256MB\n---デバイス0\nDescription : HAL-HARD\n"
                             "Driver : HAL-HARD 0\nTextureMaxSize : (4096,4096)\nTextureMaxBlend : (1,1)\n"
                             "D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD\nD3DPTEXTURECAPS_POW2\nD3DCAPS2_DYNAMICTEXTURES\n"
                             "AU-SU× AU-TE× \n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("\nRE-SU○ RE-TE○ \nSO-SU× SO-TE× \nWR-SU× WR-TE× \n"), std::string::npos) << text;
    EXPECT_EQ(text.find("VRAM"), std::string::npos);
    // Argument 0 leaves out the format table, which 1 includes.
    EXPECT_EQ(FormatVideoReport(0).find("-SU"), std::string::npos);
}

} // namespace
} // namespace tv::test

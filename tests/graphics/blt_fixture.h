#pragma once
// Blit tests: a started graphics layer with logs in the game folder, and one-row
// surfaces written and read as strings of letters, each letter a raw pixel value of
// the surface's format (T: the transparent value, '.': the background).
#include <string>

#include "graphics/dd_blt.h"
#include "graphics/dd_fixture.h"
#include "kernel/log.h"
#include "support/u8.h"

namespace tv::test {

class cBltFixture : public cDDFixture {
protected:
    void SetUp() override
    {
        cDDFixture::SetUp();
        ResetLogsForTest();
        SetErrorLog(1, "EC_Game.txt");
        ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
    }
    void TearDown() override
    {
        DDResetBatchesForTest();
        cDDFixture::TearDown();
        ResetLogsForTest();
    }
    std::string ErrorLogText() const { return m_Dir.Exists("EC_Game.txt") ? m_Dir.ReadFile("EC_Game.txt") : ""; }
    std::string ReportText() const { return m_Dir.ReadFile("Report_Game.txt"); }

    // Raw value of a letter in the current back end's format.
    static uint32_t Raw(char c)
    {
        const bool d3d = lpDTCon != nullptr;
        const int i = c == 'T' ? 0 : c == '.' ? 9 : c - 'A' + 1;   // A=1, B=2, ...
        if (i == 0) return 0;
        if (g_nDDBpp == 8) return static_cast<uint32_t>(i);
        if (g_nDDBpp == 16) {
            const uint32_t v = static_cast<uint32_t>(i) * 0x0C63u & 0x7FFF;   // r, g, b = 3i (5 bits each)
            return d3d ? (0x8000u | v) : v;
        }
        const uint32_t v = static_cast<uint32_t>(i) * 0x111111u;
        return d3d ? (0xFF000000u | v) : v;
    }

    static gfx::cPixelBuffer& PixelsOf(DDSURFACEDATA& sd)
    {
        return lpDTCon ? sd.lpDT->lpTexture->Level0()->Pixels() : sd.lpDDraw->lpSurface->Pixels();
    }

    // A keyed surface of one row holding the letters (video memory; render target
    // under the render device unless memory type 1 is asked).
    static void MakeRow(DDSURFACEDATA& sd, const std::string& letters, int memoryType = 0, int keyed = 1)
    {
        ASSERT_TRUE(DDCreateSurface(&sd, static_cast<int>(letters.size()), 1, keyed, 0, memoryType, 0, 0));
        WriteRow(sd, letters);
    }
    static void WriteRow(DDSURFACEDATA& sd, const std::string& letters)
    {
        for (size_t i = 0; i < letters.size(); ++i) PixelsOf(sd).Set(static_cast<int>(i), 0, Raw(letters[i]));
    }
    static std::string ReadRow(DDSURFACEDATA& sd)
    {
        std::string out;
        for (int i = 0; i < sd.nWidth; ++i) {
            const uint32_t v = PixelsOf(sd).Get(i, 0);
            char c = '?';
            for (char l : std::string("TABCDEFGH.")) if (Raw(l) == v) c = l;
            out += c;
        }
        return out;
    }
};

} // namespace tv::test

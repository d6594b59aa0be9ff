#pragma once
// A started graphics layer for the play drawing tests: both back ends on demand, the
// diagnostic log and the boxes recorded, a palette with distinct colours, and frame
// images compared by hash (the image is written next to the test program when the
// hash differs, so a changed frame can be looked at).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graphics/dd.h"
#include "graphics/dd_surface.h"
#include "graphics/font.h"
#include "graphics/slots.h"
#include "platform/gfx/bmp_decoder.h"
#include "support/fake_font_engine.h"
#include "support/scripted_message_box.h"
#include "hosts/headless/headless_presenter.h"
#include "base/message_box.h"
#include "kernel/close_request.h"
#include "kernel/log.h"
#include "support/temp_dir.h"
#include "support/frame_pacing.h"

namespace tv::test {

class cPlayDrawFixture : public cGameRootFixture {
protected:
    void SetUp() override
    {
        cGameRootFixture::SetUp();
        ResetLogsForTest();
        ResetCloseRequestsForTest();
        SetErrorLog(1, "EC_Game.txt");
        m_pBoxes = std::make_shared<cScriptedMessageBox>();
        SetMessageBoxBackend(m_pBoxes);
        SetPresenter(&m_Presenter);
        DDSetFramePacer(&AlwaysDuePacer());
        gfx::SetFontEngine(&m_FontEngine);
    }
    void TearDown() override
    {
        for (Font* f : g_FontList) f->Release();
        g_FontList.clear();
        gfx::SetFontEngine(nullptr);
        for (DDSURFACEDATA& sd : g_SurfaceSlots) DDReleaseSurface(&sd);
        // The chosen surface set pointed into the slots just released.
        g_lpSDMark = g_lpSDWork = g_lpSDWorkLarge = nullptr;
        DDRelease();
        g_DDDeviceCaps = gfx::cDeviceCaps{};
        for (DDPALENTRY& e : g_PalTable) e = DDPALENTRY{};
        g_ColorFormat = DDCOLORFORMAT{};
        g_BackColorFormat = DDCOLORFORMAT{};
        g_dwDDColorKey = 0;
        g_bDDWindow = 0;
        DDSetFramePacer(nullptr);
        SetPresenter(nullptr);
        SetMessageBoxBackend(nullptr);
        ResetLogsForTest();
        ResetCloseRequestsForTest();
        cGameRootFixture::TearDown();
    }

    // bD3D 1: render device, 0: blit device; a window. Palette entry i gets a colour
    // of its own, entry 0 black (the transparent colour).
    bool Start(int bD3D, int bpp)
    {
        if (!DDInit(bD3D, nullptr, 640, 480, bpp, 0, 1, 1, 60, 0, nullptr, nullptr, 0, 0)) return false;
        for (int i = 0; i < 256; ++i) {
            g_PalTable[i] = DDPALENTRY{static_cast<uint8_t>(i * 37 % 256), static_cast<uint8_t>(i * 91 % 256),
                                       static_cast<uint8_t>(i * 53 % 256), 0};
        }
        g_PalTable[0] = DDPALENTRY{0, 0, 0, 0};
        return true;
    }

    // The message font (font 1) on the box-glyph engine: 8 x 16 cells, text colour
    // 241, window frame colour 240 around the window picture (slot 45) when it exists.
    void CreateMessageFont()
    {
        g_Fonts[1].Create("ＭＳ ゴシック", 0, 12, 8, 16, 241, &g_SurfaceSlots[45], 1, 240, nullptr, 0);
    }

    // An empty keyed surface in a picture slot, filled with palette colour c.
    void MakeSlot(int slot, int w, int h, int c)
    {
        DDReleaseSurface(&g_SurfaceSlots[slot]);
        ASSERT_TRUE(DDCreateSurface(&g_SurfaceSlots[slot], w, h, 1, 1, 0, 0, 0));
        DDFillPal(&g_SurfaceSlots[slot], static_cast<uint32_t>(c));
    }

    std::string ErrorLog() const { return m_Dir.ReadFile("EC_Game.txt"); }

    // Writes a picture below the game folder; returns its game path.
    std::string WritePicture(const std::string& name, const gfx::cBmpImage& image)
    {
        const std::vector<uint8_t> bytes = gfx::EncodeBmp(image);
        m_Dir.WriteFile("bmp/" + name, std::string(bytes.begin(), bytes.end()));
        return "bmp\\" + name;
    }

    template <class F>
    static gfx::cBmpImage Picture(int w, int h, F colour)
    {
        gfx::cBmpImage img;
        img.m_nWidth = w;
        img.m_nHeight = h;
        img.m_nBitCount = 24;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.m_vPixels.push_back(colour(x, y) | 0xFF000000u);
        return img;
    }

    // The back buffer as presented (640 x 480 ARGB).
    std::vector<uint32_t> Frame()
    {
        DDFlip(60);
        return m_Presenter.LastFrame();
    }

    static uint64_t Hash(const std::vector<uint32_t>& pixels)
    {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t p : pixels) {
            for (int i = 0; i < 4; ++i) {
                h ^= (p >> (8 * i)) & 0xFF;
                h *= 1099511628211ull;
            }
        }
        return h;
    }

    // The presented frame against a stored hash; on a difference the frame is written
    // as <name>.bmp in the working folder and the hash reported.
    void ExpectFrame(const std::string& name, uint64_t expected)
    {
        const std::vector<uint32_t> frame = Frame();
        const uint64_t h = Hash(frame);
        if (h == expected) return;
        gfx::cBmpImage img;
        img.m_nWidth = 640;
        img.m_nHeight = static_cast<int>(frame.size() / 640);
        img.m_nBitCount = 24;
        img.m_vPixels = frame;
        const std::vector<uint8_t> bytes = gfx::EncodeBmp(img);
        const std::string path = "frame_" + name + ".bmp";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        ADD_FAILURE() << "frame " << name << ": hash 0x" << std::hex << h << "ull, expected 0x" << expected
                      << "ull (image written to " << path << ")";
    }

    cHeadlessPresenter m_Presenter;
    cFakeFontEngine m_FontEngine;
    std::shared_ptr<cScriptedMessageBox> m_pBoxes;
};

} // namespace tv::test

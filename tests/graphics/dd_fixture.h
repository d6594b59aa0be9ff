#pragma once
// A started graphics layer over the headless presenter, in a temporary game folder
// where tests write their pictures.
#include <gtest/gtest.h>

#include <string>

#include "graphics/dd.h"
#include "graphics/dd_surface.h"
#include "platform/gfx/bmp_decoder.h"
#include "hosts/headless/headless_presenter.h"
#include "kernel/close_request.h"
#include "support/temp_dir.h"
#include "support/frame_pacing.h"

namespace tv::test {

class cDDFixture : public cGameRootFixture {
protected:
    void SetUp() override
    {
        cGameRootFixture::SetUp();
        SetPresenter(&m_Presenter);
        DDSetFramePacer(&AlwaysDuePacer());
        ResetCloseRequestsForTest();
    }
    void TearDown() override
    {
        DDRelease();
        g_DDDeviceCaps = gfx::cDeviceCaps{};
        for (DDPALENTRY& e : g_PalTable) e = DDPALENTRY{};
        g_ColorFormat = DDCOLORFORMAT{};
        g_BackColorFormat = DDCOLORFORMAT{};
        g_dwDDColorKey = 0;
        g_bDDWindow = 0;
        DDSetFramePacer(nullptr);
        SetPresenter(nullptr);
        ResetCloseRequestsForTest();
        cGameRootFixture::TearDown();
    }

    // bD3D 1: render device, 0: blit device. window 1 or full screen 0.
    bool Start(int bD3D, int bpp, int window, int vsync = 0)
    {
        return DDInit(bD3D, nullptr, 640, 480, bpp, vsync, window, 1, 60, vsync, nullptr, nullptr, 0, 0);
    }

    // Writes a picture below the game folder; returns its game path.
    std::string WritePicture(const std::string& name, const gfx::cBmpImage& image, bool topDown = false)
    {
        const std::vector<uint8_t> bytes = gfx::EncodeBmp(image, topDown);
        m_Dir.WriteFile("bmp/" + name, std::string(bytes.begin(), bytes.end()));
        return "bmp\\" + name;
    }

    static gfx::cBmpImage TrueColour(int w, int h, int bits, uint32_t (*colour)(int x, int y))
    {
        gfx::cBmpImage img;
        img.m_nWidth = w;
        img.m_nHeight = h;
        img.m_nBitCount = bits;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.m_vPixels.push_back(colour(x, y) | 0xFF000000u);
        return img;
    }

    // Texel (x, y) of a record's texture, raw.
    static uint32_t Texel(const DDSURFACEDATA& sd, int x, int y) { return sd.lpDT->lpTexture->Level0()->Pixels().Get(x, y); }

    cHeadlessPresenter m_Presenter;
};

} // namespace tv::test

#pragma once
// A presenter without a display: keeps the last presented frame and counts the frames so
// tests and headless runs can read them back. Its display facts (refresh rate, whether a
// present succeeds, whether dialog mode can be entered) are settable. Its vertical blank
// falls every 1000/refresh ms of the program clock, so a run with vertical sync is paced
// as on a real display, on the virtual clock as well.
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/presenter.h"

namespace tv {

class cHeadlessPresenter final : public cPresenter {
public:
    bool PresentFrame(const uint32_t* argb, int width, int height, int pitch) override;
    bool PresentTakenFrame(std::vector<uint32_t>& argb, int width, int height) override;
    int RefreshRateHz() override;
    void ClientSize(int& width, int& height) override;
    void SetVSync(bool on) override;
    void WaitForVerticalBlank() override;
    bool SetDialogMode(bool on) override;
    void SetCursorVisible(bool visible) override;
    void SetFullScreen(bool on) override;
    bool IsFullScreen() override;
    void Minimize() override;
    void ShowNormal() override;

    // Read-back for tests.
    int FrameCount() const;
    std::vector<uint32_t> LastFrame() const;   // width * height pixels, empty before the first
    int LastWidth() const;
    int LastHeight() const;
    bool VSync() const;
    bool DialogMode() const;
    bool CursorVisible() const;
    int MinimizeCount() const;
    int ShowNormalCount() const;

    // Settings for tests.
    void SetRefreshRateHz(int hz);
    void SetPresentFails(bool fail);      // PresentFrame answers false and keeps nothing
    void SetDialogModeFails(bool fail);

private:
    void WaitIfVSync();

    mutable std::mutex m_Mutex;
    std::vector<uint32_t> m_vLast;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrames = 0;
    int m_nRefreshHz = 60;
    int m_nMinimized = 0;
    int m_nShownNormal = 0;
    bool m_bVSync = false;
    bool m_bDialog = false;
    bool m_bCursor = true;
    bool m_bFullScreen = false;
    bool m_bPresentFails = false;
    bool m_bDialogFails = false;
};

} // namespace tv

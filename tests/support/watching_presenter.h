#pragma once
// A presenter that watches the frames shown and leaves the rest to a headless
// presenter: a subclass overrides PresentFrame, looks at the frame and passes it on
// to Inner().
#include "hosts/headless/headless_presenter.h"

namespace tv::test {

class cWatchingPresenter : public cPresenter {
public:
    bool PresentFrame(const uint32_t* argb, int width, int height, int pitch) override
    {
        return m_Inner.PresentFrame(argb, width, height, pitch);
    }
    int RefreshRateHz() override { return m_Inner.RefreshRateHz(); }
    void ClientSize(int& width, int& height) override { m_Inner.ClientSize(width, height); }
    void SetVSync(bool on) override { m_Inner.SetVSync(on); }
    void WaitForVerticalBlank() override { m_Inner.WaitForVerticalBlank(); }
    bool SetDialogMode(bool on) override { return m_Inner.SetDialogMode(on); }
    void SetCursorVisible(bool visible) override { m_Inner.SetCursorVisible(visible); }
    void SetFullScreen(bool on) override { m_Inner.SetFullScreen(on); }
    bool IsFullScreen() override { return m_Inner.IsFullScreen(); }
    void Minimize() override { m_Inner.Minimize(); }
    void ShowNormal() override { m_Inner.ShowNormal(); }

protected:
    cHeadlessPresenter& Inner() { return m_Inner; }

private:
    cHeadlessPresenter m_Inner;
};

} // namespace tv::test

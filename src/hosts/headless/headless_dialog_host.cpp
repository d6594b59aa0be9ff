/*
 * Plays a scripted user to the dialogs and records what they do. Push and the helpers built on it
 * append events to m_Script, and Poll takes them from the front. Once the script is empty, Poll
 * answers with a dismissal as soon as Wait has added up the idle time. One mutex guards the whole
 * state, so another thread can fill the script; it is not recursive, so the helpers call Push
 * without holding it.
 */
#include "hosts/headless/headless_dialog_host.h"

#include "base/clock.h"
#include "base/presenter.h"

namespace tv {

void cHeadlessDialogHost::BeginModal()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_nModal;
}

void cHeadlessDialogHost::EndModal()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // An EndModal without a matching BeginModal leaves the depth at 0.
    if (m_nModal > 0) --m_nModal;
}

void cHeadlessDialogHost::Backdrop(std::vector<uint32_t>& argb)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const size_t size = static_cast<size_t>(kPresentWidth) * kPresentHeight;
    // A backdrop of another size, including one never set, is replaced by opaque black, so the
    // caller gets exactly kPresentWidth * kPresentHeight pixels.
    if (m_vBackdrop.size() == size) argb = m_vBackdrop;
    else argb.assign(size, 0xFF000000u);
}

void cHeadlessDialogHost::Show(const std::vector<uint32_t>& argb, const sWindowRect&)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_vShown = argb;
    ++m_nShown;
}

void cHeadlessDialogHost::Poll(std::vector<sUiEvent>& out)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Script.empty()) {
        // With the default idle time of 0 the first poll of an empty script dismisses. With 50 and
        // waits of 20 ms, polls give nothing until the third wait brings the sum to 60.
        if (m_uWaitedMs < m_uIdleWaitMs) return;
        sUiEvent dismiss;
        dismiss.eKind = eUiEventKind::Dismiss;
        // The dismissal is made afresh on each such poll and not queued, so nested dialogs can
        // each receive one.
        out.push_back(dismiss);
        return;
    }
    // Delivering an event restarts the idle time in full.
    m_uWaitedMs = 0;
    do {
        out.push_back(m_Script.front());
        m_Script.pop_front();
    } while (!m_bOnePerPoll && !m_Script.empty());
}

void cHeadlessDialogHost::Wait(uint32_t timeoutMs)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Returns at once when the next Poll has something to deliver, be it an event or the
        // dismissal.
        if (!m_Script.empty() || m_uWaitedMs >= m_uIdleWaitMs) return;
        m_uWaitedMs += timeoutMs;
    }
    // Sleeps with the mutex released so that other threads can push meanwhile; such a push does
    // not shorten the sleep.
    RealSleepMs(timeoutMs);
}

void cHeadlessDialogHost::SetTextInput(bool on, const sWindowRect& caret)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bTextInput = on;
    m_rcCaret = caret;
}

std::string cHeadlessDialogHost::ClipboardText()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_strClipboard;
}

void cHeadlessDialogHost::WarpMouse(int x, int y)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_nWarpX = x;
    m_nWarpY = y;
}

void cHeadlessDialogHost::Push(const sUiEvent& event)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Script.push_back(event);
}

void cHeadlessDialogHost::KeyDown(int vk)
{
    sUiEvent e;
    e.eKind = eUiEventKind::KeyDown;
    e.nKey = vk;
    Push(e);
}

void cHeadlessDialogHost::KeyUp(int vk)
{
    sUiEvent e;
    e.eKind = eUiEventKind::KeyUp;
    e.nKey = vk;
    Push(e);
}

void cHeadlessDialogHost::Key(int vk, bool shift, bool ctrl)
{
    sUiEvent e;
    e.eKind = eUiEventKind::KeyDown;
    e.nKey = vk;
    e.bShift = shift;
    e.bCtrl = ctrl;
    Push(e);
    // Only the kind changes, so the release carries the same key and modifiers as the press.
    e.eKind = eUiEventKind::KeyUp;
    Push(e);
}

void cHeadlessDialogHost::Type(const std::string& utf8)
{
    sUiEvent e;
    e.eKind = eUiEventKind::Text;
    e.strUtf8 = utf8;
    Push(e);
}

void cHeadlessDialogHost::Compose(const std::string& utf8)
{
    sUiEvent e;
    e.eKind = eUiEventKind::Composition;
    e.strUtf8 = utf8;
    Push(e);
}

void cHeadlessDialogHost::Click(int x, int y, int clicks)
{
    sUiEvent e;
    e.eKind = eUiEventKind::MouseDown;
    e.nX = x;
    e.nY = y;
    e.nClicks = clicks;
    Push(e);
    // The release repeats the position and click count of the press.
    e.eKind = eUiEventKind::MouseUp;
    Push(e);
}

void cHeadlessDialogHost::Close()
{
    sUiEvent e;
    e.eKind = eUiEventKind::Close;
    Push(e);
}

void cHeadlessDialogHost::SetOneEventPerPoll(bool on)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bOnePerPoll = on;
}

void cHeadlessDialogHost::SetIdleWaitMs(uint32_t ms)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_uIdleWaitMs = ms;
}

void cHeadlessDialogHost::SetBackdrop(const std::vector<uint32_t>& argb)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_vBackdrop = argb;
}

void cHeadlessDialogHost::SetClipboard(const std::string& utf8) { SetClipboardText(utf8); }

void cHeadlessDialogHost::SetClipboardText(const std::string& utf8)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_strClipboard = utf8;
}

std::vector<uint32_t> cHeadlessDialogHost::LastShown() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_vShown;
}

int cHeadlessDialogHost::ShownCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nShown;
}

int cHeadlessDialogHost::ModalDepth() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nModal;
}

bool cHeadlessDialogHost::TextInputOn() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bTextInput;
}

sWindowRect cHeadlessDialogHost::TextInputRect() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_rcCaret;
}

int cHeadlessDialogHost::WarpX() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nWarpX;
}

int cHeadlessDialogHost::WarpY() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nWarpY;
}

size_t cHeadlessDialogHost::Pending() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Script.size();
}

} // namespace tv

#pragma once
// A dialog host without a display: the events come from a script that tests (or a
// scripted headless run) fill beforehand or from another thread, and every frame the
// dialogs show is kept. A script that has run out dismisses the dialog, so a dialog
// nobody drives ends as cancelled instead of waiting for ever.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/dialog_host.h"

namespace tv {

class cHeadlessDialogHost final : public cDialogHost {
public:
    void BeginModal() override;
    void EndModal() override;
    void Backdrop(std::vector<uint32_t>& argb) override;
    void Show(const std::vector<uint32_t>& argb, const sWindowRect& dialogs) override;
    void Poll(std::vector<sUiEvent>& out) override;
    void Wait(uint32_t timeoutMs) override;
    void SetTextInput(bool on, const sWindowRect& caret) override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& utf8) override;
    void WarpMouse(int x, int y) override;

    // --- the script (any thread) ---
    void Push(const sUiEvent& event);
    void Key(int vk, bool shift = false, bool ctrl = false);   // down and up
    void KeyDown(int vk);
    void KeyUp(int vk);
    void Type(const std::string& utf8);                         // committed text
    void Compose(const std::string& utf8);                      // composition string
    void Click(int x, int y, int clicks = 1);
    void Close();
    // Events taken one poll at a time (default) or all queued events at once.
    void SetOneEventPerPoll(bool on);
    // When the script is empty: wait this long for more before dismissing.
    void SetIdleWaitMs(uint32_t ms);

    // --- read-back ---
    void SetBackdrop(const std::vector<uint32_t>& argb);
    void SetClipboard(const std::string& utf8);   // the same clipboard as SetClipboardText
    std::vector<uint32_t> LastShown() const;
    int ShownCount() const;
    int ModalDepth() const;
    bool TextInputOn() const;
    sWindowRect TextInputRect() const;
    int WarpX() const;
    int WarpY() const;
    size_t Pending() const;

private:
    mutable std::mutex m_Mutex;
    std::deque<sUiEvent> m_Script;
    std::vector<uint32_t> m_vBackdrop;
    std::vector<uint32_t> m_vShown;
    std::string m_strClipboard;
    sWindowRect m_rcCaret;
    int m_nShown = 0;
    int m_nModal = 0;
    int m_nWarpX = -1;
    int m_nWarpY = -1;
    uint32_t m_uIdleWaitMs = 0;
    uint32_t m_uWaitedMs = 0;
    bool m_bTextInput = false;
    bool m_bOnePerPoll = true;
};

} // namespace tv

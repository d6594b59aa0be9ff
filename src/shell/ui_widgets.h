#pragma once
// The widget layer's controls and the panel that holds them: what a dialog of the
// program is made of on this system. A panel is drawn on the canvas at its place in
// the game's frame, takes the player's keys, text and clicks, and tells its owner
// what happened through commands (control number and notification code), as the
// dialog framework expects them.
//
// Keys: Escape does nothing; Enter presses the focused push button or else the default
// button, unless the input method is composing (then the keys belong to it); Tab and
// Shift+Tab move the focus; every other key goes to the focused control.
//
// The mouse: a press goes to the control under it, which keeps the mouse until the
// release, so a drag selects text in an edit box or moves a list's scroll thumb.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/dialog_host.h"
#include "shell/ui_canvas.h"

namespace tv {

// Virtual-key codes the widgets read.
constexpr int kVkBack = 8;
constexpr int kVkTab = 9;
constexpr int kVkReturn = 13;
constexpr int kVkEscape = 27;
constexpr int kVkSpace = 32;
constexpr int kVkPrior = 33;
constexpr int kVkNext = 34;
constexpr int kVkEnd = 35;
constexpr int kVkHome = 36;
constexpr int kVkLeft = 37;
constexpr int kVkUp = 38;
constexpr int kVkRight = 39;
constexpr int kVkDown = 40;
constexpr int kVkDelete = 46;

// Notification codes (the high word of a command).
constexpr int BN_CLICKED = 0;
constexpr int LBN_SELCHANGE = 1;
constexpr int LBN_DBLCLK = 2;
constexpr int EN_KILLFOCUS = 0x200;
constexpr int EN_UPDATE = 0x400;
constexpr int LBN_BACK = 0x100;   // Backspace in a list: the folder above

// What a pressed key does in a dialog.
enum class eUiKeyAction : uint8_t {
    Ignore,          // Escape: never closes a dialog, never reaches the game
    ToInputMethod,   // the input method is composing: the key is its own
    PressDefault,    // Enter: the focused push button, else the default button
    MoveFocus,       // Tab, Shift+Tab
    ToControl,       // every other key: the focused control
};
eUiKeyAction UiKeyAction(int vk, bool composing);

enum class eWidgetKind : uint8_t { Label, Group, Picture, Button, Check, Radio, Edit, List };

class cUiPanel;

class cWidget {
public:
    cWidget(eWidgetKind kind, int id, const sWindowRect& rc, std::string sjisText);
    virtual ~cWidget() = default;

    virtual bool Focusable() const;
    virtual void Draw(cUiCanvas& canvas, const sWindowRect& abs, bool focused, cUiPanel& panel);
    // true when the key was used.
    virtual bool OnKey(const sUiEvent& key, cUiPanel& panel);
    virtual void OnClick(int x, int y, int clicks, cUiPanel& panel);
    // The pointer moved with the button held after a press on this control (x, y in the
    // control, possibly outside it), and the release.
    virtual void OnDrag(int, int, cUiPanel&) {}
    virtual void OnRelease(cUiPanel&) {}
    virtual void OnWheel(int, cUiPanel&) {}
    virtual void OnFocusLost(cUiPanel&) {}

    eWidgetKind m_eKind;
    int m_nId;
    sWindowRect m_rc;          // in the panel's client area
    std::string m_strText;     // Shift-JIS
    bool m_bEnabled = true;
    bool m_bChecked = false;   // check box, radio button
    bool m_bDefault = false;   // the default push button
    int m_nGroup = 0;          // radio buttons of one group share it
};

class cUiEdit final : public cWidget {
public:
    cUiEdit(int id, const sWindowRect& rc);

    bool Focusable() const override { return m_bEnabled; }
    void Draw(cUiCanvas& canvas, const sWindowRect& abs, bool focused, cUiPanel& panel) override;
    bool OnKey(const sUiEvent& key, cUiPanel& panel) override;
    void OnClick(int x, int y, int clicks, cUiPanel& panel) override;
    void OnDrag(int x, int y, cUiPanel& panel) override;
    void OnFocusLost(cUiPanel& panel) override;

    // The program sets the text (no change notification); the caret goes to the end.
    void SetText(const std::string& sjis);
    const std::string& Text() const { return m_strText; }
    // Selection as (start <= end) byte offsets; SetSel clamps to character boundaries.
    void GetSel(size_t& start, size_t& end) const;
    void SetSel(size_t start, size_t end);
    // What the player typed or pasted replaces the selection, then the change is reported.
    void Insert(const std::string& sjis, cUiPanel& panel);
    // Caret rectangle in the frame (for the input method's candidate list).
    sWindowRect CaretRect(const sWindowRect& abs, cUiCanvas& canvas) const;

private:
    size_t PrevBoundary(size_t pos) const;
    size_t NextBoundary(size_t pos) const;
    // The character boundary nearest x in the box (by a cell estimate; the exact advance
    // is the font's).
    size_t PosAt(int x) const;
    void DeleteRange(size_t start, size_t end, cUiPanel& panel);
    // Ctrl+C and Ctrl+X: the selection onto the clipboard (cut: and out of the text).
    void CopySelection(bool cut, cUiPanel& panel);
    size_t m_nAnchor = 0;
    size_t m_nCaret = 0;
};

class cUiList final : public cWidget {
public:
    struct sItem {
        std::string strText;   // Shift-JIS for display
        bool bDim = false;     // shown, but cannot be chosen
    };
    // Its rows are as tall as a line of the dialogs' face (at least kUiFontHeight),
    // so that a name's descenders and underscores stay inside its row and its
    // selection.
    cUiList(int id, const sWindowRect& rc);

    bool Focusable() const override { return m_bEnabled; }
    void Draw(cUiCanvas& canvas, const sWindowRect& abs, bool focused, cUiPanel& panel) override;
    bool OnKey(const sUiEvent& key, cUiPanel& panel) override;
    void OnClick(int x, int y, int clicks, cUiPanel& panel) override;
    void OnDrag(int x, int y, cUiPanel& panel) override;
    void OnRelease(cUiPanel& panel) override;
    void OnWheel(int rows, cUiPanel& panel) override;

    void SetItems(std::vector<sItem> items, int selected);
    int Selected() const { return m_nSel; }
    void Select(int index);
    int Rows() const;
    int Top() const { return m_nTop; }
    const std::vector<sItem>& Items() const { return m_vItems; }

    // The vertical scroll bar, shown at the right edge while the list holds more names
    // than fit: arrow buttons at its ends scroll by a row, the track beside the thumb by
    // a page, and the thumb follows a drag. Rectangles are in the list's own pixels.
    static constexpr int kScrollBarWidth = 16;
    bool HasScrollBar() const;
    sWindowRect ScrollBarRect() const;
    sWindowRect ThumbRect() const;

private:
    void Scroll();
    void ScrollTo(int top);
    void DrawScrollBar(cUiCanvas& canvas, const sWindowRect& abs) const;
    int MaxTop() const;
    int TrackTop() const;
    int TrackLength() const;
    const int m_nRowHeight;
    std::vector<sItem> m_vItems;
    int m_nSel = -1;
    int m_nTop = 0;
    int m_nThumbGrab = -1;   // while the thumb is dragged: where in it the press was
};

class cUiPanel {
public:
    using CommandSink = std::function<void(int id, int code)>;

    void SetSink(CommandSink sink) { m_Sink = std::move(sink); }
    // Where the edit boxes read and write the clipboard (UTF-8).
    void SetClipboard(std::function<std::string()> source, std::function<void(const std::string&)> sink)
    {
        m_fnClipboard = std::move(source);
        m_fnSetClipboard = std::move(sink);
    }
    void SetTitle(const std::string& sjis) { m_strTitle = sjis; m_bCaption = true; }
    void SetCaption(bool on) { m_bCaption = on; }
    bool HasCaption() const { return m_bCaption; }
    const std::string& Title() const { return m_strTitle; }

    // The window's place in the frame, frame included; the client area follows.
    void Place(int x, int y, int windowW, int windowH, int frameL, int frameT);
    sWindowRect WindowRect() const { return m_rcWindow; }
    sWindowRect ClientToFrame(const sWindowRect& rc) const;

    cWidget* Add(std::unique_ptr<cWidget> widget);
    cWidget* Find(int id);
    template <class T> T* FindAs(int id) { return dynamic_cast<T*>(Find(id)); }
    const std::vector<std::unique_ptr<cWidget>>& Widgets() const { return m_vWidgets; }

    void SetFocus(cWidget* widget);
    cWidget* Focus() const { return m_pFocus; }
    void MoveFocus(bool back);

    void HandleEvent(const sUiEvent& event);
    void Draw(cUiCanvas& canvas);
    // The caret of the focused edit box in the frame; empty without one.
    sWindowRect CaretRect(cUiCanvas& canvas);

    bool Composing() const { return !m_strComposition.empty(); }
    const std::string& Composition() const { return m_strComposition; }   // Shift-JIS, lossy
    bool IsKeyDown(int vk) const { return m_KeysDown.count(vk) != 0; }
    bool CtrlHeld() const { return m_bCtrl; }
    bool ShiftHeld() const { return m_bShift; }
    std::string Clipboard() const { return m_fnClipboard ? m_fnClipboard() : std::string(); }
    void SetClipboardText(const std::string& utf8) const
    {
        if (m_fnSetClipboard) m_fnSetClipboard(utf8);
    }

    void Notify(int id, int code);
    // A radio button checked: the others of its group are cleared.
    void CheckRadio(cWidget* radio);
    // Pressing a push button (Enter, Space, a click).
    void Press(cWidget* button);

private:
    cWidget* HitTest(int x, int y);
    cWidget* DefaultButton();

    std::vector<std::unique_ptr<cWidget>> m_vWidgets;
    cWidget* m_pFocus = nullptr;
    CommandSink m_Sink;
    std::function<std::string()> m_fnClipboard;
    std::function<void(const std::string&)> m_fnSetClipboard;
    cWidget* m_pCapture = nullptr;   // the control pressed, until the release
    std::string m_strTitle;
    bool m_bCaption = false;
    sWindowRect m_rcWindow;
    int m_nClientX = 0;
    int m_nClientY = 0;
    std::string m_strComposition;
    std::set<int> m_KeysDown;
    bool m_bCtrl = false;
    bool m_bShift = false;
};

} // namespace tv

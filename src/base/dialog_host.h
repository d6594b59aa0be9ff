#pragma once
// What the in-window dialogs need of the display: the frame they are drawn over, a way
// to show a composed frame at once, the player's keys, committed text and the input
// method's composition, the clipboard, and the window's close request. The dialogs
// draw themselves (shell/ui_*); the host only carries pixels and events.
//
// Everything here runs on the UI thread while a dialog is up. The SDL host
// (hosts/sdl) shows the frames in the game window, or, while there is none, the part
// the dialogs cover in a small window of its own; the headless host (hosts/headless)
// takes its events from a script and keeps the frames it was shown.
#include <cstdint>
#include <string>
#include <vector>

#include "base/window.h"

namespace tv {

enum class eUiEventKind : uint8_t {
    KeyDown,       // nKey: virtual-key code; bRepeat for auto-repeat
    KeyUp,
    Text,          // strUtf8: committed text (typed or from the input method)
    Composition,   // strUtf8: the input method's composition string; empty when it ended
    MouseDown,     // nX, nY in frame pixels; nClicks 2 for a double click
    MouseUp,
    MouseMove,     // nX, nY: the pointer moved with the left button held
    Wheel,         // nWheel: rows, positive away from the player
    Close,         // the window's close box or the window manager's close
    Dismiss,       // nobody can answer (a script ran out): the dialog ends as cancelled
    Window,        // a window message the main window should still see (move, focus, size)
};

struct sUiEvent {
    eUiEventKind eKind = eUiEventKind::KeyDown;
    int nKey = 0;
    bool bRepeat = false;
    bool bShift = false;
    bool bCtrl = false;
    std::string strUtf8;
    int nX = 0;
    int nY = 0;
    int nClicks = 1;
    int nWheel = 0;
    sWindowEvent window;
};

class cDialogHost {
public:
    virtual ~cDialogHost() = default;

    // Whether dialogs can be shown while the game window does not exist (before it is
    // made, or once it is gone): then in a window of the host's own, the size of the
    // part of the frame the dialogs cover.
    virtual bool ShowsWithoutGameWindow() const { return false; }

    // A dialog opens: the window is made visible when it is not yet (the drawing-mode
    // dialog runs before the game shows it), and the keyboard goes to the dialogs
    // instead of the game's key table.
    virtual void BeginModal() = 0;
    // The last dialog closed: the game's own frame is shown again, keys go back to
    // the game.
    virtual void EndModal() = 0;

    // The frame the dialogs are drawn over: the last frame shown, 640 x 480 ARGB; black
    // before the first one.
    virtual void Backdrop(std::vector<uint32_t>& argb) = 0;
    // Shows a composed 640 x 480 ARGB frame now; dialogs: the part of it the open
    // dialogs cover.
    virtual void Show(const std::vector<uint32_t>& argb, const sWindowRect& dialogs) = 0;

    // The events since the last call.
    virtual void Poll(std::vector<sUiEvent>& out) = 0;
    // Waits for an event, at most timeoutMs.
    virtual void Wait(uint32_t timeoutMs) = 0;

    // Text input on, with the caret's rectangle in frame pixels (where the input
    // method puts its candidate list), or off.
    virtual void SetTextInput(bool on, const sWindowRect& caret) = 0;
    // The clipboard's text in UTF-8; empty when there is none.
    virtual std::string ClipboardText() = 0;
    // Puts UTF-8 text on the clipboard (copy and cut in the edit boxes).
    virtual void SetClipboardText(const std::string& utf8) = 0;
    // Moves the mouse pointer to a point of the frame (may do nothing).
    virtual void WarpMouse(int x, int y) = 0;
};

// The installed host; null when dialogs cannot be shown. Not owned.
void SetDialogHost(cDialogHost* host);
cDialogHost* GetDialogHost();

} // namespace tv

#pragma once
// Modal dialogs of the window framework, drawn in the game window by the widget layer.
//
// A dialog builds its template (widgets on a panel, client size) when it opens, gets
// WM_INITDIALOG (its OnInit binds the control objects of dialog_controls.h to the
// widgets), and then runs on the UI thread until End: the player's keys, text and
// clicks reach the panel, the panel's commands reach OnCommand as WM_COMMAND. Dialogs
// opened from a dialog are drawn over it. The game sees no key while a dialog is up.
//
// A close request while a dialog is up (the window's close box, any path that asks
// the program to close) ends the dialog with 0, as WM_CLOSE does; the close itself
// then runs as usual once the dialog's requester has its answer.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/ui_widgets.h"
#include "shell/window_frame.h"

namespace tv {

class cControl;

// Dialog units of the templates to pixels of the game's frame.
constexpr int DialogUnitsX(int du) { return du * 3 / 2; }
constexpr int DialogUnitsY(int du) { return du * 13 / 8; }
sWindowRect DialogUnitsRect(int x, int y, int w, int h);

class cDialog : public cWindow {
public:
    cDialog() = default;
    ~cDialog() override;
    cDialog(const cDialog&) = delete;
    cDialog& operator=(const cDialog&) = delete;

    // Marks the object a dialog of the template, with the main window as parent.
    void Create(uint16_t templateNumber, cWindow* parent);
    // Runs the dialog; its End value. 0 at once when it is already open or no display
    // can show dialogs.
    int DoModal(int flags = 0);
    void End(int result);
    void DataToControls();
    void ControlsToData();
    bool IsUpdating() const { return m_bUpdating; }
    bool IsOpen() const { return m_bRunning; }

    // The modal handler (WM_CLOSE ends with 0) over the dialog procedure.
    intptr_t WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    intptr_t DialogProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Routes edit-box notifications to their control objects.
    void OnCommand(uintptr_t wParam, intptr_t lParam) override;
    // Every dialog's initialisation calls this first: the control list emptied, the
    // style read, the requested position applied.
    virtual void OnInit(uintptr_t wParam, intptr_t lParam);

    void UpdateStyle() override;
    void SetPos(int x, int y) override;

    cUiPanel& Panel() { return m_Panel; }
    std::vector<cControl*>& Controls() { return m_vControls; }
    cControl* ControlAt(int index);
    // A key is held in the dialog now (the edit box reads Backspace).
    bool KeyDown(int vk) const { return m_Panel.IsKeyDown(vk); }

    // Moves the mouse pointer to a point of the frame.
    static void WarpMouse(int x, int y);
    // Dialogs open now (tests, the window service).
    static int OpenCount();

protected:
    // The template: the panel's widgets and the client size (SetClientSize).
    virtual void BuildTemplate(cUiPanel& panel) = 0;
    // The template's caption: shown when set.
    void SetCaption(const std::string& sjis);

    std::vector<cControl*> m_vControls;

private:
    void RunLoop();
    // The frame of the open dialogs; answers the part of it they cover.
    sWindowRect Compose(std::vector<uint32_t>& frame);

    cUiPanel m_Panel;
    bool m_bUpdating = false;
    bool m_bEnded = false;
    bool m_bRunning = false;   // inside DoModal
    bool m_bCaption = false;
    std::string m_strCaption;
    int m_nResult = 0;
    int m_nFlags = 0;
};

} // namespace tv

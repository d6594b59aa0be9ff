/*
 * Runs a modal box that edits one caller-owned string in place. The constructor records the
 * binding, OnInit attaches it to the edit control and copies the string in, and OnCommand copies
 * the text back on OK before ending the dialog. The string must outlive the modal run, because
 * only its pointer is held.
 */
#include "shell/name_dialog.h"

#include <memory>

#include "base/window_messages.h"

namespace tv {
namespace {
constexpr int kIdOk = 1000;
constexpr int kIdCancel = 1001;
constexpr int kIdName = 1003;
constexpr int kIdLabel = 1007;
constexpr int kIdPicture = 1075;
} // namespace

cNameDialog::cNameDialog(cWindow* parent, std::string* boundName, bool english) : m_bEnglish(english)
{
    Create(kNameDialogTemplate, parent);
    SetGeometry(0, 0, 100, 100, 640, 480, 0);
    // The dialog is drawn in the game's frame, so full screen and window place it alike.
    SetRequestedPos(kNameDialogX, kNameDialogY);
    // With a null name m_vEdits stays empty, so OnInit attaches nothing and sets no focus.
    if (boundName) {
        sEditEntry entry;
        entry.binding.nNumber = kIdName;
        entry.binding.pString = boundName;
        entry.binding.nReadSize = 4;
        entry.binding.nLineLength = 3;
        entry.binding.nLineLimit = 1;
        entry.binding.bDoubleByte = true;
        m_vEdits.push_back(entry);
    }
}

void cNameDialog::BuildTemplate(cUiPanel& panel)
{
    panel.Add(std::make_unique<cWidget>(eWidgetKind::Picture, kIdPicture, DialogUnitsRect(7, 7, 20, 21), ""));
    panel.Add(std::make_unique<cUiEdit>(kIdName, DialogUnitsRect(75, 12, 28, 14)));
    auto ok = std::make_unique<cWidget>(eWidgetKind::Button, kIdOk, DialogUnitsRect(30, 35, 50, 18), "OK");
    ok->m_bDefault = true;
    panel.Add(std::move(ok));
    panel.Add(std::make_unique<cWidget>(eWidgetKind::Label, kIdLabel, DialogUnitsRect(5, 15, 68, 16),
                                        "登録名(3文字まで)"));
    SetClientSize(DialogUnitsX(110), DialogUnitsY(65));
}

void cNameDialog::OnInit(uintptr_t wParam, intptr_t lParam)
{
    cDialog::OnInit(wParam, lParam);
    for (sEditEntry& entry : m_vEdits) {
        entry.control.Attach(this, entry.binding);
        // The pointer refers into m_vEdits, so that vector must not grow from here on, or a
        // reallocation would leave it dangling.
        m_vControls.push_back(&entry.control);
    }
    DataToControls();
    if (!m_vEdits.empty()) {
        cUiPanel& panel = Panel();
        if (auto* edit = panel.FindAs<cUiEdit>(kIdName)) {
            panel.SetFocus(edit);
            // Selects the whole text, so typing replaces the old name; this has to follow
            // DataToControls, which fills the box.
            edit->SetSel(0, 0x7FFFFFFF);
        }
    }
    if (m_bEnglish) {
        cPlainControl label;
        label.Attach(this, kIdLabel);
        label.SetText("     Name");
    }
    // Over the OK button of the dialog.
    WarpMouse(X() + 80, Y() + 65);
}

void cNameDialog::OnCommand(uintptr_t wParam, intptr_t lParam)
{
    cDialog::OnCommand(wParam, lParam);
    // The control id is the low 16 bits of wParam; the high bits can carry a notification code.
    switch (wParam & 0xFFFF) {
    case kIdOk:
        // Copies before End, so the bound name is already updated when DoModal returns 1; the
        // cancel case skips the copy.
        ControlsToData();
        End(1);
        break;
    case kIdCancel: End(0); break;
    default: break;
    }
}

int RunNameDialog(std::string* boundName, bool english)
{
    cNameDialog dialog(nullptr, boundName, english);
    return dialog.DoModal(0);
}

} // namespace tv

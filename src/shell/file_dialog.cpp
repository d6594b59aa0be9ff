/*
 * Connects the file browser's model to the widgets of a modal dialog. The mode picks the start
 * folder, the patterns and the labels. FillList copies the browser's entries into the list, and
 * OnCommand turns list and button events into browser calls whose answer goes through Take. Take
 * ends the dialog with the chosen path, shows a new folder, or leaves the dialog open. A change of
 * folder must be followed by FillList, or the rows no longer match the entries.
 */
#include "shell/file_dialog.h"

#include <memory>

#include "base/message_box.h"
#include "records/data_record.h"
#include "shell/message_dialog.h"

namespace tv {
namespace {
constexpr int kIdFolder = 1100;
constexpr int kIdList = 1101;
constexpr int kIdNameLabel = 1102;
constexpr int kIdName = 1103;
constexpr int kIdFilter = 1104;
constexpr int kClientW = 420;
constexpr int kClientH = 304;

// The dot is left out: with g_DataVersion at 7 this gives "rpl4_7", which the save pattern turns
// into "*.rpl4_7" and the default extension uses bare.
std::string ReplayExtension() { return "rpl4_" + std::to_string(g_DataVersion); }
} // namespace

std::string FileDialogTitle(int mode, bool english)
{
    switch (mode) {
    case 0: return english ? "load stage file" : "ステージファイルの読み込み";
    case 1: return english ? "load replay file" : "リプレイファイルの読み込み";
    default: return english ? "save replay file" : "リプレイファイルの保存";
    }
}

cFileBrowser::sConfig FileDialogConfig(int mode, const std::string& proposed, bool english)
{
    cFileBrowser::sConfig c;
    c.bEnglish = english;
    switch (mode) {
    case 0:
        // Stage files only: a replay picked here would be read as a stage, which it
        // is not; replays are opened with the replay dialog.
        c.strStartFolder = "data\\stg4\\";
        c.vPatterns = {"*.stg4_*"};
        break;
    case 1:
        c.strStartFolder = "user_data\\rpl4";
        c.vPatterns = {"*.rpl4_*"};
        break;
    default:
        c.strStartFolder = "user_data\\rpl4\\";
        // Saving lists only replays of the current data version, while opening matches whatever
        // follows "rpl4_".
        c.vPatterns = {"*." + ReplayExtension()};
        c.bSave = true;
        c.strDefaultExt = ReplayExtension();
        c.strProposed = proposed;
        break;
    }
    return c;
}

// In save mode the result string is an input too: the browser takes the proposed file from it.
// Only a reference is kept, so the caller's string must outlive the dialog.
cFileDialog::cFileDialog(cWindow* parent, std::string& result, int mode, bool english)
    : m_strResult(result), m_nMode(mode), m_bEnglish(english),
      m_Browser(FileDialogConfig(mode, result, english))
{
    Create(kFileDialogTemplate, parent);
    SetGeometry(0, 0, 100, 100, 640, 480, 0);
    m_strName = m_Browser.InitialName();
}

void cFileDialog::BuildTemplate(cUiPanel& panel)
{
    SetCaption(FileDialogTitle(m_nMode, m_bEnglish));
    panel.Add(std::make_unique<cWidget>(eWidgetKind::Label, kIdFolder, sWindowRect{8, 6, 412, 20}, ""));
    panel.Add(std::make_unique<cUiList>(kIdList, sWindowRect{8, 22, 412, 222}));
    panel.Add(std::make_unique<cWidget>(eWidgetKind::Label, kIdNameLabel, sWindowRect{8, 234, 92, 248},
                                        m_bEnglish ? "File name:" : "ファイル名:"));
    panel.Add(std::make_unique<cUiEdit>(kIdName, sWindowRect{96, 230, 412, 250}));
    std::string filter = m_nMode == 2 ? "ReplayFile ( *." + ReplayExtension() + " )"
                         : m_nMode == 1 ? "ReplayFile ( *.rpl4_* )"
                                        : "StageFile ( *.stg4_* )";
    panel.Add(std::make_unique<cWidget>(eWidgetKind::Label, kIdFilter, sWindowRect{8, 258, 412, 272},
                                        (m_bEnglish ? "Type: " : "種類: ") + filter));
    const bool save = m_nMode == 2;
    auto ok = std::make_unique<cWidget>(eWidgetKind::Button, IDOK, sWindowRect{244, 276, 324, 298},
                                        save ? (m_bEnglish ? "Save" : "保存") : (m_bEnglish ? "Open" : "開く"));
    ok->m_bDefault = true;
    panel.Add(std::move(ok));
    panel.Add(std::make_unique<cWidget>(eWidgetKind::Button, IDCANCEL, sWindowRect{332, 276, 412, 298},
                                        m_bEnglish ? "Cancel" : "キャンセル"));
    SetClientSize(kClientW, kClientH);
}

void cFileDialog::OnInit(uintptr_t wParam, intptr_t lParam)
{
    cDialog::OnInit(wParam, lParam);
    CentreOnDesktop();
    EditBinding binding;
    binding.nNumber = kIdName;
    // The binding keeps a pointer to m_strName, already filled by the constructor. Being declared
    // before m_NameControl, the string also outlives it.
    binding.pString = &m_strName;
    binding.nReadSize = 260;
    binding.nLineLength = 259;
    binding.nLineLimit = 1;
    m_NameControl.Attach(this, binding);
    m_vControls.push_back(&m_NameControl);
    DataToControls();
    FillList();
    cUiPanel& panel = Panel();
    // Saving starts in the name field with the whole proposal selected, so that typing replaces
    // it; opening starts in the list.
    if (m_nMode == 2) {
        auto* edit = panel.FindAs<cUiEdit>(kIdName);
        panel.SetFocus(edit);
        if (edit) edit->SetSel(0, edit->Text().size());
    } else {
        panel.SetFocus(panel.Find(kIdList));
    }
}

void cFileDialog::FillList()
{
    cUiPanel& panel = Panel();
    if (cWidget* folder = panel.Find(kIdFolder))
        folder->m_strText = (m_bEnglish ? "Folder: " : "場所: ") + (m_Browser.Folder().empty() ? "." : m_Browser.Folder());
    auto* list = panel.FindAs<cUiList>(kIdList);
    if (!list) return;
    std::vector<cUiList::sItem> items;
    // Rows keep the browser's order with none left out, so a row's index is also its entry's
    // index, and OnCommand depends on this. A folder "sub" shows as "[sub]"; the brackets do no
    // harm because a row is chosen by index.
    for (const sFileEntry& e : m_Browser.Entries()) items.push_back({e.bFolder ? "[" + e.strName + "]" : e.strName, !e.bUsable});
    list->SetItems(std::move(items), m_Browser.Entries().empty() ? -1 : 0);
}

void cFileDialog::SetName(const std::string& sjis)
{
    if (auto* edit = Panel().FindAs<cUiEdit>(kIdName)) {
        edit->SetText(sjis);
        m_NameControl.OnChange();
    }
}

void cFileDialog::Take(eFileChoice choice, const std::string& path, const std::string& message)
{
    switch (choice) {
    case eFileChoice::Chosen:
        m_strResult = path;
        End(1);
        return;
    case eFileChoice::EnteredFolder:
        FillList();
        // An open drops the old name, since OK prefers a typed name to the list's selection. A
        // save keeps it, so the same name can be used in another folder.
        if (m_nMode != 2) SetName("");
        return;
    case eFileChoice::ConfirmOverwrite:
        // A No leaves the result string untouched and the dialog open, so another name can be
        // tried.
        if (RunMessageDialog(m_Browser.OverwriteQuestion(path), FileDialogTitle(m_nMode, m_bEnglish), MB_YESNO,
                             m_bEnglish) == IDYES) {
            m_strResult = path;
            End(1);
        }
        return;
    case eFileChoice::Refused:
        if (!message.empty()) RunMessageDialog(message, FileDialogTitle(m_nMode, m_bEnglish), MB_OK, m_bEnglish);
        return;
    }
}

void cFileDialog::OnCommand(uintptr_t wParam, intptr_t lParam)
{
    cDialog::OnCommand(wParam, lParam);
    // The low 16 bits carry the control's id and the next 16 the notification: 0x0002044D splits
    // into id 1101 (kIdList) and code 2.
    const int id = static_cast<int>(wParam & 0xFFFF);
    const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
    auto* list = Panel().FindAs<cUiList>(kIdList);
    std::string path, message;
    if (id == kIdList && list) {
        const int sel = list->Selected();
        if (sel < 0 || static_cast<size_t>(sel) >= m_Browser.Entries().size()) return;
        // The reference points into the browser's own list, which ChooseEntry and Up can rebuild;
        // do not read it after either call.
        const sFileEntry& entry = m_Browser.Entries()[static_cast<size_t>(sel)];
        if (code == LBN_SELCHANGE && !entry.bFolder && entry.bUsable) SetName(entry.strName);
        if (code == LBN_DBLCLK) Take(m_Browser.ChooseEntry(static_cast<size_t>(sel), path, message), path, message);
        // Going up reuses Take's folder-entered case, which reads neither path nor message.
        if (code == LBN_BACK && m_Browser.Up()) Take(eFileChoice::EnteredFolder, path, message);
        return;
    }
    if (id == IDOK && code == BN_CLICKED) {
        auto* edit = Panel().FindAs<cUiEdit>(kIdName);
        const std::string name = edit ? edit->Text() : std::string();
        // With no name typed, the list's choice is taken (a folder is entered).
        if (name.empty() && list && list->Selected() >= 0)
            Take(m_Browser.ChooseEntry(static_cast<size_t>(list->Selected()), path, message), path, message);
        else
            Take(m_Browser.Choose(name, path, message), path, message);
        return;
    }
    if (id == IDCANCEL && code == BN_CLICKED) End(0);
}

int RunFileDialog(int mode, std::string& path, bool english)
{
    std::string result = mode == 2 ? path : std::string();
    // The dialog writes to a local string, so path changes only after the modal loop has ended.
    cFileDialog dialog(nullptr, result, mode, english);
    const int chosen = dialog.DoModal(0);
    if (chosen != 0) path = result;
    else if (mode != 2) path.clear();
    return chosen;
}

} // namespace tv

/*
 * Asks at start which back end draws and keeps the answer. The constructor sizes the control lists
 * and places the window, BuildTemplate makes the widgets, OnInit binds them to the boot settings
 * and OnCommand ends the dialog. The settings are held by reference: they must outlive the dialog,
 * and the choice reaches the caller through them.
 */
#include "shell/draw_mode_dialog.h"

#include <memory>

#include "records/data_paths.h"
#include "kernel/close_request.h"
#include "kernel/log.h"

namespace tv {
namespace {
constexpr int kIdStart = 1000;
constexpr int kIdCancel = 1001;
constexpr int kIdDirect3D = 1002;
constexpr int kIdDirectDraw = 1003;
constexpr int kIdNoDialog = 1004;
constexpr int kIdInfo = 1005;
constexpr int kIdGroup = 1006;
constexpr int kIdPicture = 1075;

// The settings hold unsigned fields while the controls bind int32_t. The language allows access
// through the signed type of the same width, so no copy is needed.
int32_t* AsInt(uint32_t& field) { return reinterpret_cast<int32_t*>(&field); }
} // namespace

cDrawModeDialog::cDrawModeDialog(cWindow* parent, cBootSettings& settings, std::string sjisTitle, bool english,
                                 int mainLeft, int mainTop)
    : m_Settings(settings), m_strTitle(std::move(sjisTitle)), m_bEnglish(english)
{
    Create(kDrawModeDialogTemplate, parent);
    SetGeometry(0, 0, 100, 100, 640, 480, 0);
    // With the frame at 0, 0 this asks for 133, 104: 187 left of and 136 above the middle of a 640
    // by 480 picture.
    SetRequestedPos(mainLeft + 320 - 187, mainTop + 240 - 136);
    // The lists get their final size here because OnInit stores pointers to their elements;
    // growing one afterwards would leave those pointers dangling.
    m_vRadios.resize(2);
    m_vChecks.resize(1);
    m_vPlains.resize(1);
}

void cDrawModeDialog::BuildTemplate(cUiPanel& panel)
{
    SetCaption("");
    panel.Add(std::make_unique<cWidget>(eWidgetKind::Picture, kIdPicture, DialogUnitsRect(7, 7, 20, 21), ""));
    auto start = std::make_unique<cWidget>(eWidgetKind::Button, kIdStart, DialogUnitsRect(80, 105, 50, 25), "ゲーム開始");
    start->m_bDefault = true;
    panel.Add(std::make_unique<cWidget>(eWidgetKind::Group, kIdGroup, DialogUnitsRect(15, 15, 190, 55), "描画モード"));
    auto d3d = std::make_unique<cWidget>(eWidgetKind::Radio, kIdDirect3D, DialogUnitsRect(20, 30, 50, 10), "Direct3D");
    auto ddraw = std::make_unique<cWidget>(eWidgetKind::Radio, kIdDirectDraw, DialogUnitsRect(80, 30, 55, 10), "DirectDraw");
    // One group number for both, as they are alternatives of a single choice.
    d3d->m_nGroup = ddraw->m_nGroup = 1;
    panel.Add(std::move(d3d));
    panel.Add(std::move(ddraw));
    panel.Add(std::make_unique<cWidget>(eWidgetKind::Label, kIdInfo, DialogUnitsRect(20, 44, 183, 22),
                                        "詳細な設定は環境設定ファイル「System.ini」で行って下さい。"));
    panel.Add(std::make_unique<cWidget>(eWidgetKind::Check, kIdNoDialog, DialogUnitsRect(30, 85, 165, 10),
                                        "次回からこのダイアログを表示しない"));
    panel.Add(std::move(start));
    panel.Add(std::make_unique<cWidget>(eWidgetKind::Button, kIdCancel, DialogUnitsRect(80, 140, 50, 18), "ゲーム中止"));
    SetClientSize(DialogUnitsX(222), DialogUnitsY(171));
}

// Searches the attached check controls only, so it is of use once OnInit has bound them. A miss is
// reported, asks the program to close and returns null, which callers must test.
cCheckControl* cDrawModeDialog::FindCheck(int number)
{
    for (cCheckControl& c : m_vChecks)
        if (c.Number() == number) return &c;
    DebugBoxF("コントロールID 【%u】 が見つかりません！", static_cast<unsigned>(number));
    RequestClose(true);
    return nullptr;
}

cPlainControl* cDrawModeDialog::FindPlain(int number)
{
    for (cPlainControl& c : m_vPlains)
        if (c.Number() == number) return &c;
    DebugBoxF("コントロールID 【%u】 が見つかりません！", static_cast<unsigned>(number));
    RequestClose(true);
    return nullptr;
}

void cDrawModeDialog::OnInit(uintptr_t wParam, intptr_t lParam)
{
    cDialog::OnInit(wParam, lParam);
    Panel().SetTitle(m_strTitle);
    // Both radios bind the same variable, each with the value it stands for: 1 for Direct3D, 0 for
    // DirectDraw.
    m_vRadios[0].Attach(this, kIdDirect3D, AsInt(m_Settings.m_nDrawMode), 1);
    m_vRadios[1].Attach(this, kIdDirectDraw, AsInt(m_Settings.m_nDrawMode), 0);
    m_vChecks[0].Attach(this, kIdNoDialog, AsInt(m_Settings.m_nNoDialog));
    m_vPlains[0].Attach(this, kIdInfo);
    // Registered before DataToControls, which fills the widgets from the bound variables.
    for (cRadioControl& c : m_vRadios) m_vControls.push_back(&c);
    for (cCheckControl& c : m_vChecks) m_vControls.push_back(&c);
    for (cPlainControl& c : m_vPlains) m_vControls.push_back(&c);
    DataToControls();
    if (m_bEnglish) {
        // One throwaway control is moved from widget to widget to change texts. It is not put into
        // m_vControls, so it may die at the end of this block.
        cPlainControl relabel;
        relabel.Attach(this, kIdGroup);
        relabel.SetText("Drawing mode");
        relabel.Attach(this, kIdStart);
        relabel.SetText("Start");
        relabel.Attach(this, kIdCancel);
        relabel.SetText("Cancel");
        if (cPlainControl* info = FindPlain(kIdInfo)) info->SetText("Configure the detail settings at \"System.ini\".");
        if (cCheckControl* tick = FindCheck(kIdNoDialog)) tick->SetText("Do not ask this dialog again");
    }
    cUiPanel& panel = Panel();
    // The start button has the focus, as the first control the keyboard reaches: Enter
    // and Space start the game with the mode shown.
    panel.SetFocus(panel.Find(kIdStart));
    // Over the start button (181.9, 198.9 truncated).
    WarpMouse(X() + 181, Y() + 198);
}

void cDrawModeDialog::OnCommand(uintptr_t wParam, intptr_t lParam)
{
    cDialog::OnCommand(wParam, lParam);
    switch (wParam & 0xFFFF) {
    case kIdStart:
        // Must come before SaveToFile, otherwise the settings from before the dialog would be
        // written.
        ControlsToData();
        // The choice holds for this run even when it cannot be kept.
        if (!m_Settings.SaveToFile(g_DataPaths[DATAPATH_BOOT]))
            AppendReportLogErr("%s could not be written", g_DataPaths[DATAPATH_BOOT].c_str());
        End(1);
        break;
    // No ControlsToData here, so the settings stay as they were.
    case kIdCancel: End(0); break;
    default: break;
    }
}

int RunDrawModeDialog(cBootSettings& settings, const std::string& sjisTitle, bool english)
{
    cDrawModeDialog dialog(nullptr, settings, sjisTitle, english);
    return dialog.DoModal(0);
}

} // namespace tv

#pragma once
// The window thread's services scripted by the test: each member function, when
// set, answers for its service; an empty one gives 0, false, an empty text or
// nothing (Direct3D true, window mode 1). Connect() puts it in place of every
// service; the music port and tables stay in UiServices().
#include <functional>
#include <string>

#include "shell/wnd_proc_services.h"

namespace tv::test {

class cScriptedUiServices final : public cDialogService, public cPlayFileService,
                                  public cSoundService, public cDisplayService {
public:
    std::function<int()> fnRunNameDialog;
    std::function<int(int mode, std::string& path)> fnRunFileDialog;
    std::function<int()> fnRunDrawModeDialog;
    std::function<bool(const std::string& path)> fnLoadStageForFreePlay;
    std::function<std::string()> fnDefaultReplayName;
    std::function<bool(const std::string& path)> fnLoadReplay;
    std::string strLoadReplayWhy;   // what a failed replay load says
    std::function<bool(int which, const std::string& path)> fnSaveReplay;
    std::function<void(int index)> fnPlaySound;
    std::function<bool()> fnIsDirect3D;
    std::function<int()> fnWindowMode;
    std::function<int()> fnEnglish;
    std::function<void(bool on)> fnDialogMode;
    std::function<void()> fnRestoreDevice;

    int RunNameDialog() override { return fnRunNameDialog ? fnRunNameDialog() : 0; }
    int RunFileDialog(int mode, std::string& path) override
    {
        return fnRunFileDialog ? fnRunFileDialog(mode, path) : 0;
    }
    int RunDrawModeDialog() override { return fnRunDrawModeDialog ? fnRunDrawModeDialog() : 0; }
    bool LoadStageForFreePlay(const std::string& path, bool) override
    {
        return fnLoadStageForFreePlay && fnLoadStageForFreePlay(path);
    }
    std::string DefaultReplayName() override { return fnDefaultReplayName ? fnDefaultReplayName() : ""; }
    bool LoadReplay(const std::string& path, std::string& why) override
    {
        if (fnLoadReplay && fnLoadReplay(path)) return true;
        why = strLoadReplayWhy;
        return false;
    }
    bool SaveReplay(int which, const std::string& path) override
    {
        return fnSaveReplay && fnSaveReplay(which, path);
    }
    void PlaySound(int index) override
    {
        if (fnPlaySound) fnPlaySound(index);
    }
    bool IsDirect3D() override { return fnIsDirect3D ? fnIsDirect3D() : true; }
    int WindowMode() override { return fnWindowMode ? fnWindowMode() : 1; }
    bool English() override { return fnEnglish && fnEnglish() != 0; }
    void DialogMode(bool on) override
    {
        if (fnDialogMode) fnDialogMode(on);
    }
    void RestoreDevice() override
    {
        if (fnRestoreDevice) fnRestoreDevice();
    }

    // Every script emptied.
    void Clear() { *this = cScriptedUiServices(); }
    // In place of the dialogs, files, sound and display services.
    void Connect()
    {
        sUiServices& s = UiServices();
        s.pDialogs = this;
        s.pFiles = this;
        s.pSound = this;
        s.pDisplay = this;
    }
    // In place of the dialogs only (the other services stay as they are).
    void ConnectDialogs() { UiServices().pDialogs = this; }
};

// The one scripted instance the fixtures connect.
inline cScriptedUiServices& ScriptedUi()
{
    static cScriptedUiServices s_Ui;
    return s_Ui;
}

} // namespace tv::test

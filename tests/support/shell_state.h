#pragma once
// The shell's global state put back between whole runs of the program in one process
// (tests, the fuzz targets): the worker threads ended, close requests, the UI context,
// the main window, the UI services (scripted), scene factories and manager, timers,
// the screen fades, the count of frames presented, clock, presenter and message boxes.
#include "base/clock.h"
#include "base/message_box.h"
#include "base/presenter.h"
#include "base/thread_context.h"
#include "graphics/dd_fade.h"
#include "kernel/close_request.h"
#include "kernel/scene_manager.h"
#include "kernel/thread.h"
#include "kernel/timers.h"
#include "shell/main_window.h"
#include "shell/started_frame.h"
#include "shell/wnd_proc_services.h"
#include "support/scripted_ui_services.h"

namespace tv::test {

inline void ResetShellState()
{
    thPause.Exit();
    thRanking.Exit();
    thLoad.Exit();
    thGame.Exit();
    ResetCloseRequestsForTest();
    ResetUiContextForTest();
    g_MainWindow.ResetForTest();
    ResetUiServicesForTest();
    ScriptedUi().Clear();
    ScriptedUi().Connect();
    ClearSceneFactories();
    g_SceneManager.ResetForTest();
    ResetTimersForTest();
    // A run closed in the middle of a fade leaves its angle there; the next run's
    // first fade would start part of the way through.
    DDResetFadesForTest();
    // The frame limit of a run (--frames) counts the frames presented since start-up.
    g_uFramesPresented = 0;
    SetClock(nullptr);
    SetPresenter(nullptr);
    SetMessageBoxBackend(nullptr);
}

} // namespace tv::test

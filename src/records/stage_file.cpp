/*
 * Loads a stage for play in three steps: a trailer check on the calling thread, the read on thLoad
 * into a staging record, and the handover to g_PlayStage and the caller's two destinations. The
 * worker reports success through m_bLoaded, which the caller looks at only once the worker has
 * ended. Each failure returns before the handover, so the destinations change only for a stage
 * that was read and has a hero.
 */
#include "records/stage_file.h"

#include <functional>
#include <memory>

#include "base/thread_context.h"
#include "base/window_messages.h"
#include "records/data_paths.h"
#include "kernel/checked_access.h"
#include "kernel/close_request.h"
#include "kernel/helpers.h"
#include "kernel/log.h"
#include "kernel/thread.h"

namespace tv {

bool CheckStageFileTrailer(const std::string& path)
{
    cRecordReader reader;
    if (!reader.Open(path)) return true;
    if (reader.Version() < kStageTrailerCheckVersion) return true;
    // The trailer is the last four bytes: with 100 bytes left, 96 are skipped and one word is
    // read. Fewer than four bytes left counts as damaged.
    const size_t remaining = reader.Remaining();
    uint32_t last = 0;
    if (remaining >= 4) {
        reader.SkipBytes(remaining - 4);
        last = reader.ReadU32();
    }
    if (reader.Ok() && remaining >= 4 && last == kStageTrailer) return true;
    ErrorBoxF("ステージファイル %s が破損しています！", path.c_str());
    RequestClose(true);
    return false;
}

namespace {

// Read on thLoad without a lock, so it must be set while no worker runs.
std::function<void()> g_StageWorkerHook;

} // namespace

void SetStageWorkerHookForTest(std::function<void()> hook)
{
    g_StageWorkerHook = std::move(hook);
}

uint32_t LoadStageWorker(void* stage)
{
    if (g_StageWorkerHook) g_StageWorkerHook();
    // A load given up by its caller reads nothing.
    if (StopRequested()) return 0;
    cStageData& target = *static_cast<cStageData*>(stage);
    // Copied so that the path argument does not refer to a member of the record being filled.
    const std::string path = target.m_strPath;
    if (!target.LoadFromFile(path)) return 0;
    // Set last: LoadStageFile clears it before the start, so an earlier return reads as a failed
    // load.
    target.m_bLoaded = 1;
    return 1;
}

namespace {

enum class WaitEnd { Ended, Quit, Stopped };

// Keeps the calling thread's messages moving until thLoad has ended.
WaitEnd PumpUntilLoaded()
{
    bool quit = false;
    const bool ended = WaitUntilOrStop([&quit] {
        ThreadMessage msg;
        while (PeekThreadMessage(msg, true)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                return true;
            }
            DispatchThreadMessage(msg);
        }
        return !thLoad.IsAlive();
    });
    // A quit also ends the wait with true, so it has to be tested before the result of the wait.
    if (quit) return WaitEnd::Quit;
    return ended ? WaitEnd::Ended : WaitEnd::Stopped;
}

// The settings part of a stage: everything but its palettes and placements.
void CopyStageSettings(cStageData& dest, const cStageData& source)
{
    dest.CopySettings(source);
    dest.m_Blocks.clear();
    dest.m_Charas.clear();
    dest.m_Items.clear();
    dest.m_PaletteBlocks.clear();
    dest.m_PaletteCharas.clear();
    dest.m_PaletteItems.clear();
}

} // namespace

bool LoadStageFile(const std::string& path, bool findNewest, cStageData* settings, cCharaDef* hero)
{
    // The file is read into a stage of its own and only a complete, playable stage
    // replaces g_PlayStage. The worker shares ownership, so a worker that outlives
    // an abandoned wait never writes into freed memory.
    auto staging = std::make_shared<cStageData>();
    if (findNewest) {
        if (!FindNewestVersionFile(staging->m_strPath, path, g_DataExts[DATAEXT_STAGE].c_str())) return false;
    } else {
        staging->m_strPath = path;
    }
    ToRelativePathStr(staging->m_strPath);
    // The messages below use this copy, not the record the worker is filling.
    const std::string stagePath = staging->m_strPath;

    if (!CheckStageFileTrailer(stagePath)) return false;

    staging->m_bLoaded = 0;
    if (!thLoad.Start([staging] { return LoadStageWorker(staging.get()); })) {
        ErrorBoxF("ステージファイル %s の読み込みに失敗しました！", stagePath.c_str());
        return false;
    }
    switch (PumpUntilLoaded()) {
    case WaitEnd::Quit:
        WriteErrorLogF("msg.message == WM_QUIT");
        thLoad.Exit();
        return false;
    case WaitEnd::Stopped:
        thLoad.Exit();
        return false;
    case WaitEnd::Ended:
        break;
    }
    thLoad.Exit();

    if (!staging->m_bLoaded) {
        ErrorBoxF("ステージファイル %s の読み込みに失敗しました！", stagePath.c_str());
        return false;
    }
    if (!staging->HasHero()) {
        ErrorBoxF("%s", staging->NoHeroText().c_str());
        RequestClose(true);
        return false;
    }

    // The record can be moved from here because the worker is no longer alive; from now on the
    // data must be taken from g_PlayStage.
    g_PlayStage = std::move(*staging);
    g_PlayStage.m_bFindNewest = findNewest ? 1 : 0;
    SetStagePalette(g_PlayStage.StagePaletteLists());

    // CopyStageSettings empties the lists of its destination, so running it on g_PlayStage itself
    // would wipe the stage just loaded.
    if (settings && settings != &g_PlayStage) CopyStageSettings(*settings, g_PlayStage);
    if (hero) *hero = CheckedAt(g_PlayStage.m_Charas, g_PlayStage.FindHero(), "stage character");
    return true;
}

} // namespace tv

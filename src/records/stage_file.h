#pragma once
// Reading a stage file for play. The file is read on thLoad while the calling
// thread keeps its own messages moving; the result is split over g_PlayStage (the
// whole stage), the settings destination (g_LoadedStage) and the hero destination
// (g_LoadedHeroDef). A load that fails in any way leaves all three as they were.
#include <cstdint>
#include <functional>
#include <string>

#include "records/chara_def.h"
#include "records/stage_data.h"

namespace tv {

// findNewest: read the highest numbered version "<path with stg4>_NNN" instead of
// path itself; none found fails with no message. Failures show their box
// ("ステージファイル %s の読み込みに失敗しました！", a damaged trailer or a stage
// without hero, the last two also closing the program) and give false. The wait also
// ends, with false, on a quit of the calling thread or a stop request.
bool LoadStageFile(const std::string& path, bool findNewest, cStageData* settings, cCharaDef* hero);

// False (after the "damaged" box and a close request) when a file of version 174 or
// later does not end with the trailer; a file that cannot be opened passes, so that
// the read reports it.
bool CheckStageFileTrailer(const std::string& path);

// The procedure of thLoad: reads the file named by the stage's m_strPath into the
// stage (a cStageData) and sets its m_bLoaded. Returns 1 when read.
uint32_t LoadStageWorker(void* stage);

// Tests only: run at the start of every stage worker, on thLoad (null: none).
void SetStageWorkerHookForTest(std::function<void()> hook);

} // namespace tv

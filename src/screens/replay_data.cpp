/*
 * Writes and reads replay files and proposes names for new ones. A file holds the stage, the input
 * record and the progress snapshot, and both directions must keep that order because the reader
 * goes from front to back. Loading fills local copies and hands them over after the last check, so
 * a rejected file leaves the caller's records alone.
 */
#include "screens/replay_data.h"

#include "base/host_path.h"
#include "base/user_file_name.h"
#include "records/data_paths.h"
#include "records/load_repairs.h"
#include "records/record_lists.h"
#include "records/stage_data.h"
#include "screens/progress_rules.h"
#include "screens/save_data.h"
#include "kernel/helpers.h"
#include "kernel/log.h"

namespace tv {

namespace {

constexpr const char* kReplayFolder = "user_data\\rpl4\\";
constexpr int kLastNumber = 999;

} // namespace

void SaveReplayTail(cRecordWriter& writer, cReplayInput& input, cSaveData& snapshot)
{
    input.Save(writer);
    snapshot.Save(writer);
}

bool LoadReplayTail(cRecordReader& reader, cReplayInput& input, cSaveData& progress)
{
    // Both parts are read into copies, so a damaged file changes neither record.
    cReplayInput readInput = input;
    {
        // The guard's scope closes before the next part is read, so input and snapshot lie side by
        // side and not one inside the other.
        cNestGuard nest(reader);
        if (nest.Entered()) readInput.Load(reader);
    }
    if (!reader.Ok()) return false;
    // A version 172 file ends after the input and leaves progress as the caller passed it; from
    // 173 on the snapshot is read too.
    if (reader.Version() > kReplayNoSnapshotVersion) {
        cSaveData readProgress = progress;
        {
            cNestGuard nest(reader);
            if (nest.Entered()) readProgress.Load(reader);
        }
        if (!reader.Ok()) return false;
        // No check follows this line, so progress and input change together or not at all.
        progress = std::move(readProgress);
    }
    input = std::move(readInput);
    return true;
}

bool SaveReplayFile(const std::string& path, cStageData& playStage, cStageData& loadedStage,
                    cReplayInput& input, cSaveData& snapshot)
{
    std::string gamePath = path;
    // The conversion works on a copy, which lets the log name the path as it was passed. An empty
    // result names no file and is refused too.
    if (!ToRelativePath(gamePath) || gamePath.empty()) {
        AppendReportLog("%s の書き込みに失敗しました！", path.c_str());
        return false;
    }
    cRecordWriter writer;
    playStage.SaveToOpenFile(writer, loadedStage);
    SaveReplayTail(writer, input, snapshot);
    if (writer.WriteToFile(gamePath)) return true;
    AppendReportLog("%s の書き込みに失敗しました！", gamePath.c_str());
    return false;
}

uint32_t g_LoadedReplayVersion = 0;

bool LoadReplayFile(const std::string& path, cStageData& playStage, cStageData& loadedStage,
                    cReplayInput& input, cSaveData& progress, std::string* why)
{
    // Failures leave through here, so the log and the caller's text say the same.
    auto fail = [why](const std::string& text) {
        AppendReportLogText(text);
        if (why) *why = text;
        return false;
    };
    std::string text;
    cRecordReader reader;
    if (!reader.Open(path)) {
        FormatString(text, "%s : %s", reader.Path().c_str(), RecordErrorText(reader.Error()));
        return fail(text);
    }
    cStageData stage;
    // The stage inside a replay is repaired as a stage file is, and its author learns
    // of each repair once, under the replay's name, when it is played.
    cRepairReport repairs(reader.Path());
    {
        cNestGuard nest(reader);
        if (nest.Entered()) stage.Load(reader);
    }
    // The copies start from the current values, so progress comes back unchanged when the file has
    // no snapshot.
    cReplayInput readInput = input;
    cSaveData readProgress = progress;
    if (reader.Ok()) LoadReplayTail(reader, readInput, readProgress);
    if (!reader.Ok()) {
        FormatString(text, "%s : %s（%zu バイト目）", reader.Path().c_str(), RecordErrorText(reader.Error()),
                     reader.ErrorOffset());
        return fail(text);
    }
    if (!stage.HasHero()) {
        FormatString(text, "%s : %s", reader.Path().c_str(), stage.NoHeroText().c_str());
        return fail(text);
    }
    repairs.Write();
    playStage = std::move(stage);
    // Copies from playStage because stage has been moved from. Both references may name the same
    // object, which then needs no copy.
    if (&loadedStage != &playStage) loadedStage = playStage;
    // The palette belongs to the game's own play stage; a replay read into another stage object
    // does not touch it.
    if (&playStage == &g_PlayStage) SetStagePalette(g_PlayStage.StagePaletteLists());
    input = std::move(readInput);
    progress = std::move(readProgress);
    // Set on success only, so a failed load keeps the version of the last replay that loaded.
    g_LoadedReplayVersion = reader.Version();
    return true;
}

bool MakeReplayGameName(std::string& out, const std::string& stageFile)
{
    out.clear();
    std::string name(stageFile.c_str());
    StripDirectory(name);
    // With entry variable 3 and value 7, "cave." becomes "cave_c003_7." here, and the dot and what
    // follows it are cut off below.
    AppendClearSuffix(name, g_SaveData.m_nEntryVarFlag, g_SaveData.m_nEntryVar, g_SaveData.m_nEntryValue);
    if (!IsPlainFileComponent(name)) return false;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);

    const sLocalTime now = LocalTimeNow();
    std::string stamp;
    FormatString(stamp, "__%04d__%02d_%02d__%02d_%02d", now.m_wYear, now.m_wMonth, now.m_wDay,
                 now.m_wHour, now.m_wMinute);
    std::string ext;
    FormatString(ext, "rpl4_%s", std::to_string(g_DataVersion).c_str());
    // Room for the longest numbered form, so every try keeps the same name part.
    std::string longestTail;
    FormatString(longestTail, "%s (%d).%s", stamp.c_str(), kLastNumber, ext.c_str());
    FitFileComponent(name, longestTail, kHostComponentLimit);

    const std::string base = kReplayFolder + name + stamp;
    std::string candidate;
    FormatString(candidate, "%s.%s", base.c_str(), ext.c_str());
    // The plain name counts as the first, so numbering starts at 2. The loop stops at 999 without
    // testing that last form.
    for (int n = 2; n <= kLastNumber && GameFileExists(candidate); ++n)
        FormatString(candidate, "%s (%d).%s", base.c_str(), n, ext.c_str());
    out = candidate;
    return true;
}

bool MakeReplayFileName(std::string& out, const std::string& stageFile)
{
    // No stage: the proposal is the empty name made absolute, the game folder itself.
    if (stageFile.c_str()[0] == '\0') {
        out.clear();
        ToAbsolutePath(out);
        return true;
    }
    if (!MakeReplayGameName(out, stageFile)) return false;
    ToAbsolutePath(out);
    return true;
}


} // namespace tv

#pragma once
// A replay file: one attempt at a stage, kept as the stage, the recorded input
// (records/replay_ops.h) and the progress as it stood when the attempt began.
// Files live in "user_data\rpl4\" with the extension "rpl4_870".
#include <cstdint>
#include <string>

#include "records/data_record.h"
#include "records/replay_ops.h"

namespace tv {

class cSaveData;
class cStageData;

// Files up to this version hold no progress snapshot.
inline constexpr uint32_t kReplayNoSnapshotVersion = 172;

// The input record and the progress snapshot, as they follow the stage in a replay
// file. Reading skips the snapshot for files of version 172 and older.
void SaveReplayTail(cRecordWriter& writer, cReplayInput& input, cSaveData& snapshot);
bool LoadReplayTail(cRecordReader& reader, cReplayInput& input, cSaveData& progress);

// Writes a replay file: the play stage with the loaded stage's settings, the input
// and the snapshot (normalised first). The path may be absolute but must lie in the
// game folder. False when it does not or the write fails; an older file of that
// name then stays as it was.
bool SaveReplayFile(const std::string& path, cStageData& playStage, cStageData& loadedStage,
                    cReplayInput& input, cSaveData& snapshot);
// Reads a replay file into the play stage (its settings also into the loaded
// stage), the input and, for files newer than version 172, the progress. Nothing
// changes unless the whole file reads: false for a missing, too new, truncated or
// damaged file, or a stage without a hero; then why (when given) says which, as the
// report log does.
bool LoadReplayFile(const std::string& path, cStageData& playStage, cStageData& loadedStage,
                    cReplayInput& input, cSaveData& progress, std::string* why = nullptr);

// The data version of the replay file last read by LoadReplayFile (0 before any):
// playback follows the rules of the version the replay was recorded with, whatever
// file was opened since.
extern uint32_t g_LoadedReplayVersion;

// The proposed name of a replay of the given stage (the save data's stage title):
// "user_data\rpl4\" + title without its folders and extension (the clear suffix of
// g_SaveData's entry values added) + "__YYYY__MM_DD__hh_mm" + ".rpl4_870", with
// " (2)" .. " (999)" before the extension while the name is taken. A name part
// that would not fit the host's limit is cut at a character boundary. False (out
// empty) for an empty title or one that is no plain name ("." or "..").
bool MakeReplayGameName(std::string& out, const std::string& stageFile);
// The same, made absolute against the game folder.
bool MakeReplayFileName(std::string& out, const std::string& stageFile);

} // namespace tv

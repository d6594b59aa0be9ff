#include "screens/replay_data.h"

#include "platform/host_path.h"
#include "records/data_paths.h"
#include "records/record_lists.h"
#include "records/stage_data.h"
#include "screens/progress_rules.h"
#include "screens/save_data.h"
#include "screens/user_file_name.h"
#include "shell/helpers.h"
#include "shell/log.h"

namespace tv {

cReplayInput g_ReplayInput;
cReplayInput g_PrevReplayInput;

namespace {

constexpr const char* kReplayFolder = "user_data\\rpl4\\";
constexpr int kLastNumber = 999;

template <class Keys, class Runs>
void RecordWord(Keys& keys, Runs& runs, uint16_t word)
{
    if (!keys.empty() && keys.back() == word && runs.size() == keys.size()) {
        ++runs.back();
    } else {
        keys.push_back(word);
        runs.resize(keys.size(), 0);
        runs.back() = 1;
    }
}

// A run of 0 (a damaged file) lasts one frame, so playback always moves on.
void PlayWord(const std::vector<uint16_t>& keys, const std::vector<uint32_t>& runs, int32_t& pos,
              int32_t& used, uint16_t& word)
{
    const size_t i = static_cast<size_t>(pos);
    word = keys[i];
    ++used;
    if (static_cast<uint32_t>(used) >= runs[i]) {
        used = 0;
        ++pos;
    }
}

bool StreamDone(const std::vector<uint16_t>& keys, const std::vector<uint32_t>& runs, int32_t pos)
{
    return pos < 0 || static_cast<size_t>(pos) >= keys.size() || static_cast<size_t>(pos) >= runs.size();
}

} // namespace

void cReplayInput::Fields(cFieldVisitor& v, uint32_t)
{
    v.U32(m_nSeed);
}

void cReplayInput::Load(cRecordReader& reader)
{
    LoadBody(reader);
    if (!reader.Ok()) return;
    if (!LoadPlainList(reader, m_Keys1) || !LoadPlainList(reader, m_Keys2) ||
        !LoadPlainList(reader, m_Runs1) || !LoadPlainList(reader, m_Runs2))
        return;
    if (m_Keys1.size() != m_Runs1.size() || m_Keys2.size() != m_Runs2.size())
        reader.Fail(RecordError::BadCount);
    Rewind();
}

void cReplayInput::Save(cRecordWriter& writer)
{
    SaveBody(writer);
    SavePlainList(writer, m_Keys1);
    SavePlainList(writer, m_Keys2);
    SavePlainList(writer, m_Runs1);
    SavePlainList(writer, m_Runs2);
}

void cReplayInput::ClearAll()
{
    Clear();
    m_Keys1.clear();
    m_Keys2.clear();
    m_Runs1.clear();
    m_Runs2.clear();
    Rewind();
}

void cReplayInput::Rewind()
{
    m_nPos1 = m_nPos2 = m_nUsed1 = m_nUsed2 = 0;
}

void cReplayInput::Record(uint16_t word1, uint16_t word2)
{
    RecordWord(m_Keys1, m_Runs1, word1);
    RecordWord(m_Keys2, m_Runs2, word2);
}

int cReplayInput::Play(uint16_t& word1, uint16_t& word2)
{
    if (StreamDone(m_Keys1, m_Runs1, m_nPos1) || StreamDone(m_Keys2, m_Runs2, m_nPos2)) return 1;
    PlayWord(m_Keys1, m_Runs1, m_nPos1, m_nUsed1, word1);
    PlayWord(m_Keys2, m_Runs2, m_nPos2, m_nUsed2, word2);
    return 0;
}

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
        cNestGuard nest(reader);
        if (nest.Entered()) readInput.Load(reader);
    }
    if (!reader.Ok()) return false;
    if (reader.Version() > g_ReplayNoSnapshotVersion) {
        cSaveData readProgress = progress;
        {
            cNestGuard nest(reader);
            if (nest.Entered()) readProgress.Load(reader);
        }
        if (!reader.Ok()) return false;
        progress = std::move(readProgress);
    }
    input = std::move(readInput);
    return true;
}

bool SaveReplayFile(const std::string& path, cStageData& playStage, cStageData& loadedStage,
                    cReplayInput& input, cSaveData& snapshot)
{
    std::string gamePath = path;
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

bool LoadReplayFile(const std::string& path, cStageData& playStage, cStageData& loadedStage,
                    cReplayInput& input, cSaveData& progress)
{
    cRecordReader reader;
    if (!reader.Open(path)) return false;
    cStageData stage;
    {
        cNestGuard nest(reader);
        if (nest.Entered()) stage.Load(reader);
    }
    cReplayInput readInput = input;
    cSaveData readProgress = progress;
    if (reader.Ok()) LoadReplayTail(reader, readInput, readProgress);
    if (!reader.Ok()) {
        AppendReportLog("%s : %s（%zu バイト目）", reader.Path().c_str(), RecordErrorText(reader.Error()),
                        reader.ErrorOffset());
        return false;
    }
    if (!stage.HasHero()) {
        AppendReportLog("%s : 主人公が配置されていないのでプレイできません！", reader.Path().c_str());
        return false;
    }
    playStage = std::move(stage);
    if (&loadedStage != &playStage) loadedStage = playStage;
    if (&playStage == &g_PlayStage) SetStagePalette(g_PlayStage.StagePaletteLists());
    input = std::move(readInput);
    progress = std::move(readProgress);
    return true;
}

bool MakeReplayGameName(std::string& out, const std::string& stageFile)
{
    out.clear();
    std::string name(stageFile.c_str());
    StripDirectory(name);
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
    FitFileComponent(name, longestTail, g_HostComponentLimit);

    const std::string base = kReplayFolder + name + stamp;
    std::string candidate;
    FormatString(candidate, "%s.%s", base.c_str(), ext.c_str());
    for (int n = 2; n <= kLastNumber && GameFileExists(candidate); ++n)
        FormatString(candidate, "%s (%d).%s", base.c_str(), n, ext.c_str());
    out = candidate;
    return true;
}

bool MakeReplayFileName(std::string& out, const std::string& stageFile)
{
    if (!MakeReplayGameName(out, stageFile)) return false;
    ToAbsolutePath(out);
    return true;
}

} // namespace tv

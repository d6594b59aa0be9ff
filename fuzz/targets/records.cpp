// The record stream and every data and user file of the record format, each read as
// the program reads it: the file put in the game folder, then the record's own loader.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "fuzz_target.h"
#include "records/common_palette.h"
#include "records/data_paths.h"
#include "records/database.h"
#include "records/flow.h"
#include "records/record_lists.h"
#include "records/record_stream.h"
#include "records/stage_data.h"
#include "records/stage_file.h"
#include "screens/option_data.h"
#include "screens/ranking_data.h"
#include "screens/replay_data.h"
#include "screens/save_data.h"
#include "screens/system_data.h"
#include "screens/world_map_data.h"
#include "shell/boot_settings.h"
#include "shell/window_pos.h"

namespace {

using namespace tv;

// Shared body for records that load themselves from a path. The input must be written under
// gamePath before the load, and the record is a local, so nothing read from one input stays in it
// for the next. Whether the load succeeds does not matter here.
template <class Record>
int LoadRecordFile(const char* gamePath, const uint8_t* data, size_t size)
{
    fuzz::PrepareWorld();
    fuzz::PutGameFile(gamePath, data, size);
    Record record;
    record.LoadFromFile(gamePath);
    return 0;
}

} // namespace

// The stream itself: a little program of reads chosen by the input, over the input.
TV_FUZZ_TARGET(record_stream)
{
    if (size < 4) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    cRecordReader reader = cRecordReader::FromBytes(bytes);
    std::string text;
    std::vector<int32_t> ints;
    uint8_t buffer[64];
    // The same bytes are both the steps and the data they read, with steps taken from index 4 on.
    // A byte of 67 gives 67 % 5 = 2, a ReadBytes, of 67 % 64 = 3 bytes; that second remainder
    // keeps the length within the buffer. The loop stops at the first failed read.
    for (size_t i = 4; i < size && reader.Ok(); ++i) {
        switch (data[i] % 5) {
        case 0: reader.ReadU32(); break;
        case 1: reader.ReadString(text); break;
        case 2: reader.ReadBytes(buffer, data[i] % sizeof buffer); break;
        case 3: {
            // The braces end the guard's life with this case, so each nest is closed before the
            // next step.
            cNestGuard nest(reader);
            if (nest.Entered()) reader.ReadU32();
            break;
        }
        default: LoadPlainList(reader, ints); break;
        }
    }
    return 0;
}

// One of the ten database lists, chosen by the first byte.
TV_FUZZ_TARGET(database_list)
{
    fuzz::PrepareWorld();
    const fuzz::cSplit in = fuzz::Split(data, size);
    // The order must match the switch below, since one index picks both the file and the list: a
    // selector of 23 gives 3, the sword type path and m_SwordList.
    const size_t paths[10] = {DATAPATH_ANIME_SET, DATAPATH_ANIME,       DATAPATH_BMP_CHARA_EXC, DATAPATH_SWORD_TYPE,
                              DATAPATH_EFFECT,    DATAPATH_CHARA_EFFECT, DATAPATH_SCR_EFFECT,    DATAPATH_PICTURE,
                              DATAPATH_SOUND,     DATAPATH_BGM};
    const size_t which = in.nSelector % 10;
    const std::string& path = g_DataPaths[paths[which]];
    fuzz::PutGameFile(path, in.pData, in.nSize);
    // A local database takes the list, so the global one that play uses is not changed.
    cDatabase db;
    switch (which) {
    case 0: cDatabase::LoadList(db.m_AnimeSetList, path); break;
    case 1: cDatabase::LoadList(db.m_AnimeList, path); break;
    case 2: cDatabase::LoadList(db.m_CharaBmpList, path); break;
    case 3: cDatabase::LoadList(db.m_SwordList, path); break;
    case 4: cDatabase::LoadList(db.m_EffectList, path); break;
    case 5: cDatabase::LoadList(db.m_CharaEffectList, path); break;
    case 6: cDatabase::LoadList(db.m_ScrEffectList, path); break;
    case 7: cDatabase::LoadList(db.m_PictureList, path); break;
    case 8: cDatabase::LoadList(db.m_SoundList, path); break;
    default: cDatabase::LoadList(db.m_BgmList, path); break;
    }
    return 0;
}

// A flow list at the data version the input names (the command load migrations).
TV_FUZZ_TARGET(flow_list)
{
    if (size < 4) return 0;
    // Low byte first: 2C 01 00 00 reads as 300. The cast on the last byte keeps its top bit from
    // being shifted into the sign of an int.
    uint32_t version = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
    if (version > g_DataVersion) return 0;   // the file reader refuses newer files first
    // The reader gets the whole input, version bytes included; the value worked out above serves
    // only for the test.
    cRecordReader reader = cRecordReader::FromBytes(std::vector<uint8_t>(data, data + size));
    std::vector<cFlow> flows;
    ReadFlowList(reader, flows);
    return 0;
}

TV_FUZZ_TARGET(stage_file)
{
    fuzz::PrepareWorld();
    const char* path = "data\\stg4\\fuzz.stg4_870";
    fuzz::PutGameFile(path, data, size);
    // The trailer is tested before the load, in the same order as the stage play target does it.
    if (!CheckStageFileTrailer(path)) return 0;
    cStageData stage;
    if (stage.LoadFromFile(path)) stage.HasHero();
    return 0;
}

TV_FUZZ_TARGET(common_palette)
{
    fuzz::PrepareWorld();
    fuzz::PutGameFile(g_DataPaths[DATAPATH_COMMON_PALETTE], data, size);
    // The palette is loaded into a global and left there; the stage play target puts its own copy
    // back before each run.
    LoadCommonPalette();
    return 0;
}

TV_FUZZ_TARGET(system_data)
{
    fuzz::PrepareWorld();
    fuzz::PutGameFile(g_DataPaths[DATAPATH_SYSTEM], data, size);
    // The loader writes to the global, so its value is copied before the load and put back after,
    // whether or not the load worked. Without this, one input's data would still be there for the
    // next.
    const cSystemData saved = g_SystemData;
    LoadSystemDataFrom(g_DataPaths[DATAPATH_SYSTEM]);
    g_SystemData = saved;
    return 0;
}

TV_FUZZ_TARGET(world_map)
{
    fuzz::PrepareWorld();
    fuzz::PutGameFile(g_DataPaths[DATAPATH_WORLD_MAP], data, size);
    // Saved and restored for the same reason as the system data, so the copy must come before the
    // load.
    const cWorldMap saved = g_WorldMap;
    LoadWorldMapFrom(g_DataPaths[DATAPATH_WORLD_MAP]);
    g_WorldMap = saved;
    return 0;
}

// This target and the four below differ only in the record type and the path its file is put
// under.
TV_FUZZ_TARGET(save_data) { return LoadRecordFile<cSaveData>("user_data\\story\\Story01.dat", data, size); }
TV_FUZZ_TARGET(option_data) { return LoadRecordFile<cOptionData>("user_data\\Option.dat", data, size); }
TV_FUZZ_TARGET(ranking) { return LoadRecordFile<cRanking>("user_data\\story\\fuzz.rkg", data, size); }
TV_FUZZ_TARGET(boot_settings) { return LoadRecordFile<cBootSettings>("user_data\\Boot.dat", data, size); }
TV_FUZZ_TARGET(window_pos) { return LoadRecordFile<cWindowPos>("user_data\\Window.dat", data, size); }

TV_FUZZ_TARGET(replay)
{
    fuzz::PrepareWorld();
    const char* path = "user_data\\rpl4\\fuzz.rpl4_870";
    fuzz::PutGameFile(path, data, size);
    // A replay file fills two stages, the recorded input and the progress; all four are locals and
    // end with this input.
    cStageData play, loaded;
    cReplayInput input;
    cSaveData progress;
    LoadReplayFile(path, play, loaded, input, progress);
    return 0;
}

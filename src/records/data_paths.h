#pragma once
// The fixed names of the game's files below the game folder: the table of data and
// user file paths, the table of file extensions, and the folders made at start-up.
#include <array>
#include <cstddef>
#include <string>

namespace tv {

inline constexpr size_t kDataPathCount = 49;
inline constexpr size_t kDataExtCount = 4;
inline constexpr size_t kStartFolderCount = 22;

// Positions in g_DataPaths of the entries the runtime opens.
enum DataPathIndex : size_t {
    DATAPATH_DATA = 0,
    DATAPATH_DEFAULT = 1,
    DATAPATH_COMMON_PALETTE = 8,
    DATAPATH_WORLD_MAP = 14,
    DATAPATH_ANIME_SET = 16,
    DATAPATH_ANIME = 18,
    DATAPATH_BMP_CHARA_EXC = 20,
    DATAPATH_SWORD_TYPE = 22,
    DATAPATH_EFFECT = 24,
    DATAPATH_CHARA_EFFECT = 26,
    DATAPATH_SCR_EFFECT = 28,
    DATAPATH_PICTURE = 30,
    DATAPATH_SOUND = 32,
    DATAPATH_BGM = 34,
    DATAPATH_SYSTEM = 36,
    DATAPATH_CHALLENGE_STAGE_PREFIX = 38,
    DATAPATH_RANKING_STORY = 39,        // + game mode (0 story, 1 challenge, 2 free)
    DATAPATH_RANKING_CHALLENGE = 40,
    DATAPATH_RANKING_FREE = 41,
    DATAPATH_STORY_SAVE_PREFIX = 42,
    DATAPATH_CHALLENGE_SAVE = 43,
    DATAPATH_OPTION = 44,
    DATAPATH_USER_DATA = 45,
    DATAPATH_KEY_CONFIG = 46,
    DATAPATH_BOOT = 47,
    DATAPATH_WINDOW = 48,
};

enum DataExtIndex : size_t {
    DATAEXT_COMMON_PALETTE = 0,
    DATAEXT_STAGE = 1,
    DATAEXT_PALETTE = 2,
    DATAEXT_RANKING = 3,
};

// Game paths (Shift-JIS, '\' separators) relative to the game folder.
extern const std::array<std::string, kDataPathCount> g_DataPaths;
// "cplt4", "stg4", "plt4", "rkg".
extern const std::array<std::string, kDataExtCount> g_DataExts;
// The data and user folders made at start-up, parents before children.
extern const std::array<std::string, kStartFolderCount> kStartFolders;

// Makes every start-up folder that is missing; failures are left to the first
// read or write that needs the folder.
void CreateStartFolders();

// The folders the program writes its own files into: options, saves, rankings, replays.
inline constexpr std::array<const char*, 5> kWrittenFolders = {
    "user_data", "user_data\\story", "user_data\\challenge", "user_data\\free", "user_data\\rpl4"};

// Removes what interrupted writes of an earlier run left in those folders (their
// temporary files only). For start-up, before anything is written.
void RemoveStaleTemporaries();

} // namespace tv

/*
 * Pins the positions of file paths in the global path table and checks that creating the start
 * folders reuses a folder already there in another letter case. The table is read by index, so an
 * entry added or moved in the middle shifts those behind it.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/host_path.h"
#include "records/data_paths.h"
#include "support/temp_dir.h"

namespace tv::test {
namespace {

TEST(DataPaths, EntriesTheRuntimeOpensSitAtTheirPositions)
{
    // 17 and 35 are default twins, each one behind its data entry, which puts the animation sets
    // at 16 and the music at 34.
    const std::pair<size_t, const char*> expected[] = {
        {DATAPATH_DATA, "data\\"},
        {DATAPATH_DEFAULT, "default\\"},
        {DATAPATH_COMMON_PALETTE, "data\\CommonPalette.cplt4"},
        {DATAPATH_WORLD_MAP, "data\\WorldMap.dat"},
        {DATAPATH_ANIME_SET, "data\\database\\AnimeSet.dat"},
        {17, "default\\database\\AnimeSet.dat"},
        {DATAPATH_BGM, "data\\database\\Bgm.dat"},
        {35, "default\\database\\Bgm.dat"},
        {DATAPATH_SYSTEM, "data\\System.dat"},
        {37, "default\\System.dat"},
        {DATAPATH_CHALLENGE_STAGE_PREFIX, "data\\stg4\\c"},
        {DATAPATH_RANKING_STORY + 2, "user_data\\free\\"},
        {DATAPATH_STORY_SAVE_PREFIX, "user_data\\story\\Story"},
        {DATAPATH_CHALLENGE_SAVE, "user_data\\challenge\\Challenge.dat"},
        {DATAPATH_OPTION, "user_data\\Option.dat"},
        {DATAPATH_USER_DATA, "user_data\\"},
        {DATAPATH_KEY_CONFIG, "user_data\\KeyConfig.dat"},
        {DATAPATH_BOOT, "user_data\\Boot.dat"},
        {DATAPATH_WINDOW, "user_data\\Window.dat"},
        {12, "data\\stg4\\Default.stg4_***"},
    };
    for (const auto& [index, text] : expected) EXPECT_EQ(text, g_DataPaths[index]) << index;

    // The default twins of the ten database lists carry the same file names.
    for (size_t i = DATAPATH_ANIME_SET; i <= DATAPATH_BGM; i += 2) {
        // Going from 16 to 34 in steps of 2 gives the ten lists. Cutting the 4 letters of "data"
        // and putting "default" in front gives the twin's path.
        const std::string& data = g_DataPaths[i];
        EXPECT_EQ("default" + data.substr(4), g_DataPaths[i + 1]) << i;
    }
    // A set keeps equal strings once, so a smaller size means two entries share a path.
    EXPECT_EQ(kDataPathCount, std::set<std::string>(g_DataPaths.begin(), g_DataPaths.end()).size());
    EXPECT_EQ("stg4", g_DataExts[DATAEXT_STAGE]);
    EXPECT_EQ("rkg", g_DataExts[DATAEXT_RANKING]);
}

class StartFoldersTest : public cGameRootFixture {};

TEST_F(StartFoldersTest, MakesAllFoldersAndKeepsExistingCaseVariants)
{
    // On a case-sensitive host, a lookup that missed this capital D would make a second folder
    // named data and split the files.
    m_Dir.WriteFile("Data/keep.txt", "k");
    InvalidatePathCache();
    CreateStartFolders();
    for (const std::string& folder : kStartFolders) EXPECT_TRUE(GameDirectoryExists(folder)) << folder;
    EXPECT_TRUE(m_Dir.Exists("user_data/rpl4"));
    EXPECT_TRUE(m_Dir.Exists("Data/stg4/old_ver"));
    EXPECT_FALSE(m_Dir.Exists("data"));
    EXPECT_EQ("k", m_Dir.ReadFile("Data/keep.txt"));
}

} // namespace
} // namespace tv::test

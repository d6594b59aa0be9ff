#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "demo/demo_game.h"
#include "graphics/graphic_source.h"
#include "graphics/slots.h"
#include "base/host_path.h"
#include "platform/audio/ogg_source.h"
#include "platform/gfx/bmp_decoder.h"
#include "records/common_palette.h"
#include "records/data_paths.h"
#include "records/database.h"
#include "records/stage_data.h"
#include "screens/system_data.h"
#include "screens/world_map_data.h"
#include "kernel/helpers.h"
#include "sound_input/smf_reader.h"
#include "sound_input/wav_reader.h"
#include "support/logged_fixture.h"

namespace tv::test {
namespace {

std::vector<uint8_t> ReadHost(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file under root by its path relative to root, with '/' separators.
std::map<std::string, std::vector<uint8_t>> AllFiles(const std::filesystem::path& root)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files[entry.path().lexically_relative(root).generic_string()] = ReadHost(entry.path());
    }
    return files;
}

void CollectCommandTypes(const std::vector<cFlow>& flows, std::set<int>& types, std::vector<std::string>& texts)
{
    for (const cFlow& flow : flows) {
        for (const cFlowCommand& command : flow.m_vCommands) {
            if (command.m_byKind == 0) types.insert(command.m_byType);
            if (!command.m_strText.empty()) texts.push_back(command.m_strText);
            CollectCommandTypes(command.m_vFlows, types, texts);
        }
    }
}

class DemoGame : public cLoggedGameRootFixture {
protected:
    void SetUp() override
    {
        cLoggedGameRootFixture::SetUp();
        std::string error;
        ASSERT_TRUE(demo::WriteDemoGame(m_Dir.Path(), error)) << error;
        ResetLogsForTest();
        ASSERT_EQ(1, OpenReportLog("Report_Game.txt"));
    }
};

// Each file of the folder goes through the reader the program uses for it; every one
// reads without a report, and no file is left that no reader took.
TEST_F(DemoGame, EveryFileLoadsThroughTheProjectsReaders)
{
    std::map<std::string, std::vector<uint8_t>> files = AllFiles(m_Dir.Path());
    files.erase("Report_Game.txt");
    std::set<std::string> read;

    cDatabase db;
    ASSERT_TRUE(db.Load());
    EXPECT_EQ(5u, db.m_SoundList.size());
    EXPECT_EQ(3u, db.m_BgmList.size());
    for (size_t i : {DATAPATH_ANIME_SET, DATAPATH_ANIME, DATAPATH_BMP_CHARA_EXC, DATAPATH_SWORD_TYPE, DATAPATH_EFFECT,
                     DATAPATH_CHARA_EFFECT, DATAPATH_SCR_EFFECT, DATAPATH_PICTURE, DATAPATH_SOUND, DATAPATH_BGM}) {
        std::string rel = g_DataPaths[i];
        std::replace(rel.begin(), rel.end(), '\\', '/');
        read.insert(rel);
    }
    ASSERT_TRUE(LoadSystemDataFrom(g_DataPaths[DATAPATH_SYSTEM]));
    EXPECT_EQ("トレルヴェーン・デモ", g_SystemData.m_strTitle);
    EXPECT_EQ(1, g_SystemData.m_nChallengeStages);
    read.insert("data/System.dat");
    ASSERT_TRUE(LoadWorldMapFrom(g_DataPaths[DATAPATH_WORLD_MAP]));
    read.insert("data/WorldMap.dat");
    cCommonPalette palette;
    ASSERT_TRUE(palette.LoadFromFile(g_DataPaths[DATAPATH_COMMON_PALETTE]));
    read.insert("data/CommonPalette.cplt4");

    // Every world-map route leads to a stage file that exists as a numbered version.
    size_t routes = 0;
    for (const cMapPoint& point : g_WorldMap.m_Points) {
        for (const cMapRoute& route : point.m_Routes) {
            std::string newest;
            EXPECT_EQ(1, FindNewestVersionFile(newest, route.m_strStageFile, "stg4")) << route.m_strStageFile;
            ++routes;
        }
    }
    EXPECT_EQ(3u, routes);

    std::set<int> commandTypes;
    std::set<int> blockHits, floorEffects;
    std::vector<std::string> texts;
    size_t items = 0;
    for (const std::string& path : demo::kDemoStageFiles) {
        cStageData stage;
        ASSERT_TRUE(stage.LoadFromFile(path)) << path;
        EXPECT_TRUE(stage.HasHero()) << path;
        EXPECT_FALSE(stage.m_Backgrounds.empty());
        for (const cBlockDef& block : stage.m_Blocks) {
            blockHits.insert(block.m_byHit);
            floorEffects.insert(block.m_byFloorEffect);
        }
        for (const cCharaDef& chara : stage.m_Charas) CollectCommandTypes(chara.m_vFlows, commandTypes, texts);
        items += stage.m_Items.size();
        std::string rel = path;
        std::replace(rel.begin(), rel.end(), '\\', '/');
        read.insert(rel);
    }
    // Walking, jumping, a shot, a summon, a stage clear and a message; solid, passable
    // and deadly blocks and a spring floor; items to take.
    for (int type : {2, 10, 11, 14, 17, 19}) EXPECT_TRUE(commandTypes.count(type)) << "command type " << type;
    EXPECT_EQ((std::set<int>{0, 1, 2}), blockHits);
    EXPECT_TRUE(floorEffects.count(1));
    EXPECT_GT(items, 0u);
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(std::string::npos, texts[0].find("ようこそ"));
    // The first sign says which keys jump and fire.
    EXPECT_NE(std::string::npos, texts[0].find("Zでジャンプ"));
    EXPECT_NE(std::string::npos, texts[0].find("Xで弾"));

    std::set<int> bitCounts;
    size_t waves = 0, oggs = 0, mids = 0;
    for (const auto& [rel, bytes] : files) {
        const std::string ext = rel.substr(rel.rfind('.') + 1);
        if (ext == "bmp") {
            gfx::cBmpImage image;
            std::string error;
            EXPECT_TRUE(gfx::DecodeBmp(bytes, image, error)) << rel << ": " << error;
            bitCounts.insert(image.m_nBitCount);
        } else if (ext == "wav") {
            sWaveData wave;
            EXPECT_EQ(1, ParseWave(rel, bytes, wave)) << rel;
            EXPECT_FALSE(wave.vData.empty()) << rel;
            ++waves;
        } else if (ext == "ogg") {
            std::vector<float> pcm;
            std::string error;
            EXPECT_TRUE(DecodeOggToStereo(bytes, pcm, error, 1u << 22)) << rel << ": " << error;
            EXPECT_FALSE(pcm.empty());
            ++oggs;
        } else if (ext == "mid") {
            cSmfData smf;
            EXPECT_TRUE(smf.Parse(bytes)) << rel;
            EXPECT_TRUE(smf.HasImage());
            ++mids;
        } else if (rel != "System.ini") {
            EXPECT_TRUE(read.count(rel)) << rel << " is read by nothing";
        }
    }
    EXPECT_EQ((std::set<int>{8, 24}), bitCounts);
    EXPECT_EQ(4u + kSystemSoundCount, waves);
    EXPECT_EQ(1u, oggs);
    EXPECT_EQ(1u, mids);

    // The files the lists name are all in the folder.
    auto host = [](std::string path) {
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    };
    for (size_t n = 1; n < db.m_SoundList.size(); ++n)
        EXPECT_TRUE(files.count(host(db.m_SoundList[n].m_strFile))) << "sound " << n << " " << db.m_SoundList[n].m_strFile;
    for (size_t n = 1; n < db.m_BgmList.size(); ++n)
        EXPECT_TRUE(files.count(host(db.m_BgmList[n].m_strFile))) << "music " << n << " " << db.m_BgmList[n].m_strFile;
    for (size_t n = 1; n < db.m_PictureList.size(); ++n)
        EXPECT_TRUE(files.count(host(db.m_PictureList[n].m_strFile))) << "picture " << n;
    EXPECT_EQ("bgm\\Stage.ogg", db.m_BgmList[1].m_strFile);
    EXPECT_EQ("wave\\Jump.wav", db.m_SoundList[1].m_strFile);
    EXPECT_EQ(std::string::npos, Report().find("失敗")) << Report();
}

// The picture at the game path, decoded (empty when missing or unreadable).
gfx::cBmpImage ReadPicture(const std::string& gamePath)
{
    std::string rel = gamePath;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    gfx::cBmpImage image;
    std::string error;
    if (!gfx::DecodeBmp(ReadHost(std::filesystem::path(GameRoot()) / rel), image, error)) return gfx::cBmpImage();
    return image;
}

// How many dots of the w x h cell at (x, y) are not the transparent index 0; -1 when the
// cell does not lie wholly inside the picture.
int OpaqueDots(const gfx::cBmpImage& image, int x, int y, int w, int h)
{
    if (x < 0 || y < 0 || x + w > image.m_nWidth || y + h > image.m_nHeight) return -1;
    int n = 0;
    for (int cy = y; cy < y + h; ++cy) {
        for (int cx = x; cx < x + w; ++cx)
            n += image.m_vIndices[static_cast<size_t>(cy) * static_cast<size_t>(image.m_nWidth) + cx] != 0 ? 1 : 0;
    }
    return n;
}

// Every block, character and item of the stages has a figure in the cell the engine's
// graphic source reads for it, in each frame it may show; the screens' sheets have
// theirs where the title, status bar and world map read them.
TEST_F(DemoGame, PicturesHoldEachGraphicWhereTheEngineReadsIt)
{
    const gfx::cBmpImage blocks = ReadPicture("bmp\\Block.bmp"), charas = ReadPicture("bmp\\Character1.bmp"),
                         items = ReadPicture("bmp\\Item.bmp"), shots = ReadPicture("bmp\\Shot.bmp");
    // The character source checks its cell against the sheet's size (a cell outside
    // falls back to the first cell, which the demo leaves empty).
    const int kSheetSlots[] = {4, 5, 22, 23};
    struct sRestore {
        DDSURFACEDATA m_Saved[4];
        const int* m_pSlots;
        ~sRestore()
        {
            for (int i = 0; i < 4; ++i) g_SurfaceSlots[m_pSlots[i]] = m_Saved[i];
        }
    } restore{{g_SurfaceSlots[4], g_SurfaceSlots[5], g_SurfaceSlots[22], g_SurfaceSlots[23]}, kSheetSlots};
    for (int slot : kSheetSlots) {
        g_SurfaceSlots[slot].nWidth = charas.m_nWidth;
        g_SurfaceSlots[slot].nHeight = charas.m_nHeight;
    }
    std::set<int> shotGraphics;
    for (const std::string& path : demo::kDemoStageFiles) {
        cStageData stage;
        ASSERT_TRUE(stage.LoadFromFile(path)) << path;
        for (const cBlockDef& block : stage.m_Blocks) {
            if (block.m_wGraphicIndex == 0) continue;
            ASSERT_EQ(GRAPHIC_BLOCK, block.m_byGraphicKind);
            GRAPHICSOURCE src;
            GetGraphicSource(&src, 0, block.m_byGraphicKind, block.m_wGraphicIndex, block.m_wGraphicFrame, nullptr, 0);
            EXPECT_GT(OpaqueDots(blocks, src.nSrcX, src.nSrcY, 32, 32), 0) << path << " block " << block.m_wGraphicIndex;
        }
        for (const cCharaDef& chara : stage.m_Charas) {
            ASSERT_EQ(GRAPHIC_CHARA, chara.m_byGraphicKind);
            for (int frame : {0, 1, 2, 3, 19}) {
                for (int facing : {0, 1}) {
                    GRAPHICSOURCE src;
                    GetGraphicSource(&src, 1, chara.m_byGraphicKind, chara.m_wGraphicIndex, frame, &facing, 0);
                    EXPECT_GT(OpaqueDots(charas, src.nSrcX, src.nSrcY, 32, 32), 0)
                        << path << " character " << chara.m_wGraphicIndex << " frame " << frame;
                }
            }
            for (const cFlow& flow : chara.m_vFlows) {
                for (const cFlowCommand& command : flow.m_vCommands) {
                    // Type 11 fires shots (a summon's record has no graphic).
                    if (command.m_byKind == 0 && command.m_byType == 11 && command.m_pShot)
                        shotGraphics.insert(command.m_pShot->m_wGraphic);
                }
            }
        }
        for (const cItemDef& item : stage.m_Items) {
            ASSERT_EQ(GRAPHIC_ITEM, item.m_byGraphicKind);
            for (int frame : {0, 1}) {
                GRAPHICSOURCE src;
                GetGraphicSource(&src, 2, item.m_byGraphicKind, item.m_wGraphicIndex, item.m_wGraphicFrame, nullptr, frame);
                EXPECT_GT(OpaqueDots(items, src.nSrcX, src.nSrcY, 32, 32), 0) << path << " item " << item.m_wGraphicIndex;
            }
        }
    }
    // Shots: 16-dot cells in columns of 30, two frames wide.
    ASSERT_FALSE(shotGraphics.empty());
    for (int n : shotGraphics) {
        for (int frame : {0, 1})
            EXPECT_GT(OpaqueDots(shots, (frame + n / 30 * 2) * 16, n % 30 * 16, 16, 16), 0) << "shot " << n;
    }

    struct sCell {
        const char* m_pszFile;
        int m_nX, m_nY, m_nW, m_nH;
    };
    const sCell kCells[] = {
        {"bmp\\StatusWindow.bmp", 0, 0, 640, 20},   // the status bar's band
        {"bmp\\Window.bmp", 0, 0, 640, 480},        // the ground of any menu window
        {"bmp\\Accessory.bmp", 0, 0, 32, 32},       // the menu cursor
        {"bmp\\Accessory.bmp", 64, 0, 16, 16},      // the pointer
        {"bmp\\Accessory.bmp", 32, 32, 16, 16},     // the hit-point icon
        {"bmp\\Accessory.bmp", 0, 48, 16, 16},      // the lives icon
        {"bmp\\Accessory.bmp", 96, 64, 32, 32},     // the world map's walker, second step
        {"bmp\\Accessory.bmp", 0, 128, 50, 16},     // the hit-point gauge
        {"bmp\\Accessory.bmp", 0, 144, 50, 16},
        {"bmp\\Word.bmp", 32 * 9, 160, 32, 32},     // the time's digits
        {"bmp\\Word.bmp", 0, 0, 128, 32},           // the stage's start caption
        {"bmp\\Word.bmp", 0, 96, 144, 32},          // game over
        {"bmp\\GameMode.bmp", 0, 0, 96, 32},        // the first and last strips of the title menu
        {"bmp\\GameMode.bmp", 0, 6 * 32, 96, 32},
        {"bmp\\WorldMapChip.bmp", 32 * 4, 32, 32, 32},
        {"bmp\\WorldEvent.bmp", 32, 0, 32, 32},     // a cleared stage's icon
        {"bmp\\Item_Mini.bmp", 0, 16, 16, 16},      // item 1 at half size
    };
    for (const sCell& c : kCells)
        EXPECT_GT(OpaqueDots(ReadPicture(c.m_pszFile), c.m_nX, c.m_nY, c.m_nW, c.m_nH), 0)
            << c.m_pszFile << " at " << c.m_nX << "," << c.m_nY;
}

double Luminance(uint32_t argb)
{
    auto channel = [](uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((argb >> 16) & 0xFF) + 0.7152 * channel((argb >> 8) & 0xFF) + 0.0722 * channel(argb & 0xFF);
}

// The sky lies side by side with itself as the stage scrolls: in every row its cloud
// bands, counted round the edge from the last column to the first, are all as wide as
// each other and as far apart, so no seam shows where one copy meets the next.
TEST_F(DemoGame, TheSkyTilesWithoutASeam)
{
    const gfx::cBmpImage sky = ReadPicture("bmp\\back\\Sky.bmp");
    ASSERT_EQ(640, sky.m_nWidth);
    const uint32_t cloud = 0xFFE8F0FFu;
    int rowsWithBands = 0;
    for (int y = 0; y < sky.m_nHeight; ++y) {
        auto at = [&](int x) { return sky.m_vPixels[static_cast<size_t>(y) * 640 + (x % 640)] == cloud; };
        int start = -1;
        for (int x = 0; x < 640 && start < 0; ++x) {
            if (at(x) && !at(x + 639)) start = x;   // a band begins here
        }
        if (start < 0) continue;
        ++rowsWithBands;
        std::set<int> bands, gaps;
        int run = 0;
        bool inBand = true;
        for (int i = 0; i < 640; ++i) {
            if (at(start + i) != inBand) {
                (inBand ? bands : gaps).insert(run);
                inBand = !inBand;
                run = 0;
            }
            ++run;
        }
        (inBand ? bands : gaps).insert(run);
        EXPECT_LE(*bands.rbegin() - *bands.begin(), 1) << "row " << y;
        EXPECT_LE(*gaps.rbegin() - *gaps.begin(), 1) << "row " << y;
    }
    EXPECT_GT(rowsWithBands, 100);
}

// The balls (the hero's and the gunner's shot) are ringed in a colour that stands out
// from every colour of the sky they fly across: a contrast of 3 or more.
TEST_F(DemoGame, TheBallsStandOutFromTheSky)
{
    const gfx::cBmpImage shots = ReadPicture("bmp\\Shot.bmp"), sky = ReadPicture("bmp\\back\\Sky.bmp");
    ASSERT_GT(shots.m_nWidth, 0);
    ASSERT_GT(sky.m_nWidth, 0);
    const std::set<uint32_t> skyColours(sky.m_vPixels.begin(), sky.m_vPixels.end());
    // Shot 1, both frames: 16-dot cells at row 1 of the first column pair.
    std::set<uint32_t> rim;
    auto opaque = [&](int x, int y) {
        return x >= 0 && y >= 16 && x < 32 && y < 32 && shots.m_vIndices[static_cast<size_t>(y) * shots.m_nWidth + x] != 0;
    };
    for (int y = 16; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (opaque(x, y) && (!opaque(x - 1, y) || !opaque(x + 1, y) || !opaque(x, y - 1) || !opaque(x, y + 1)))
                rim.insert(shots.m_vPixels[static_cast<size_t>(y) * shots.m_nWidth + x]);
        }
    }
    ASSERT_FALSE(rim.empty());
    for (uint32_t r : rim) {
        for (uint32_t c : skyColours) {
            const double a = Luminance(r), b = Luminance(c);
            EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 3.0) << std::hex << r << " on " << c;
        }
    }
}

// Two runs of the writer give the same bytes in every file.
TEST_F(DemoGame, IsWrittenTheSameEveryTime)
{
    cTempDir other;
    std::string error;
    ASSERT_TRUE(demo::WriteDemoGame(other.Path(), error)) << error;
    std::map<std::string, std::vector<uint8_t>> first = AllFiles(m_Dir.Path());
    first.erase("Report_Game.txt");
    std::map<std::string, std::vector<uint8_t>> second = AllFiles(other.Path());
    second.erase("Report_Game.txt");
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [rel, bytes] : first) {
        ASSERT_TRUE(second.count(rel)) << rel;
        EXPECT_TRUE(bytes == second.at(rel)) << rel;
    }
    SetGameRoot(m_Dir.Path().string());
}

} // namespace
} // namespace tv::test

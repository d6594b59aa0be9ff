// The stages the play benchmark measures, written into a game folder beside the demo
// game (see bench_stages.h).
#include "bench_stages/bench_stages.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "records/data_paths.h"
#include "records/effect_defs.h"
#include "records/flow.h"
#include "records/record_lists.h"
#include "records/record_stream.h"
#include "records/stage_data.h"

namespace tv::bench {

namespace {

constexpr int kStressCharas = 500;

bool WriteBytes(const std::filesystem::path& root, std::string gamePath, const std::vector<uint8_t>& bytes)
{
    std::replace(gamePath.begin(), gamePath.end(), '\\', '/');
    const std::filesystem::path p = root / gamePath;
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

cFlowCommand Command(uint8_t kind, uint8_t type, std::vector<int32_t> params, uint16_t tenths)
{
    cFlowCommand c;
    c.m_byKind = kind;
    c.m_byType = type;
    c.m_vParams = std::move(params);
    c.m_wTime = tenths;
    return c;
}

cFlowCommand Wait(uint16_t tenths) { return Command(0, 1, {}, tenths); }

// `count` balls each half second, slow, living a second: about 2 x count in the air per
// shooter.
cFlowCommand Volley(uint8_t count)
{
    cFlowCommand c = Command(0, 11, {}, 0);
    c.m_pShot.Make();
    c.m_pShot->m_byCount = count;
    c.m_pShot->m_wGraphic = 1;
    c.m_pShot->m_wSpeed = 10;
    c.m_pShot->m_byLifeLimit = 1;
    c.m_pShot->m_wLife = 10;
    c.m_pShot->m_nPower = 1;
    return c;
}

cFlowCommand Walk(uint8_t direction, int16_t speed, uint16_t tenths)
{
    cFlowCommand c = Command(0, 2, {}, tenths);
    c.m_pMove.Make();
    c.m_pMove->m_byDirMode = 0;
    c.m_pMove->m_byDirection = direction;
    c.m_pMove->m_wSpeed = speed;
    return c;
}

cFlow AlwaysFlow(std::vector<cFlowCommand> commands)
{
    cFlow f;
    f.m_byTrigger = 0;
    f.m_vCommands = std::move(commands);
    return f;
}

cCharaDef Placed(int16_t cell, int x, int y)
{
    cCharaDef c;
    c.SetDefaults();
    c.m_byKind = 1;
    c.m_wGraphicIndex = cell;
    c.m_byGraphicKind = 1;
    c.m_nMaxHp = 3;
    c.m_nHeldItem = -1;
    c.m_wX = static_cast<int16_t>(x);
    c.m_wY = static_cast<int16_t>(y);
    return c;
}

// A stage of w x 15 cells with ground in its two bottom rows and the hero (who cannot
// be hurt) at its left end.
cStageData GroundStage(const char* text, int w)
{
    cStageData s;
    s.Reset();
    s.m_strStageText = text;
    s.m_nStageW = w;
    s.m_nStageH = 15;
    s.m_nBoundX = w * 32;
    s.m_nBoundY = 15 * 32;
    s.m_bShowStatus = 1;
    cBlockDef ground;
    ground.SetDefaults();
    ground.m_wGraphicIndex = 1;
    ground.m_byGraphicKind = 0;
    ground.m_byHit = 1;
    s.m_PaletteBlocks.resize(1);
    s.m_PaletteBlocks.push_back(ground);
    for (int x = 0; x < w; ++x) {
        for (int y = 13; y < 15; ++y) {
            cBlockDef b = ground;
            b.m_wX = static_cast<int16_t>(x);
            b.m_wY = static_cast<int16_t>(y);
            s.m_Blocks.push_back(b);
        }
    }
    cStageBackground sky;
    sky.SetDefaults();
    sky.m_strFile = "bmp\\back\\Sky.bmp";
    s.m_Backgrounds.assign(1, sky);
    return s;
}

cCharaDef Hero(int x, int y)
{
    cCharaDef hero = Placed(1, x, y);
    hero.m_byKind = 0;
    hero.m_byDirection = 1;
    hero.m_nMaxHp = 10;
    hero.m_byInvincible = 1;
    return hero;
}

bool SaveStage(const std::filesystem::path& root, const std::string& stage, cStageData& s, std::string& error)
{
    cRecordWriter out;
    s.Save(out);
    if (WriteBytes(root, stage + "_000", out.Bytes())) return true;
    error = "cannot write " + stage + " under " + root.string();
    return false;
}

// A walker pacing left and right about its cell, always active wherever the screen is.
cCharaDef Walker(int x, int y, uint8_t group)
{
    cCharaDef c = Placed(2, x, y);
    c.m_byGroup = group;
    c.m_byActivateMode = 1;
    // Active needs appeared once; appearing ignores both axes, so walkers off the
    // screen run from the first frame.
    c.m_byActiveRange = 3;
    c.m_nMaxHp = 100;
    c.m_vFlows.push_back(AlwaysFlow({Walk(0, 10, 10), Walk(1, 10, 10)}));
    return c;
}

} // namespace

// One screen of ground under 500 flying shooters facing both ways; the hero starts a
// looping wave over the whole screen at once.
bool WriteStressStage(const std::filesystem::path& root, const std::string& stage, uint8_t ballsPerVolley,
                      std::string& error)
{
    cStageData s = GroundStage("stress", 20);
    cCharaDef hero = Hero(1, 11);
    hero.m_vFlows.push_back(AlwaysFlow({Command(0, 31, {1, 0, 1}, 0), Wait(60000)}));
    s.m_Charas.push_back(hero);
    for (int i = 0; i < kStressCharas; ++i) {
        cCharaDef c = Placed(4, i % 20, 1 + (i / 20) % 11);
        c.m_byFlying = 1;
        c.m_byDirection = static_cast<uint8_t>(i / 20 % 2);
        c.m_vFlows.push_back(AlwaysFlow({Volley(ballsPerVolley), Wait(5)}));
        s.m_Charas.push_back(c);
    }
    return SaveStage(root, stage, s, error);
}

// The wave of the stress stage: 0 to 16 dots and back each three seconds, 4 waves,
// 8-dot strips.
bool WriteScreenEffects(const std::filesystem::path& root, std::string& error)
{
    std::vector<cScrEffectDef> effects(2);
    effects[1].m_strName = "wave";
    effects[1].m_nKind = 6;
    const int32_t params[kEffectParamCount] = {30, 0, 16, 4, 8};
    std::copy(std::begin(params), std::end(params), effects[1].m_nParam);
    cRecordWriter list;
    SaveRecordList(list, effects);
    if (WriteBytes(root, g_DataPaths[DATAPATH_SCR_EFFECT], list.Bytes())) return true;
    error = "cannot write the screen effects under " + root.string();
    return false;
}

// Two teams of n walkers, two of each team on every cell of a floor n / 2 cells wide:
// every walker touches those of the other team around it, and no one is hurt.
bool WriteContactStage(const std::filesystem::path& root, const std::string& stage, int n, std::string& error)
{
    const int w = n / 2 + 4;
    cStageData s = GroundStage("contact", w);
    s.m_Charas.push_back(Hero(1, 11));
    for (int i = 0; i < n; ++i) {
        s.m_Charas.push_back(Walker(3 + i / 2, 12, 1));
        s.m_Charas.push_back(Walker(3 + i / 2, 12, 2));
    }
    return SaveStage(root, stage, s, error);
}

// n walkers, two on every cell of a floor of n / 2 solid (flying) characters over the
// ground.
bool WriteSolidStage(const std::filesystem::path& root, const std::string& stage, int n, std::string& error)
{
    const int w = n / 2 + 4;
    cStageData s = GroundStage("solid", w);
    s.m_Charas.push_back(Hero(1, 11));
    for (int i = 0; i < n / 2; ++i) {
        cCharaDef floor = Placed(6, 3 + i, 11);
        floor.m_byFlying = 1;
        floor.m_byBlockChara = 1;
        floor.m_byActivateMode = 1;
        s.m_Charas.push_back(floor);
    }
    for (int i = 0; i < n; ++i) s.m_Charas.push_back(Walker(3 + i / 2, 10, 1));
    return SaveStage(root, stage, s, error);
}

// Two groups of n / 4 flying shooters, one of each group over every cell of a floor
// n / 4 cells wide, each keeping about four clashing shots in the air, so about n shots
// of each group: the first group's fly along one row and the second's along the row
// below, except that one in eight of the second group shoots along the first group's
// row, where its shots and theirs take each other out. The shooters are active
// wherever the screen is and cannot be hit; shots stay wherever they fly.
bool WriteClashStage(const std::filesystem::path& root, const std::string& stage, int n, std::string& error)
{
    const int w = n / 4 + 4;
    cStageData s = GroundStage("clash", w);
    s.m_OutShotOwn.Set(0, 0, 0, 0, 0, 0, 0, 0);
    s.m_OutShotOther.Set(0, 0, 0, 0, 0, 0, 0, 0);
    s.m_Charas.push_back(Hero(1, 11));
    for (int i = 0; i < n / 4; ++i) {
        for (uint8_t group : {1, 2}) {
            const int row = group == 1 || i % 8 == 0 ? 5 : 6;
            cCharaDef c = Placed(4, 3 + i, row);
            c.m_byGroup = group;
            c.m_byFlying = 1;
            c.m_byActiveRange = 3;
            c.m_byInvincible = 2;
            c.m_byDirection = static_cast<uint8_t>((i + group) % 2);
            cFlowCommand volley = Volley(2);
            volley.m_pShot->m_nPower = 0;
            volley.m_pShot->m_byShotHit = 1;
            c.m_vFlows.push_back(AlwaysFlow({volley, Wait(5)}));
            s.m_Charas.push_back(c);
        }
    }
    return SaveStage(root, stage, s, error);
}

bool WriteStressStages(const std::filesystem::path& root, std::string& error)
{
    return WriteScreenEffects(root, error) && WriteStressStage(root, kStress2000Stage, 2, error) &&
           WriteStressStage(root, kStress8000Stage, 8, error);
}

} // namespace tv::bench

// Writes the seed corpus of every fuzz target with the project's own writers:
//   fuzz_seeds fuzz/corpus
// Seeds are small: default records, a sample stage, tiny pictures, sounds and music,
// and texts of each language the readers take. Reproducers of faults found by fuzzing
// are written beside them ("repro-*"), so the driver keeps checking them.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "demo/demo_game.h"
#include "effect_kinds.h"
#include "platform/gfx/bmp_decoder.h"
#include "base/host_path.h"
#include "records/common_palette.h"
#include "records/data_record.h"
#include "records/database.h"
#include "records/enum_tables.h"
#include "records/field_visitor.h"
#include "records/flow.h"
#include "records/record_lists.h"
#include "records/record_stream.h"
#include "records/stage_data.h"
#include "screens/option_data.h"
#include "screens/ranking_data.h"
#include "screens/replay_data.h"
#include "screens/save_data.h"
#include "screens/system_data.h"
#include "screens/world_map_data.h"
#include "shell/boot_settings.h"
#include "shell/window_pos.h"
#include "sound_input/key_config.h"
#include "records/stage_test_util.h"
#include "sound_input/smf_test_util.h"
#include "support/rle_bmp.h"
#include "support/wav_bytes.h"

#ifdef TV_HAVE_VORBISENC
#include "encode/ogg_encoder.h"
#endif

namespace fs = std::filesystem;
using namespace tv;
using Bytes = std::vector<uint8_t>;

namespace {

fs::path g_Root;

void Put(const std::string& target, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(g_Root / target);
    std::ofstream out(g_Root / target / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
void Put(const std::string& target, const std::string& name, const std::string& text)
{
    Put(target, name, Bytes(text.begin(), text.end()));
}

// Sets every plain field of a record it visits (doubles and strings excepted) to a value
// of the draw, the low bytes of it for narrow fields.
class cDrawnFields final : public cFieldVisitor {
public:
    explicit cDrawnFields(std::function<int32_t()> draw) : m_fnDraw(std::move(draw)) {}
    void Field(void* data, uint32_t count, uint32_t size) override
    {
        if (size > 4) return;
        for (uint32_t i = 0; i < count; ++i) {
            const int32_t v = m_fnDraw();
            std::memcpy(static_cast<uint8_t*>(data) + i * size, &v, size);   // little-endian
        }
    }
    void Discard(uint32_t) override {}
    void Str(std::string&) override {}

private:
    std::function<int32_t()> m_fnDraw;
};

Bytes Written(cDataRecord& record, uint32_t version = g_DataVersion)
{
    cRecordWriter writer(version);
    record.Save(writer);
    return writer.Bytes();
}

template <class List>
Bytes WrittenList(List& list, uint32_t version = g_DataVersion)
{
    cRecordWriter writer(version);
    SaveRecordList(writer, list);
    return writer.Bytes();
}

Bytes WithSelector(uint8_t selector, const Bytes& rest)
{
    Bytes out{selector};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// A flow with one command of the given kind, type and parameters.
std::vector<cFlow> OneCommandFlows(uint8_t kind, uint8_t type, std::vector<int32_t> params)
{
    std::vector<cFlow> flows(1);
    flows[0].m_vCommands.resize(1);
    flows[0].m_vCommands[0].m_byKind = kind;
    flows[0].m_vCommands[0].m_byType = type;
    flows[0].m_vCommands[0].m_vParams = std::move(params);
    return flows;
}

#ifdef TV_HAVE_VORBISENC
// A short mono sine, encoded to Ogg Vorbis.
Bytes EncodeSine(int rate, double seconds)
{
    std::vector<float> pcm(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<float>(0.5 * std::sin(0.06 * static_cast<double>(i)));
    const std::vector<uint8_t> ogg = tools::EncodeOggVorbisMono(pcm, rate, 0.1f, 1);
    return Bytes(ogg.begin(), ogg.end());
}
#endif

gfx::cBmpImage Picture(int w, int h, int bits)
{
    gfx::cBmpImage img;
    img.m_nWidth = w;
    img.m_nHeight = h;
    img.m_nBitCount = bits;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.m_vPixels.push_back(0xFF000000u | static_cast<uint32_t>(0x102030 * (x + y)));
    if (bits <= 8) {
        img.m_vPalette.resize(static_cast<size_t>(1) << bits);
        for (size_t i = 0; i < img.m_vPalette.size(); ++i) img.m_vPalette[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010101);
        for (uint32_t& p : img.m_vPixels) {
            img.m_vIndices.push_back(static_cast<uint8_t>(p & ((1u << bits) - 1)));
            p = img.m_vPalette[img.m_vIndices.back()];
        }
    }
    return img;
}

void RecordSeeds()
{
    cSaveData save;
    save.Reset();
    Put("record_stream", "save-data", Written(save));
    cWindowPos pos;
    pos.Set(10, 20, 640, 480, 0);
    Put("record_stream", "window", Written(pos));

    cDatabase db;
    const char* names[10] = {"anime-set", "anime", "chara-bmp", "sword", "effect",
                             "chara-effect", "scr-effect", "picture", "sound", "bgm"};
    for (uint8_t i = 0; i < 10; ++i) {
        Bytes list;
        switch (i) {
        case 0: db.m_AnimeSetList.resize(2); list = WrittenList(db.m_AnimeSetList); break;
        case 1: db.m_AnimeList.resize(2); list = WrittenList(db.m_AnimeList); break;
        case 2: db.m_CharaBmpList.resize(2); list = WrittenList(db.m_CharaBmpList); break;
        case 3: db.m_SwordList.resize(2); list = WrittenList(db.m_SwordList, 700); break;
        case 4: db.m_EffectList.resize(2); list = WrittenList(db.m_EffectList); break;
        case 5: db.m_CharaEffectList.resize(2); list = WrittenList(db.m_CharaEffectList); break;
        case 6: db.m_ScrEffectList.resize(2); list = WrittenList(db.m_ScrEffectList); break;
        case 7: db.m_PictureList.resize(2); list = WrittenList(db.m_PictureList); break;
        case 8: db.m_SoundList.resize(2); list = WrittenList(db.m_SoundList); break;
        default: db.m_BgmList.resize(2); list = WrittenList(db.m_BgmList); break;
        }
        Put("database_list", names[i], WithSelector(i, list));
    }

    std::vector<cFlow> flows = OneCommandFlows(0, 19, {3, 1, 2});
    Put("flow_list", "message-870", WrittenList(flows));
    Put("flow_list", "message-544", WrittenList(flows, 544));
    std::vector<cFlow> shot = OneCommandFlows(0, 11, {1, 2});
    shot[0].m_vCommands[0].m_pShot.Make();
    Put("flow_list", "shot-219", WrittenList(shot, 219));
    // Stored parameters at the top of the range, where the load migrations add.
    for (auto [type, version] : {std::pair<uint8_t, uint32_t>{17, 721}, {22, 766}, {37, 726}, {9, 766}, {23, 209}}) {
        std::vector<cFlow> top = OneCommandFlows(0, type, std::vector<int32_t>(13, INT32_MAX));
        Put("flow_list", "repro-overflow-" + std::to_string(type) + "-" + std::to_string(version),
            WrittenList(top, version));
    }

    cStageData stage = test::SampleStage();
    Put("stage_file", "sample-870", Written(stage));
    Put("stage_file", "sample-500", Written(stage, 500));
    cStageData extreme = test::SampleStage();
    extreme.m_nStageW = INT32_MIN;
    extreme.m_nStageH = INT32_MIN + 3;
    Put("stage_file", "repro-extreme-size", Written(extreme));

    cCommonPalette palette;
    Put("common_palette", "default", Written(palette));
    cSystemData sys;
    sys.SetDefaults();
    Put("system_data", "default", Written(sys));
    Put("system_data", "default-300", Written(sys, 300));
    cWorldMap map;
    map.SetDefaults();
    Put("world_map", "default", Written(map));
    Put("save_data", "reset", Written(save));
    Put("save_data", "reset-172", Written(save, 172));
    cOptionData option;
    Put("option_data", "default", Written(option));
    cRanking ranking;
    ranking.m_Tables[0].Insert("name", 42);
    Put("ranking", "one-entry", Written(ranking));
    cBootSettings boot;
    Put("boot_settings", "default", Written(boot));
    Put("window_pos", "placed", Written(pos));

    // A replay: the stage, an input of a few frames and the progress.
    cStageData loaded = stage;
    cReplayInput input;
    input.m_nSeed = 7;
    for (uint16_t i = 0; i < 6; ++i) input.Record(i / 2, 0);
    const char* replayPath = "fuzz.rpl4_870";
    if (SaveReplayFile(replayPath, stage, loaded, input, save)) {
        std::ifstream in(fs::current_path() / replayPath, std::ios::binary);
        Put("replay", "short", Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        fs::remove(fs::current_path() / replayPath);
    }
}

void MediaSeeds()
{
    Put("bmp", "8bit", gfx::EncodeBmp(Picture(4, 3, 8)));
    Put("bmp", "4bit", gfx::EncodeBmp(Picture(5, 2, 4)));
    Put("bmp", "24bit", gfx::EncodeBmp(Picture(3, 3, 24)));
    Put("bmp", "32bit-top-down", gfx::EncodeBmp(Picture(2, 2, 32), true));
    Put("bmp", "rle8", test::EncodeRle8Bmp(Picture(7, 4, 8)));
    // RLE4 with every code: runs, an absolute run with its padding, a delta, end of line
    // and end of bitmap.
    Put("bmp", "rle4", test::RleBmpFile(5, 3, 4, Picture(1, 1, 4).m_vPalette,
                                        {0, 2, 1, 0, 3, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 3, 0xAB, 0, 1}));
    Put("wav", "mono16", test::MonoWav16(1000, 16));
    using namespace test;
    Put("midi", "format0", Smf(0, 480, {Cat({{0x00, 0x90, 0x3C, 0x40}, {0x60, 0x80, 0x3C, 0x00}, kEnd0})}));
    Put("midi", "format1-tempo",
        Smf(1, 96, {Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, kEnd0}), Cat({{0x00, 0xC0, 0x05}, kEnd0})}));
#ifdef TV_HAVE_VORBISENC
    Put("ogg", "sine", EncodeSine(8000, 0.1));
#endif
    Put("ogg", "repro-empty", Bytes{});
    Put("system_ini", "window", std::string("WindowMode=1 /window\nDirect3D=0\nVSync=1\nFreeStage=data\\stg4\\a.stg4_870\nExit\n"));
    Put("system_ini", "zero-byte", std::string("English=1\n", 10) + std::string(1, '\0') + "ShowFps=1\n");
    KeyConfig keys;
    DefaultKeyConfig(keys);
    Bytes raw(sizeof keys);
    std::memcpy(raw.data(), &keys, sizeof keys);
    Put("key_config", "default", raw);
}

void TextSeeds()
{
    Put("expression", "arithmetic", std::string("$V1 = (3 + 4) * 2 - 10 / 3 % 2"));
    Put("expression", "statuses", std::string("$HP = $MY.HP + $TG.HP * 2; $SP = rand(1, 6)"));
    Put("expression", "variables", std::string("$CV[5] = $SV[10] + $SYS.TIME; $V2 = -$CV[5]"));
    Put("expression", "nested", std::string("$V3 = ((((1 + 2) * (3 + 4)) - 5) / (6 - 7))"));
    Put("sjis", "mixed", WithSelector(7, Bytes{'a', 0x82, 0xA0, 0x95, 0x5C, 0xB1, '\n', 0x81}));
    Put("sjis", "text", WithSelector(3, Bytes{0x83, 0x58, 0x83, 0x65, 0x81, 0x5B, 0x83, 0x57}));
    Put("paths", "stage", std::string("data\\stg4\\forest.stg4_870"));
    Put("paths", "up", std::string("user_data\\..\\..\\x.dat"));
    Put("paths", "sjis-5c", std::string("bmp\\\x95\x5C.bmp"));
}

// A command of its set and type, each parameter `fill`, with the parts its type reads
// (movement part for the movements and the warp, shot part for shots, swords and
// summons, text for messages and code).
cFlowCommand Command(uint8_t kind, uint8_t type, int32_t fill)
{
    cFlowCommand c;
    c.m_byKind = kind;
    c.m_byType = type;
    c.m_vParams.assign(static_cast<size_t>(std::max(CommandParamCount(kind, type), 0)), fill);
    c.m_wTime = 5;
    const int chara = c.CharaType();
    if ((chara >= 2 && chara <= 8) || chara == 20) c.m_pMove.Make().m_wDistance = 64;
    if (chara >= 11 && chara <= 15) {
        cEdShot& shot = c.m_pShot.Make();
        shot.m_byCount = 3;
        shot.m_wSpeed = 30;
        shot.m_wGraphic = 1;
        shot.m_byLifeLimit = 1;
        shot.m_wLife = 20;
        shot.m_wRange = 8;
        shot.m_nPower = 1;
        shot.m_bySummonPalette = 1;
        shot.m_wSummonIndex = 1;
        shot.m_byItemPalette = 2;
        shot.m_wItemIndex = 1;
    }
    if (chara == 19) c.m_strText = "メッセージ\nC1";
    if (chara == 37) c.m_strText = "C1 = C2 + hp";
    return c;
}

cFlow FlowOf(std::vector<cFlowCommand> commands, uint8_t trigger = 0)
{
    cFlow f;
    f.m_byTrigger = trigger;
    f.m_vCommands = std::move(commands);
    return f;
}

// Stages that run every command, shot formation and motion, movement mode, arrange and
// expression of the language from flows of the hero, of a computer character beside it
// and of an item at its feet.
void CommandSeeds(const cStageData& base, const std::function<Bytes(uint8_t, const Bytes&)>& seed,
                  const fuzz::cEffectKinds& effects)
{
    const size_t heroAt = static_cast<size_t>(base.FindHero());
    // The other character flies where `flying` is set.
    auto stageOf = [&](const std::vector<cFlow>& chara, const std::vector<cFlow>& hero,
                       const std::vector<cFlowCommand>& item, bool flying = false) {
        cStageData stage = base;
        // No start banners: every frame of the bound is play.
        stage.m_bShowStartCaption = stage.m_bShowStartMark = 0;
        cCharaDef& h = stage.m_Charas[heroAt];
        h.m_vFlows.insert(h.m_vFlows.end(), hero.begin(), hero.end());
        // A copy: adding the other character may move the hero's entry.
        const cCharaDef heroDef = h;
        if (!chara.empty()) {
            cCharaDef other = heroDef;
            other.m_byKind = 1;
            other.m_wX = static_cast<int16_t>(heroDef.m_wX + 3);
            other.m_byFlying = flying ? 1 : 0;
            other.m_vFlows = chara;
            stage.m_Charas.push_back(other);
        }
        if (!item.empty()) {
            cItemDef it;
            it.m_wGraphicIndex = 1;
            it.m_wX = heroDef.m_wX;
            it.m_wY = heroDef.m_wY;
            it.m_vCommands = item;
            stage.m_Items.push_back(it);
        }
        return stage;
    };
    auto stageWith = [&](const std::vector<cFlow>& chara, const std::vector<cFlow>& hero,
                         const std::vector<cFlowCommand>& item, bool flying = false) {
        cStageData stage = stageOf(chara, hero, item, flying);
        return Written(stage);
    };
    const uint8_t kStageClear = 17, kVanish = 24;
    for (int32_t fill : {0, 1, 2}) {
        std::vector<cFlow> flows;
        for (uint8_t t = 1; t < CommandKindNames.size(); ++t)
            if (t != kStageClear && t != kVanish) flows.push_back(FlowOf({Command(0, t, fill)}));
        const std::string n = std::to_string(fill);
        Put("stage_play", "commands-chara-" + n, seed(9, stageWith(flows, {}, {})));
        Put("stage_play", "commands-hero-" + n, seed(9, stageWith({}, flows, {})));
        std::vector<cFlowCommand> item;
        for (uint8_t t = 1; t < FlowCommandKindNames.size(); ++t)
            if (t + 15 != kStageClear && t + 15 != kVanish) item.push_back(Command(1, t, fill));
        Put("stage_play", "commands-item-" + n, seed(9, stageWith({}, {}, item)));
    }
    Put("stage_play", "command-stage-clear", seed(9, stageWith({}, {FlowOf({Command(0, kStageClear, 1)})}, {})));
    Put("stage_play", "command-vanish", seed(9, stageWith({FlowOf({Command(0, kVanish, 0)})}, {FlowOf({Command(0, kVanish, 1)})}, {})));
    // Target slot 1 set to the hero (every parameter 0), before the commands that
    // steer, aim or warp by a target.
    const cFlowCommand targetHero = Command(0, 21, 0);
    // Every formation with every motion, from a character and from the hero: steering
    // and aiming from the first step, with and without acceleration, rows turned with
    // their angle or not.
    for (uint8_t formation = 0; formation <= 6; ++formation) {
        std::vector<cFlow> flows;
        for (uint8_t motion = 0; motion <= 10; ++motion) {
            cFlowCommand shot = Command(0, 11, 1);
            cEdShot& part = *shot.m_pShot;
            part.m_byFormation = formation;
            part.m_byPattern = motion;
            part.m_wFormationParam[0] = 16;
            part.m_wFormationParam[1] = 2;
            part.m_wFormationParam[2] = 16;
            part.m_wPatternParam[0] = 0;
            part.m_wPatternParam[1] = 5;
            part.m_wPatternParam[2] = 3;
            part.m_wLife = 60;
            part.m_byAimTarget = motion % 3;
            part.m_byDirection = static_cast<uint8_t>(motion);
            part.m_byAccel = motion % 2;
            part.m_wAccel = 5;
            part.m_byTurnWithAngle = (motion / 2) % 2;
            part.m_wAngle = static_cast<int16_t>(motion * 30);
            flows.push_back(FlowOf({targetHero, shot}));
        }
        Put("stage_play", "shots-formation-" + std::to_string(formation),
            seed(9, stageWith(flows, flows, {}, formation % 2 == 1)));
    }
    // Every movement type in each direction and coordinate mode, by a target, with an
    // angle or not and with each axis left out, from a flying character and the hero.
    for (uint8_t type = 2; type <= 8; ++type) {
        std::vector<cFlow> flows;
        for (uint8_t dirMode = 0; dirMode <= 3; ++dirMode) {
            for (uint8_t coordMode = 0; coordMode <= 2; ++coordMode) {
                cFlowCommand move = Command(0, type, 1);
                cEdMove& part = *move.m_pMove;
                part.m_byDirMode = dirMode;
                part.m_byCoordMode = coordMode;
                part.m_byDirection = static_cast<uint8_t>(dirMode * 3 + coordMode);
                part.m_wTargetBlockX = 3;
                part.m_wTargetBlockY = -2;
                part.m_wRadius = 2;
                part.m_byTiming = coordMode;
                part.m_wAngle = static_cast<int16_t>(dirMode % 2 ? 45 : 0);
                part.m_byNoX = coordMode == 1;
                part.m_byNoY = coordMode == 2;
                part.m_bySnap = dirMode % 2;
                flows.push_back(FlowOf({targetHero, move}));
            }
        }
        Put("stage_play", "moves-" + std::to_string(type), seed(9, stageWith(flows, flows, {}, true)));
    }
    // Warps by direction, from each target slot and to coordinates of each mode.
    {
        std::vector<cFlow> flows;
        for (uint8_t dirMode = 0; dirMode <= 5; ++dirMode) {
            for (uint8_t coordMode = 0; coordMode <= 2; ++coordMode) {
                cFlowCommand warp = Command(0, 20, 0);
                cEdMove& part = *warp.m_pMove;
                part.m_byDirMode = dirMode;
                part.m_byCoordMode = coordMode;
                part.m_byDirection = static_cast<uint8_t>(2 + coordMode);
                part.m_wTargetBlockX = 2;
                part.m_wTargetBlockY = -1;
                part.m_wTargetDotX = 8;
                part.m_wDistance = 2;
                flows.push_back(FlowOf({targetHero, warp}));
            }
        }
        Put("stage_play", "warps", seed(9, stageWith(flows, flows, {}, true)));
    }
    // Every kind of character effect on a character and every kind of screen effect,
    // one after the other, half of each kind in each of two seeds (all in one outlast
    // the frame bound); a wait between them, so each draws for some frames.
    {
        cFlowCommand wait = Command(0, 1, 0);
        wait.m_wTime = 2;
        auto run = [&](uint8_t type, int first, int from, int to) {
            std::vector<cFlowCommand> commands;
            for (int kind = from; kind <= to; ++kind) {
                cFlowCommand effect = Command(0, type, 0);
                effect.m_wTime = 0;
                effect.m_vParams = {first + kind - 1, kind % 3, 1};
                commands.insert(commands.end(), {effect, wait});
            }
            return FlowOf(commands);
        };
        const int charaHalf = static_cast<int>(kLastCharaEffectKind) / 2;
        const int screenHalf = static_cast<int>(kLastScrEffectKind) / 2;
        Put("stage_play", "effects-1",
            seed(9, stageWith({run(30, effects.nFirstChara, 1, charaHalf)},
                              {run(31, effects.nFirstScreen, 1, screenHalf)}, {})));
        Put("stage_play", "effects-2",
            seed(9, stageWith({run(30, effects.nFirstChara, charaHalf + 1, static_cast<int>(kLastCharaEffectKind))},
                              {run(31, effects.nFirstScreen, screenHalf + 1, static_cast<int>(kLastScrEffectKind))},
                              {})));
    }
    // Messages that expand variables, shown again under their number and then taken
    // away.
    {
        std::vector<cFlowCommand> commands;
        for (int32_t step = 0; step < 3; ++step) {
            cFlowCommand message = Command(0, 19, 0);
            message.m_strText = step == 0 ? "C1=#1C S2=#2S_3PZ" : "#12345678901C_9 #S #C_P";
            message.m_vParams[9] = 1;     // variables expanded
            message.m_vParams[12] = 1;    // by number
            message.m_vParams[13] = 7;
            message.m_vParams[15] = step == 2 ? 1 : 0;
            cFlowCommand wait = Command(0, 1, 0);
            wait.m_wTime = 3;
            commands.insert(commands.end(), {message, wait});
        }
        Put("stage_play", "messages", seed(9, stageWith({}, {FlowOf(commands)}, {})));
    }
    // Timed waits of the game, one after the other, the hero walking between them.
    {
        cFlowCommand wait = Command(0, 18, 1);   // 6 frames
        cFlowCommand walk = Command(0, 2, 1);
        Put("stage_play", "game-waits", seed(9, stageWith({}, {FlowOf({wait, walk, wait, walk, wait})}, {})));
    }
    // A flow gated by each kind of condition, with each comparison and operand source.
    {
        std::vector<cFlow> flows;
        cFlowCommand wait = Command(0, 1, 0);
        for (uint8_t kind = 1; kind < CondKindNames.size(); ++kind) {
            for (uint8_t v = 0; v < 8; ++v) {
                cCond cond;
                cond.m_byKind = kind;
                cond.m_byLeftKind = v % 2;
                cond.m_byLeftVarKind = (v / 2) % 2;
                cond.m_byLeftWho = v % 6;
                cond.m_byLeftWhat = v;
                cond.m_wIndex = static_cast<int16_t>(1 + v % 3);
                cond.m_byRightSource = v % 4;
                cond.m_nValue = v % 3;
                cond.m_nRandMax = 5;
                cond.m_byRightWho = (v + 1) % 6;
                cond.m_byRightWhat = static_cast<uint8_t>(7 - v);
                cond.m_wRightIndex = 2;
                cond.m_byOp = v;
                cond.m_byPercent = v % 2;
                cond.m_byShape = static_cast<uint8_t>(v % 7);
                cFlow f = FlowOf({wait});
                f.m_vConds = {cond};
                flows.push_back(f);
            }
        }
        flows.insert(flows.begin(), FlowOf({targetHero}));
        Put("stage_play", "conditions", seed(9, stageWith(flows, flows, {})));
    }
    // Arranges of every arrangeable type, each before a command of its type, with each
    // operator and operand source.
    {
        std::vector<cFlow> flows;
        int op = 0;
        for (uint8_t t : {2, 5, 6, 11, 12, 13, 14, 15, 17, 19, 20, 21, 22, 24, 26, 29, 32, 33, 34}) {
            for (int32_t p = 0; p < 3; ++p) {
                cFlowCommand arrange = Command(0, 38, 0);
                arrange.m_vParams = {t, p, op % 7, op % 3, 1};
                ++op;
                flows.push_back(FlowOf({arrange, Command(0, t, 1)}));
            }
        }
        Put("stage_play", "arranges", seed(9, stageWith(flows, flows, {})));
        cFlowCommand itemArrange = Command(1, 23, 0);
        itemArrange.m_vParams = {34, 0, 1, 0, 1};
        Put("stage_play", "arranges-item", seed(9, stageWith({}, {}, {itemArrange, Command(1, 19, 1)})));
    }
    // Expressions: every status, system value and object prefix, read and written.
    {
        const char* const texts[] = {"C1 = C2 + hp", "S5 = pl.hp / 3 v2 = tg.mhp",
                                     "tg1.power = -2000000 cid = 300 z = 9 mark = 1000 stop = 77",
                                     "imp = -50 impd = 50 def = 5 getsc = 12 v8 = imp", "hp = 99999 sp = 3 msp = 0",
                                     "tg.hp = 0 tg2.hp = 1 tg3.sp = 2 tg4.v1 = 3",
                                     "C1 = time + score scrlx = 1000 scrly = -1000 time = -5 score = 7",
                                     "C1 = life life = 5", "sight = 30 pl.sight = 12 pl.z = 3",
                                     "sys.hp = 1 C1 = sys.mhp", "S1 = (S2 + 3) * (C4 - 5) / 0 % 0",
                                     "S999 = -2147483648 / -1 C1 = 2147483647 + 1", "C1 = ((((1"};
        std::vector<cFlow> flows;
        for (const char* text : texts) {
            cFlowCommand code = Command(0, 37, 0);
            code.m_strText = text;
            flows.push_back(FlowOf({code}));
        }
        Put("stage_play", "expressions", seed(9, stageWith(flows, flows, {})));
    }
    // Characters of each kind of body: solid ones in the hero's way (the script walks
    // into them), one of them moving with whoever rides it, one with clones, a giant one
    // with an effect of its own and a death effect, and the hero in a sight mask.
    {
        cStageData stage = base;
        stage.m_bShowStartCaption = stage.m_bShowStartMark = 0;
        cCharaDef& h = stage.m_Charas[heroAt];
        h.m_bySight = 3;
        h.m_bySightShape = 1;
        const cCharaDef hero = h;
        cCharaDef other = hero;
        other.m_byKind = 1;
        other.m_vFlows.clear();
        cCharaDef solid = other;
        solid.m_byBlockChara = 1;
        for (int dx : {1, 2, 4}) {
            solid.m_wX = static_cast<int16_t>(hero.m_wX + dx);
            stage.m_Charas.push_back(solid);
        }
        solid.m_byFlying = 1;
        solid.m_vFlows = {FlowOf({Command(0, 2, 1)})};
        for (int dy : {-2, 1}) {
            solid.m_wX = hero.m_wX;
            solid.m_wY = static_cast<int16_t>(hero.m_wY + dy);
            stage.m_Charas.push_back(solid);
        }
        cCharaDef clones = other;
        clones.m_byCloneCount = 2;
        clones.m_wCloneStepX = 1;
        clones.m_wX = static_cast<int16_t>(hero.m_wX + 6);
        stage.m_Charas.push_back(clones);
        cCharaDef giant = other;
        giant.m_byGiant = 2;
        giant.m_wCharaEffect = static_cast<int16_t>(effects.nFirstChara + 11);
        giant.m_byCharaEffectMode = 2;
        giant.m_wDeathEffect = static_cast<int16_t>(effects.nFirstChara + 1);
        giant.m_nMaxHp = 1;
        giant.m_wX = static_cast<int16_t>(hero.m_wX + 8);
        stage.m_Charas.push_back(giant);
        Put("stage_play", "bodies", seed(9, Written(stage)));
    }
    // Every command with parameters drawn from a fixed sequence (mostly the small values
    // that choose modes, now and then the edges of their ranges), from the hero, from a
    // character on the ground and a flying one that set their targets first, and from an
    // item; the flows' triggers drawn too. Each seed draws afresh. The other characters
    // also summon and shoot, so a vanish finds children and shots of each group.
    {
        uint32_t state = 0x9E3779B9u;
        auto next = [&state](uint32_t n) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % n;
        };
        auto draw = [&](int32_t& p) {
            static const int32_t kEdges[] = {-1, 7, 8, 15, 16, 99, 100, 255, 256, 999, -100, 32767};
            const uint32_t r = next(16);
            p = r < 11 ? static_cast<int32_t>(next(r < 6 ? 3 : 8)) : kEdges[next(std::size(kEdges))];
        };
        auto commands = [&](uint8_t kind, bool mayVanish) {
            std::vector<cFlowCommand> out;
            const size_t types = kind == 0 ? CommandKindNames.size() : FlowCommandKindNames.size();
            for (uint8_t t = 1; t < types; ++t) {
                const int chara = kind == 0 ? t : t + 15;
                if (chara == kStageClear || (chara == kVanish && !mayVanish)) continue;
                cFlowCommand c = Command(kind, t, 0);
                for (int32_t& p : c.m_vParams) draw(p);
                c.m_wTime = static_cast<uint16_t>(next(4));
                out.push_back(std::move(c));
            }
            return out;
        };
        auto flows = [&](bool mayVanish) {
            std::vector<cFlow> out;
            cFlowCommand target = Command(0, 21, 0);
            for (int32_t& p : target.m_vParams) draw(p);
            out.push_back(FlowOf({target}));
            for (cFlowCommand& c : commands(0, mayVanish)) {
                cFlow f = FlowOf({std::move(c)}, next(4) == 0 ? static_cast<uint8_t>(next(TriggerNames.size())) : 0);
                out.push_back(std::move(f));
            }
            out.push_back(FlowOf({Command(0, 14, 1), Command(0, 11, 1)}));
            return out;
        };
        // Shots and swords, and movements, with every field of their parts drawn; the
        // shots keep a count, speed and life that let them fly for a while.
        {
            auto value = [&] {
                int32_t v = 0;
                draw(v);
                return v;
            };
            std::vector<cFlow> shooting, moving;
            for (int k = 0; k < 40; ++k) {
                cFlowCommand c = Command(0, static_cast<uint8_t>(11 + k % 2), 1);
                cDrawnFields drawn(value);
                c.m_pShot->Fields(drawn, g_DataVersion);
                c.m_pShot->m_byCount = static_cast<uint8_t>(1 + next(3));
                c.m_pShot->m_wSpeed = static_cast<int16_t>(10 + next(40));
                c.m_pShot->m_wLife = static_cast<int16_t>(20 + next(60));
                c.m_pShot->m_wGraphic = 1;
                shooting.push_back(FlowOf({targetHero, c}));
                cFlowCommand m = Command(0, static_cast<uint8_t>(2 + k % 7), 1);
                m.m_pMove->Fields(drawn, g_DataVersion);
                m.m_pMove->m_wDistance = static_cast<int16_t>(16 + next(64));
                moving.push_back(FlowOf({targetHero, m}));
            }
            Put("stage_play", "drawn-shots", seed(9, stageWith(shooting, shooting, {}, true)));
            Put("stage_play", "drawn-moves", seed(9, stageWith(moving, moving, {})));
        }
        // One after the other: each draws from the same sequence.
        auto drawn = [&](bool flying) {
            const std::vector<cFlow> others = flows(true);
            const std::vector<cFlow> hero = flows(false);
            const std::vector<cFlowCommand> item = commands(1, false);
            return stageOf(others, hero, item, flying);
        };
        for (int n = 1; n <= 6; ++n) {
            cStageData stage = drawn(n % 2 == 0);
            Put("stage_play", "random-commands-" + std::to_string(n), seed(9, Written(stage)));
        }
        // Stage settings that change how play runs and draws, each group with commands drawn
        // as above: the status bar, a time limit that runs out with its warning, the hit
        // areas shown, layers; scrolling by itself both ways inside camera limits, a quick
        // stage over at the top speed level; the slowest level with attacks only while
        // active, hit gaps and invincibility, boxes measured from the bottom; a giant flying
        // hero.
        {
            const std::pair<const char*, std::function<void(cStageData&, cCharaDef&)>> settings[] = {
                {"settings-status-time",
                 [](cStageData& s, cCharaDef&) {
                     s.m_bShowStatus = 1;
                     s.m_bTimeLimit = 1;
                     s.m_nTimeLimit = 3;
                     s.m_nTimeWarning = 2;
                     s.m_nShowBlockArea = s.m_nShowCharaArea = s.m_nShowShotArea = s.m_nShowItemArea = 1;
                     s.m_bLayers = 1;
                 }},
                {"settings-scrolling",
                 [](cStageData& s, cCharaDef&) {
                     s.m_bAutoScrollX = s.m_bAutoScrollY = 1;
                     s.m_nAutoScrollX = 3;
                     s.m_nAutoScrollY = -2;
                     s.m_bLimitLeft = s.m_bLimitTop = 1;
                     s.m_nLimitLeft = 2;
                     s.m_nLimitTop = 1;
                     s.m_bQuickStageOver = 1;
                     s.m_nSpeedLevel = 15;
                 }},
                {"settings-attacks",
                 [](cStageData& s, cCharaDef&) {
                     s.m_nSpeedLevel = 1;
                     s.m_nAttackLevel = 2;
                     s.m_bAttackActiveOnly = 1;
                     s.m_nHeroHitGap = s.m_nCharaHitGap = 5;
                     s.m_nHeroInvincible = s.m_nCharaInvincible = 30;
                     s.m_bHeroBlockBottom = s.m_bHeroCharaBottom = s.m_bCharaBlockBottom = s.m_bCharaCharaBottom = 1;
                 }},
                {"settings-giant-flying-hero",
                 [](cStageData&, cCharaDef& hero) {
                     hero.m_byGiant = 2;
                     hero.m_byFlying = 1;
                 }},
            };
            for (const auto& [name, change] : settings) {
                cStageData stage = drawn(false);
                change(stage, stage.m_Charas[static_cast<size_t>(stage.FindHero())]);
                Put("stage_play", name, seed(9, Written(stage)));
            }
        }
    }
    // Commands whose parameters choose among modes, each parameter running through its
    // modes with a stride of its own, so that the seed holds many combinations: target
    // searches (whom, group, range, filters), status operations on variables, the
    // character, its targets and the system from every value source, the second status
    // operation, flow operations and vanishing (from the character, which summons and
    // shoots first, so that there are children and shots to remove).
    {
        struct sSweep {
            const char* name;
            uint8_t type;
            std::vector<std::vector<int32_t>> values;   // per parameter
            bool heroToo;   // the hero runs them too (vanishing: only the other character)
        };
        const std::vector<int32_t> flag{0, 1};
        const sSweep sweeps[] = {
            {"sweep-targets", 21,
             {{0, 1, 2, 3}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 2, 3}, flag, {0, 1, 2}, flag, flag, flag, flag,
              flag, flag, flag, {0, 1, -1}, flag, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2}},
             true},
            {"sweep-status", 22,
             {{0, 0, 0, 1}, {0, 1, 2}, {0, 1, 2}, {0, 1, 5, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
              {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3}, {1, 3, -2, 50}, flag, {5, 10}, flag, {0, 1, 2}, {0, 1, 5},
              {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, flag, {0, 1, 2}, flag, flag},
             true},
            {"sweep-status-2", 23, {{0, 1, 5}, {1, 2, 3, 4, 5, 6, 0}, {0, 1, 2, 3}, flag, flag}, false},
            {"sweep-flow-operations", 16, {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3}, {0, 1, 2}, {0, 1, 2, 3}, flag, flag}, true},
            {"sweep-vanish", 24, {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3}, flag}, false},
        };
        const cFlowCommand summon = Command(0, 14, 1), shot = Command(0, 11, 1);
        for (const sSweep& sweep : sweeps) {
            std::vector<cFlow> flows;
            for (int k = 0; k < 60; ++k) {
                cFlowCommand c = Command(0, sweep.type, 0);
                for (size_t i = 0; i < c.m_vParams.size() && i < sweep.values.size(); ++i) {
                    const std::vector<int32_t>& v = sweep.values[i];
                    c.m_vParams[i] = v[(static_cast<size_t>(k) * (2 * i + 1) + i) % v.size()];
                }
                flows.push_back(FlowOf({targetHero, c}));
            }
            if (!sweep.heroToo) flows.insert(flows.begin(), FlowOf({summon, shot}));
            Put("stage_play", sweep.name, seed(9, stageWith(flows, sweep.heroToo ? flows : std::vector<cFlow>{}, {})));
        }
    }
    // Characters that the hero's shots kill: a row of them with one hit point in its
    // way, solid ones among them, some with flows on their death and a score for the
    // kill, the hero shooting all the time.
    {
        const uint8_t kTriggerDied = 3;   // the flow starts as its character dies
        cStageData stage = stageOf({}, {FlowOf({Command(0, 11, 1)})}, {});
        const cCharaDef hero = stage.m_Charas[heroAt];
        for (int n = 0; n < 8; ++n) {
            cCharaDef foe = hero;
            foe.m_byKind = 1;
            foe.m_nMaxHp = 1;
            foe.m_nScore = 10 * n;
            foe.m_byBlockChara = n % 3 == 0 ? 1 : 0;
            foe.m_byFlying = n % 4 == 1 ? 1 : 0;
            foe.m_wX = static_cast<int16_t>(hero.m_wX + 2 + n);
            foe.m_vFlows = {FlowOf({Command(0, 14, 1)}, n % 2 ? kTriggerDied : uint8_t{0})};
            stage.m_Charas.push_back(foe);
        }
        Put("stage_play", "kills", seed(9, Written(stage)));
    }
    // The hero losing every life, with the story's continue menu (choices 0x81: that
    // menu and the whole bound of 300 frames).
    {
        cFlowCommand die = Command(0, 37, 0);
        die.m_strText = "hp = 0";
        Put("stage_play", "lives-lost", seed(0x81, stageWith({}, {FlowOf({die})}, {})));
    }
    // The demo's first stage played back with the script as the recording (choices
    // 0x27: replay playback and the whole bound of 300 frames).
    Put("stage_play", "replay-playback", seed(0x27, Written(const_cast<cStageData&>(base))));
}

// Stage play: the demo's stages and the sample stage, each with a script that walks
// right, jumps and shoots (one byte per frame: direction bits, then buttons 1-3).
void PlaySeeds()
{
    const fs::path demo = fs::current_path() / "demo";
    std::string error;
    if (!demo::WriteDemoGame(demo, error)) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());
        std::exit(1);
    }
    Bytes script(40, 0x02);                       // right
    script.insert(script.end(), 12, 0x12);        // right and jump
    script.insert(script.end(), 20, 0x02);
    for (int i = 0; i < 8; ++i) {                 // right, a shot every fourth frame
        script.insert(script.end(), 3, 0x02);
        script.push_back(0x22);
    }
    script.insert(script.end(), 6, 0x10);         // confirm (a message), then stand
    script.insert(script.end(), 6, 0x00);
    const std::function<Bytes(uint8_t, const Bytes&)> seed = [&](uint8_t choices, const Bytes& stage) {
        Bytes out{choices, static_cast<uint8_t>(script.size())};
        out.insert(out.end(), script.begin(), script.end());
        out.insert(out.end(), stage.begin(), stage.end());
        return out;
    };
    for (size_t i = 0; i < demo::kDemoStageFiles.size(); ++i) {
        std::string rel = demo::kDemoStageFiles[i];
        for (char& c : rel)
            if (c == '\\') c = '/';
        std::ifstream in(demo / rel, std::ios::binary);
        const Bytes stage((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Put("stage_play", "demo-" + std::to_string(i + 1), seed(static_cast<uint8_t>(9 - i), stage));
    }
    cStageData sample = test::SampleStage();
    Put("stage_play", "sample", seed(9, Written(sample)));
    // Scroll limits far outside the map on both sides of both axes.
    cStageData limits;
    if (!limits.LoadFromFile(demo::kDemoStageFiles[0])) std::exit(1);
    limits.m_bLimitLeft = limits.m_bLimitRight = limits.m_bLimitTop = limits.m_bLimitBottom = 1;
    limits.m_nLimitLeft = limits.m_nLimitTop = INT32_MIN;
    limits.m_nLimitRight = limits.m_nLimitBottom = INT32_MIN;
    Put("stage_play", "repro-limits-below", seed(3, Written(limits)));
    limits.m_nLimitLeft = limits.m_nLimitTop = INT32_MAX;
    limits.m_nLimitRight = limits.m_nLimitBottom = INT32_MAX;
    Put("stage_play", "repro-limits-above", seed(3, Written(limits)));
    // Settings no editor writes, each once a fault of play: a negative speed level with
    // a huge negative gravity, gravity not a number, hero block boxes of INT32_MIN and
    // INT32_MAX, and 2^30 at giant scale 2. Written as stored, past the normalising.
    cStageData hostile;
    if (!hostile.LoadFromFile(demo::kDemoStageFiles[0])) std::exit(1);
    const std::pair<const char*, std::function<void(cStageData&)>> settings[] = {
        {"repro-negative-level", [](cStageData& s) { s.m_nSpeedLevel = -1; s.m_dBaseGravity = -1e300; }},
        {"repro-nan-gravity", [](cStageData& s) { s.m_dBaseGravity = std::nan(""); }},
        {"repro-height-min", [](cStageData& s) { s.m_nHeroBlockH = INT32_MIN; }},
        {"repro-width-max", [](cStageData& s) { s.m_nHeroBlockW = INT32_MAX; }},
        {"repro-giant-width", [](cStageData& s) { s.m_nHeroBlockW = 1 << 30; }},
    };
    for (const auto& [name, change] : settings) {
        cStageData stage = hostile;
        stage.m_Charas[static_cast<size_t>(stage.FindHero())].m_byGiant = std::string(name) == "repro-giant-width" ? 2 : 1;
        Put("stage_play", name, seed(9, test::StageFileWith(stage, change)));
    }
    // The stage-play game's display effects, numbered as the target numbers them.
    if (!g_Database.Load()) std::exit(1);
    const fuzz::cEffectKinds effects = fuzz::AddEveryEffectKind(g_Database);
    CommandSeeds(hostile, seed, effects);
    // The pause menu: the pause key after some steps, the cursor moved each way, then an
    // entry chosen, the map entry offered.
    {
        Bytes pause(20, 0x02);
        pause.insert(pause.end(), {0xFF, 0x00, 0x08, 0x00, 0x08, 0x00, 0x04, 0x00, 0x01, 0x02, 0x00, 0x10, 0x00});
        Bytes out{0x45, static_cast<uint8_t>(pause.size())};   // the map entry, 300 frames
        out.insert(out.end(), pause.begin(), pause.end());
        cStageData plain = hostile;
        plain.m_bShowStartCaption = plain.m_bShowStartMark = 0;
        const Bytes stage = Written(plain);
        out.insert(out.end(), stage.begin(), stage.end());
        Put("stage_play", "pause-menu", out);
    }
    SetGameRoot(fs::current_path().string());
}

// Stage run: stage-play seeds in the whole program, closed at chosen frames (two bytes
// before the stage-play layout: the frame less one, the way of closing in bits 14-15).
// Every way of closing at each of the ten frames around the start of a message wait
// and of a timed wait (the first frame the pause thread draws: 39 and 12 of the run),
// and the demo's first stage closed while it plays, from the editor too.
// Stage-play seeds again with every behaviour switch of older versions on (choice
// 0x10).
void OldSwitchSeeds()
{
    for (const char* name : {"bodies", "kills", "moves-2", "moves-5", "random-commands-1", "random-commands-2",
                             "settings-attacks", "settings-giant-flying-hero", "sweep-status-2", "warps"}) {
        std::ifstream in(g_Root / "stage_play" / name, std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) std::exit(1);
        bytes[0] |= 0x10;
        Put("stage_play", std::string("old-switches-") + name, bytes);
    }
}

void RunSeeds()
{
    auto play = [](const std::string& name) {
        std::ifstream in(g_Root / "stage_play" / name, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    auto put = [](const std::string& name, int frame, int way, Bytes rest) {
        const uint16_t word = static_cast<uint16_t>((frame - 1) | (way << 14));
        rest.insert(rest.begin(), {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
        Put("stage_run", name, rest);
    };
    const std::pair<const char*, int> waits[] = {{"messages", 39}, {"game-waits", 12}};
    for (const auto& [name, start] : waits) {
        const Bytes stage = play(name);
        for (int frame = start - 5; frame < start + 5; ++frame)
            put(std::string(name) + "-close-" + std::to_string(frame), frame, frame % 4, stage);
    }
    Bytes demo = play("demo-1");
    put("demo-1-escape", 120, 3, demo);
    put("demo-1-limit", 200, 0, demo);
    demo[0] |= 0x10;   // from the editor
    put("demo-1-editor-close-button", 90, 1, demo);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS\n", argv[0]);
        return 2;
    }
    g_Root = fs::absolute(argv[1]);
    const fs::path work = fs::temp_directory_path() / "trelvane-seeds";
    fs::create_directories(work);
    fs::current_path(work);
    SetGameRoot(work.string());
    RecordSeeds();
    MediaSeeds();
    TextSeeds();
    PlaySeeds();
    OldSwitchSeeds();
    RunSeeds();
    fs::current_path(g_Root);
    fs::remove_all(work);
    return 0;
}

/*
 * Visits the stored fields of the effect definitions, fills in values that old files lack, and
 * reverses display effects for backward play. A Load reads the body first and then corrects it
 * according to the file version, since the correction depends on the kind just read. The
 * descriptor tables do more than label parameters: their defaults are what the correction writes,
 * so changing a roughness default also changes how old files load. Their slot order matters to
 * Reverse as well, which swaps parameters by position.
 */
#include "records/effect_defs.h"

#include <utility>

#include "records/record_lists.h"

namespace tv {
namespace {

// The extra field is visited from this version on, but versions 151 and 152 have its value dropped
// after reading.
constexpr uint32_t kExtraVersion = 151;
constexpr uint32_t kExtraKeptVersion = 153;    // older files always read 0
constexpr uint32_t kLastRoughlessVersion = 510;  // files up to here lack the roughness

// Fills unused slots so that each kind keeps five entries and the kind * 5 + p lookup holds.
constexpr EffectParamDesc E = {"", 0, 0, 0};
// Differs from T10 only in the default: half a second here, one second there.
constexpr EffectParamDesc T5 = {"実行時間(1/10s)", 1, 9999, 5};
constexpr EffectParamDesc T10 = {"実行時間(1/10s)", 1, 9999, 10};

// The roughness parameter that old files lack, per kind, for the load migration.
struct RoughnessRule {
    int32_t nKind;
    // Position among the kind's five parameters, counted from 0, with the running time at 0.
    int nParam;
};
// The two waves keep their roughness in parameter 4, the circle in parameter 3. These positions
// must agree with the descriptor table below.
constexpr RoughnessRule kCharaRoughness[] = {{4, 4}, {5, 4}, {10, 3}};
// The same three shapes under screen numbering, where the waves are kinds 6 and 7.
constexpr RoughnessRule kScrRoughness[] = {{6, 4}, {7, 4}, {10, 3}};

// Overwrites the roughness with the descriptor default when the file is too old to have it. Kinds
// without a rule keep what was read, and each kind has at most one rule.
template <size_t N, size_t R>
void SetMissingRoughness(const cRecordReader& reader, cDisplayEffectFields& def,
                         const std::array<EffectParamDesc, N>& params,
                         const RoughnessRule (&rules)[R])
{
    // After a failed read the definition is left as it is, and files from version 511 on keep
    // their own value.
    if (!reader.Ok() || reader.Version() > kLastRoughlessVersion) return;
    for (const RoughnessRule& rule : rules) {
        if (def.m_nKind != rule.nKind) continue;
        // Screen kind 7 with parameter 4 gives 7 * 5 + 4 = 39, whose default is 10.
        const size_t index = static_cast<size_t>(rule.nKind) * kEffectParamCount + rule.nParam;
        if (index < N) def.m_nParam[rule.nParam] = params[index].nDefault;
    }
}

} // namespace

// These names start at kind 1 but the descriptors at kind 0: the lens, kind 12, is named at index
// 11 while its parameters begin at 60.
const std::array<const char*, kLastCharaEffectKind + 1> g_CharaEffectNames = {
    "破裂", "分割（横）", "分割（縦）", "波（横）", "波（縦）", "点滅", "回転A", "回転B",
    "回転（奥）", "円", "拡大", "レンズ", "色変化", "半透明", "モザイク", "ぼかし", ""};

// Each note is two lines split by the line break, first with Direct3D enabled, then without it.
// Nothing after the colon means there is no remark.
const std::array<const char*, kLastCharaEffectKind + 1> g_CharaEffectSpeedNotes = {
    "Direct3D有効時：\nDirect3D無効時：",
    "Direct3D有効時：\nDirect3D無効時：",
    "Direct3D有効時：\nDirect3D無効時：",
    "Direct3D有効時：\nDirect3D無効時：やや遅い",
    "Direct3D有効時：\nDirect3D無効時：やや遅い",
    "Direct3D有効時：速い\nDirect3D無効時：速い",
    "Direct3D有効時：回転Aと回転Bは同じ\nDirect3D無効時：巨大キャラには実行速度重視",
    "Direct3D有効時：回転Aと回転Bは同じ\nDirect3D無効時：やや遅い。巨大キャラには描画精度重視",
    "Direct3D有効時：\nDirect3D無効時：",
    "Direct3D有効時：\nDirect3D無効時：やや遅い",
    "Direct3D有効時：\nDirect3D無効時：",
    "Direct3D有効時：遅過ぎ\nDirect3D無効時：遅い",
    "Direct3D有効時：\nDirect3D無効時：画面が8bit色→精度悪い、16bit色以上→やや遅い",
    "Direct3D有効時：\nDirect3D無効時：画面が8bit色→精度悪い、16bit色以上→遅過ぎ",
    "Direct3D有効時：\nDirect3D無効時：画面が16bit色以上だと遅い",
    "Direct3D有効時：やや遅い\nDirect3D無効時：画面が16bit色以上でのみ有効。遅い",
    ""};

// Each kind must fill exactly five slots. One entry too few still compiles: the later kinds move
// down and the tail is filled with zeros and a null name. Where a kind has a start and an end they
// sit in slots 1 and 2, which Reverse and the timing states depend on.
const std::array<EffectParamDesc, (kLastCharaEffectKind + 1) * kEffectParamCount>
    g_CharaEffectParams = {{
        E, E, E, E, E,
        // 1 破裂
        T5, {"開始位置(dot)", 0, 999, 0}, {"終了位置(dot)", 0, 999, 32}, E, E,
        // 2, 3 分割
        T5, {"開始位置(dot)", 0, 999, 0}, {"終了位置(dot)", 0, 999, 32}, {"分割数", 2, 16, 4}, E,
        T5, {"開始位置(dot)", 0, 999, 0}, {"終了位置(dot)", 0, 999, 32}, {"分割数", 2, 16, 4}, E,
        // 4, 5 波
        T5, {"開始幅(dot)", 0, 999, 0}, {"終了幅(dot)", 0, 999, 32}, {"波の数", 2, 16, 2},
        {"波の粗さ(dot)", 1, 4, 2},
        T5, {"開始幅(dot)", 0, 999, 0}, {"終了幅(dot)", 0, 999, 32}, {"波の数", 2, 16, 2},
        {"波の粗さ(dot)", 1, 4, 2},
        // 6 点滅
        T10, {"点滅間隔(1/60s)", 1, 9999, 2}, E, E, E,
        // 7, 8 回転
        T10, {"開始角度", 0, 9999, 0}, {"終了角度", 0, 9999, 1440}, E, E,
        T10, {"開始角度", 0, 9999, 0}, {"終了角度", 0, 9999, 1440}, E, E,
        // 9 回転（奥）
        T10, {"開始位置(dot)", 0, 9999, 0}, {"終了位置(dot)", 0, 9999, 256}, E, E,
        // 10 円
        T5, {"開始半径(dot)", 0, 32, 32}, {"終了半径(dot)", 0, 32, 0}, {"円の粗さ(dot)", 1, 4, 2}, E,
        // 11 拡大
        T10, {"開始幅(dot)", 0, 320, 32}, {"終了幅(dot)", 0, 320, 64}, E, E,
        // 12 レンズ
        T10, {"開始距離", 0, 100, 100}, {"終了距離", 0, 100, 5}, {"ズレX(dot)", -16, 16, 0},
        {"ズレY(dot)", -16, 16, 0},
        // 13 色変化
        T10, {"開始合成度", 1, 4, 1}, {"終了合成度", 1, 4, 1}, {"色", 16, 207, 16}, E,
        // 14 半透明
        T10, {"点滅間隔(1/60s)", 1, 9999, 9999}, E, E, E,
        // 15 モザイク
        T10, {"開始強度", 1, 16, 1}, {"終了強度", 1, 16, 8}, E, E,
        // 16 ぼかし
        T10, {"開始強度", 1, 4, 1}, {"終了強度", 1, 4, 4}, E, E,
    }};

const std::array<const char*, kLastScrEffectKind + 1> g_ScrEffectNames = {
    "移動", "振動（横）", "振動（縦）", "分割（横）", "分割（縦）", "波（横）", "波（縦）",
    "点滅", "回転", "円", "拡大", "レンズ", "モザイク", ""};

const std::array<const char*, kLastScrEffectKind + 1> g_ScrEffectSpeedNotes = {
    "Direct3D有効時：\nDirect3D無効時：",
    "Direct3D有効時：\nDirect3D無効時：",
    "Direct3D有効時：\nDirect3D無効時：",
    "Direct3D有効時：\nDirect3D無効時：",
    "Direct3D有効時：\nDirect3D無効時：",
    "Direct3D有効時：やや遅い\nDirect3D無効時：やや遅い",
    "Direct3D有効時：やや遅い\nDirect3D無効時：やや遅い",
    "Direct3D有効時：速い\nDirect3D無効時：速い",
    "Direct3D有効時：\nDirect3D無効時：遅い",
    "Direct3D有効時：やや遅い\nDirect3D無効時：やや遅い",
    "Direct3D有効時：\nDirect3D無効時：やや遅い",
    "Direct3D有効時：遅過ぎ\nDirect3D無効時：遅過ぎ",
    "Direct3D有効時：遅過ぎ\nDirect3D無効時：画面が16bit色以上だと遅過ぎ",
    ""};

// The five-slot rule of the character table applies here too. A move is the exception to start and
// end in slots 1 and 2: it holds X and Y of the start in 1 and 2, and of the end in 3 and 4.
// Shakes use slots 1 and 2 for width and count, so neither is an end point.
const std::array<EffectParamDesc, (kLastScrEffectKind + 1) * kEffectParamCount>
    g_ScrEffectParams = {{
        E, E, E, E, E,
        // 1 移動
        T10, {"開始座標X(dot)", -640, 640, 0}, {"開始座標Y(dot)", -480, 480, 0},
        {"終了座標X(dot)", -640, 640, 640}, {"終了座標Y(dot)", -480, 480, 0},
        // 2, 3 振動
        T10, {"振動幅(dot)", 1, 640, 4}, {"振動回数", 1, 9999, 4}, E, E,
        T10, {"振動幅(dot)", 1, 480, 4}, {"振動回数", 1, 9999, 4}, E, E,
        // 4, 5 分割
        T10, {"開始位置(dot)", 0, 640, 0}, {"終了位置(dot)", 0, 640, 640}, {"分割数", 2, 240, 15}, E,
        T10, {"開始位置(dot)", 0, 480, 0}, {"終了位置(dot)", 0, 480, 480}, {"分割数", 2, 320, 20}, E,
        // 6, 7 波
        T10, {"開始幅(dot)", 0, 640, 0}, {"終了幅(dot)", 0, 640, 640}, {"波の数", 2, 240, 4},
        {"波の粗さ(dot)", 1, 48, 8},
        T10, {"開始幅(dot)", 0, 480, 0}, {"終了幅(dot)", 0, 480, 480}, {"波の数", 2, 320, 4},
        {"波の粗さ(dot)", 1, 64, 10},
        // 8 点滅
        T10, {"点滅間隔(1/60s)", 1, 9999, 10}, E, E, E,
        // 9 回転
        T10, {"開始角度", 0, 9999, 0}, {"終了角度", 0, 9999, 1440}, E, E,
        // 10 円
        T10, {"開始半径(dot)", 0, 640, 640}, {"終了半径(dot)", 0, 640, 0},
        {"円の粗さ(dot)", 1, 48, 8}, E,
        // 11 拡大
        T10, {"開始幅(dot)", 0, 6400, 640}, {"終了幅(dot)", 0, 6400, 1280}, E, E,
        // 12 レンズ
        T10, {"開始距離", 0, 1500, 1500}, {"終了距離", 0, 1500, 5}, {"ズレX(dot)", -320, 320, 0},
        {"ズレY(dot)", -240, 240, 0},
        // 13 モザイク
        T10, {"開始強度", 1, 240, 1}, {"終了強度", 1, 240, 60}, E, E,
    }};

void cEffectFrame::Fields(cFieldVisitor& v, uint32_t)
{
    v.I32(m_nCell);
    v.I32(m_nTime);
}

// The visiting order differs from the member order, with both strings last. It has to stay put for
// existing files to read back.
void cEffectDef::Fields(cFieldVisitor& v, uint32_t version)
{
    if (version >= kExtraVersion) v.I32(m_nExtra);
    v.I32(m_nCellW);
    v.I32(m_nCellH);
    v.I32(m_bScalable);
    v.Str(m_strName);
    v.Str(m_strFile);
}

void cEffectDef::Load(cRecordReader& reader)
{
    LoadBody(reader);
    // The frames follow the body; if they fail to load, the version correction is skipped.
    if (!LoadRecordListRefill(reader, m_Frames)) return;
    // Covers versions 151 and 152, where the field was read, as well as older files, where it was
    // not visited.
    if (reader.Version() < kExtraKeptVersion) m_nExtra = 0;
}

// Writes body then frames, the order Load expects.
void cEffectDef::Save(cRecordWriter& writer)
{
    SaveBody(writer);
    SaveRecordList(writer, m_Frames);
}

void cEffectDef::SetDefaults()
{
    // Comes first so that the values set below are not cleared again.
    Clear();
    m_nCellW = 32;
    m_nCellH = 32;
    m_bScalable = 0;
    // One frame showing cell 0 for a tenth of a second, so a new effect has something to show.
    m_Frames.assign(1, cEffectFrame());
}

void cCharaEffectDef::Load(cRecordReader& reader)
{
    LoadBody(reader);
    SetMissingRoughness(reader, *this, g_CharaEffectParams, kCharaRoughness);
}

// Swaps in place, so calling it twice restores the definition. A rotation from 0 to 1440 becomes
// 1440 to 0. The two skipped kinds hold a blink interval in parameter 1 and nothing in parameter
// 2, so a swap would lose the interval.
void cCharaEffectDef::Reverse()
{
    // Blinking and translucency count up to their time and have no start or end.
    if (m_nKind == 6 || m_nKind == 14) return;
    std::swap(m_nParam[1], m_nParam[2]);
}

void cScrEffectDef::Load(cRecordReader& reader)
{
    LoadBody(reader);
    SetMissingRoughness(reader, *this, g_ScrEffectParams, kScrRoughness);
}

// Works on the parameter positions of each kind, and a second call undoes the first. A move from
// (0, 0) to (640, 0) becomes one from (640, 0) to (0, 0).
void cScrEffectDef::Reverse()
{
    switch (m_nKind) {
    case 1:  // a move exchanges its start and end points
        std::swap(m_nParam[1], m_nParam[3]);
        std::swap(m_nParam[2], m_nParam[4]);
        break;
    case 2:  // shakes and blinking have no direction
    case 3:
    // Swapping would turn a shake's width into its count, or take away the blink interval.
    case 8: break;
    default: std::swap(m_nParam[1], m_nParam[2]); break;
    }
}

} // namespace tv

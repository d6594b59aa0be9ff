/*
 * Supplies the choice texts of stored fields and the limits of effect parameters as constant
 * tables. The arrays in the unnamed namespace hold the data, and the tables after them give it the
 * external names that the header declares. Some tables are built from only the front or the back
 * of an array, so an array's order can matter to two or three tables at once. Since a position is
 * normally the stored value, inserting or reordering texts changes what existing files mean. The
 * two parameter tables run parallel to the lists of formations and flights and must be edited
 * together with them.
 */
#include "records/param_choices.h"

namespace tv {
namespace {

constexpr const char* s_OnOff[] = {"OFF", "ON"};
constexpr const char* s_PaletteChoice[] = {"ステージパレット", "コモンパレット"};
// The order also serves the shorter lists, which take the first one or two entries: no
// inheritance, then the common palette.
constexpr const char* s_InheritSource[] = {"継承しない", "コモンパレット", "ステージパレット"};
// Needs its own array because the stage palette is not at the front of s_InheritSource. It is
// position 1 here but position 2 there, so a position from one list must not be looked up in the
// other.
constexpr const char* s_InheritStage[] = {"継承しない", "ステージパレット"};
constexpr const char* s_GraphicKinds[] = {"ブロック", "キャラ", "アイテム", "ショット", "専用bmp"};
constexpr const char* s_MarkShow[] = {"表示しない", "表示する", "エディターでのみ表示"};
constexpr const char* s_BlockHit[] = {"当たらない", "当たる", "主人公が当たると即死"};
// Position 0 is stored as -1, position 1 ("0") as 0 and position 8 ("7") as 7.
constexpr const char* s_PassGroups[] = {"なし", "0", "1", "2", "3", "4", "5", "6", "7"};
constexpr const char* s_FloorEffects[] = {
    "なし", "ジャンプ X=高さ(hbl)", "ジャンプ禁止", "移動速度変更 X=％", "左移動 X=移動速度", "右移動 X=移動速度",
};
constexpr const char* s_ItemSources[] = {"なし", "コモンパレット", "ステージパレット"};

constexpr const char* s_CharaControl[] = {"プレイヤー", "コンピューター"};
constexpr const char* s_PlayerNo[] = {"1"};
constexpr const char* s_Flying[] = {
    "OFF", "ON (ブロックをすり抜ける)", "ON (ブロックに当たる)", "ON (ブロックに当たると即死)",
};
constexpr const char* s_Invincible[] = {"OFF", "ON (ショットが当たる)", "ON (ショットがすり抜ける)"};
// The texts give the area, the stored value gives the side: position 2 is stored as 3 and reads
// ×9, because 3 × 3 = 9. The last, position 9, is stored as 10 and reads ×100.
constexpr const char* s_Giant[] = {"しない", "×4", "×9", "×16", "×25", "×36", "×49", "×64", "×81", "×100"};
constexpr const char* s_SightShapes[] = {
    "画面内全て", "キャラを中心とした円形", "キャラの前方に円形", "キャラを中心とした正方形", "キャラの前方に正方形",
};
constexpr const char* s_HitRangeKinds[] = {
    "キャラ対キャラの当たり判定範囲（推奨）", "キャラ対ショットの当たり判定範囲",
    "ショット対キャラの当たり判定範囲", "32×32",
};
constexpr const char* s_ActiveRanges[] = {"画面内", "X座標のみ画面内", "Y座標のみ画面内", "全範囲"};
constexpr const char* s_ActivateModes[] = {
    "範囲かグループが真なら成立", "一度範囲かグループが真になると、以後無条件で成立", "範囲とグループが偽なら成立",
};

constexpr const char* s_TakeRules[] = {"1回だけ取れる", "何回でも取れる", "取れない"};

constexpr const char* s_StraightDirModes[] = {"方向で指定", "目標座標で指定"};
constexpr const char* s_WarpDirModes[] = {
    "方向と距離で指定",
    "ターゲット1からの方向と距離で指定",
    "ターゲット2からの方向と距離で指定",
    "ターゲット3からの方向と距離で指定",
    "ターゲット4からの方向と距離で指定",
    "目標座標で指定",
};
constexpr const char* s_ShotDirections[] = {
    "前", "後", "左", "右", "前Y", "後Y", "上", "下", "左上", "左下", "右上", "右下", "入力方向",
};
constexpr const char* s_CoordModes[] = {"配置位置からの相対座標", "相対座標", "絶対座標", "画面座標"};
constexpr const char* s_TargetSlots[] = {"ターゲット1", "ターゲット2", "ターゲット3", "ターゲット4"};
constexpr const char* s_TurnSenses[] = {
    "右回り", "左回り", "左向きなら右回り、右向きなら左回り", "左向きなら左回り、右向きなら右回り",
};
constexpr const char* s_MoveAnimes[] = {"移動アニメ", "静止アニメ", "その他"};
// Target n has the pair of positions 2n (towards) and 2n + 1 (away): target 3 is at 6 and 7.
constexpr const char* s_FacingChanges[] = {
    "左を向く",
    "右を向く",
    "ターゲット1がいる方を向く",
    "ターゲット1がいる方の逆を向く",
    "ターゲット2がいる方を向く",
    "ターゲット2がいる方の逆を向く",
    "ターゲット3がいる方を向く",
    "ターゲット3がいる方の逆を向く",
    "ターゲット4がいる方を向く",
    "ターゲット4がいる方の逆を向く",
    "最後にブロックが当たった方を向く",
    "最後にブロックが当たった方の逆を向く",
};
constexpr const char* s_StraightTimings[] = {"時間と速度を指定", "時間と距離を指定", "速度と距離を指定"};
constexpr const char* s_CircleTimings[] = {"時間を指定", "速度を指定"};
constexpr const char* s_JumpHeights[] = {
    "高さがキーで調節できない", "高さがキーで調節できる(主人公のみ有効)", "慣性移動速度に応じて高さを決定(主人公のみ有効)",
};
constexpr const char* s_DistanceUnits[] = {"(hbl)で指定", "(dot)で指定"};

constexpr const char* s_Formations[] = {"直進A", "直進B", "拡散", "落雷", "爆発", "包囲"};
constexpr EffectParamDesc s_None = {"", 0, 0, 0};
// Row i belongs to text i of s_Formations, and each slot reads name, minimum, maximum, default.
// Row 3 (落雷) uses all three slots, its column count running from 1 to 50 with default 1; row 4
// (爆発) takes no parameters. A new formation needs its row at the same position.
constexpr EffectParamDesc s_FormationParams[6][3] = {
    {{"間隔(hbl)", 0, 40, 0}, s_None, s_None},
    {{"間隔(hbl)", 0, 40, 0}, s_None, s_None},
    {{"角度", 0, 180, 30}, s_None, s_None},
    {{"間隔(hbl)", 0, 40, 0}, {"列の数", 1, 50, 1}, {"列の間隔(hbl)", 0, 40, 0}},
    {s_None, s_None, s_None},
    {{"距離(hbl)", 0, 40, 6}, s_None, s_None},
};
constexpr const char* s_ReferenceObjects[] = {"ターゲット", "主人公", "自分"};
constexpr const char* s_Flights[] = {
    "直進",
    "主人公を狙う",
    "近いキャラを狙う",
    "ターゲットを狙う",
    "主人公へ誘導",
    "近いキャラへ誘導（対象死亡時、誘導を無効化）",
    "ターゲットへ誘導",
    "近いキャラへ誘導（対象死亡時、対象を変更）",
    "ウェーブ",
    "落下",
};
constexpr EffectParamDesc s_Orbit = {"軌道変更(hbl)", 0, 40, 0};
constexpr EffectParamDesc s_Side = {"対象勢力", 0, 7, 0};
constexpr EffectParamDesc s_HomeStart = {"誘導開始(hbl)", 0, 40, 0};
constexpr EffectParamDesc s_HomeEnd = {"誘導終了(hbl)", 0, 999, 999};
// Row i belongs to text i of s_Flights. The same parameter can sit in different slots: 対象勢力 is
// slot 1 in row 2 but slot 2 in rows 5 and 7, after the homing start and end. Code using a slot
// therefore has to know the flight first.
constexpr EffectParamDesc s_MotionParams[10][3] = {
    {s_None, s_None, s_None},
    {s_Orbit, s_None, s_None},
    {s_Orbit, s_Side, s_None},
    {s_Orbit, s_None, s_None},
    {s_HomeStart, s_HomeEnd, s_None},
    {s_HomeStart, s_HomeEnd, s_Side},
    {s_HomeStart, s_HomeEnd, s_None},
    {s_HomeStart, s_HomeEnd, s_Side},
    {{"波の最大(hbl)", 0, 100, 4}, {"波の速度", 0, 100, 4}, {"開始角度", 0, 359, 0}},
    {s_Orbit, s_None, s_None},
};
constexpr const char* s_BlockSummons[] = {
    "ブロックを召喚", "ブロックを消す", "ブロックがなければ召喚、ブロックがあれば消す",
};
constexpr const char* s_SummonGroups[] = {"パレットの設定に準ずる", "使用者と同じ", "番号で指定"};

// A table of the first n texts, whose positions stay equal to those in the full list. n must be at
// most N, which is deduced from the array and not compared with n.
template <size_t N>
constexpr NameTable First(const char* const (&texts)[N], size_t n)
{
    return NameTable(texts, n);
}

} // namespace

// Constants at namespace scope are local to their source file unless declared extern earlier, so
// these definitions rely on the header being included above.
const NameTable OnOffNames(s_OnOff);
const NameTable PaletteChoiceNames(s_PaletteChoice);
const NameTable InheritSourceNames(s_InheritSource);
const NameTable InheritSourceCommonNames = First(s_InheritSource, 2);
const NameTable InheritSourceStageNames(s_InheritStage);
const NameTable InheritSourceNoneNames = First(s_InheritSource, 1);
const NameTable GraphicKindNames(s_GraphicKinds);
const NameTable MarkShowNames(s_MarkShow);
const NameTable BlockHitNames(s_BlockHit);
const NameTable PassGroupNames(s_PassGroups);
const NameTable FloorEffectNames(s_FloorEffects);
const NameTable ItemSourceNames(s_ItemSources);
const NameTable ItemSourceCommonNames = First(s_ItemSources, 2);

const NameTable CharaControlNames(s_CharaControl);
const NameTable PlayerNoNames(s_PlayerNo);
const NameTable FlyingNames(s_Flying);
const NameTable InvincibleNames(s_Invincible);
const NameTable GiantNames(s_Giant);
// Skips しない, so position 0 is ×4, which is scale 2: scale = position + 2. The nine entries end
// with position 8, ×100, scale 10.
const NameTable GiantScaleNames(s_Giant + 1, std::size(s_Giant) - 1);
const NameTable SightShapeNames(s_SightShapes);
const NameTable HitRangeKindNames(s_HitRangeKinds);
const NameTable ActiveRangeNames(s_ActiveRanges);
const NameTable ActivateModeNames(s_ActivateModes);

const NameTable TakeRuleNames(s_TakeRules);

const NameTable StraightDirModeNames(s_StraightDirModes);
const NameTable WarpDirModeNames(s_WarpDirModes);
const NameTable ShotDirectionNames(s_ShotDirections);
const NameTable CoordModeNames(s_CoordModes);
// Drops the placement origin, which must therefore stay first in the array. Positions shift by
// one: 相対座標 is 0 here and 1 in the full list.
const NameTable CoordModeShortNames(s_CoordModes + 1, std::size(s_CoordModes) - 1);
const NameTable TargetSlotNames(s_TargetSlots);
const NameTable TurnSenseNames(s_TurnSenses);
const NameTable MoveAnimeNames(s_MoveAnimes);
const NameTable FacingChangeNames(s_FacingChanges);
const NameTable StraightTimingNames(s_StraightTimings);
const NameTable CircleTimingNames(s_CircleTimings);
const NameTable JumpHeightNames(s_JumpHeights);
const NameTable DistanceUnitNames(s_DistanceUnits);

const NameTable FormationNames(s_Formations);
// A view of the static array, not a copy. The row count comes from the array, while the three
// slots per row are part of the type.
const std::span<const EffectParamDesc[3]> FormationParamTable(s_FormationParams);
const NameTable ReferenceObjectNames(s_ReferenceObjects);
const NameTable FlightNames(s_Flights);
const std::span<const EffectParamDesc[3]> MotionParamTable(s_MotionParams);
const NameTable BlockSummonNames(s_BlockSummons);
const NameTable SummonGroupNames(s_SummonGroups);

} // namespace tv

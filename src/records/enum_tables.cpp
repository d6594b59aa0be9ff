/*
 * Supplies the display texts, parameter counts and limits that belong to numbered choices in
 * commands and conditions. The tables are private constant arrays, and the public names further
 * down are views onto them, some showing only the first few entries. A choice is identified by its
 * position, so inserting or reordering an entry changes what existing numbers mean.
 * CommandParamCount is the one lookup with a range check.
 */
#include "records/enum_tables.h"

#include <array>

namespace tv {
namespace {

// The position is the command type and the number is what CommandParamCount returns for it. A type
// listed with 0 is still valid, unlike one outside the table, which gives -1.
constexpr CommandKindEntry s_CommandKinds[] = {
    {"", 0},
    {"ウエイト", 0},
    {"直線移動", 0},
    {"地上折り返し移動", 0},
    {"円移動", 0},
    {"突撃移動", 0},
    {"誘導移動", 0},
    {"画面外回避移動", 0},
    {"移動の無効化", 0},
    {"向き変更", 1},
    {"ジャンプ", 5},
    {"ショット", 0},
    {"ソード", 0},
    {"ブロック召喚", 0},
    {"キャラ召喚", 0},
    {"アイテム召喚", 0},
    {"フローの操作", 4},
    {"ステージクリア", 9},
    {"ゲームウエイト", 1},
    {"メッセージ", 18},
    {"ワープ", 0},
    {"ターゲットの設定", 16},
    {"ステータスの操作", 18},
    {"ステータスの操作2", 5},
    {"消滅", 3},
    {"アイテムの取得", 2},
    {"グラフィックの変更", 3},
    {"基本アニメセットの変更", 1},
    {"アニメの実行", 1},
    {"エフェクトの実行", 8},
    {"キャラエフェクトの実行", 3},
    {"画面エフェクトの実行", 3},
    {"ピクチャーの表示", 15},
    {"画面の色を変更", 8},
    {"背景の変更", 2},
    {"効果音の再生", 1},
    {"BGMの再生", 2},
    {"コードの実行", 0},
    {"アレンジ", 5},
    {"ループ", 2},
};
// Catches an added or missing row, but not two swapped ones, which would also shift meanings in
// the item table built below.
static_assert(std::size(s_CommandKinds) == 40);

// Item commands: the flow change, then the character types 17-39 in order.
constexpr std::array<CommandKindEntry, 25> MakeItemKinds()
{
    std::array<CommandKindEntry, 25> kinds{};
    kinds[0] = {"", 0};
    kinds[1] = {"フローの変更", 2};
    // Item type 2 takes entry 17, the stage clear, and type 24 takes entry 39, the loop. Copying
    // keeps names and counts equal in both sets.
    for (size_t t = 2; t < kinds.size(); ++t) kinds[t] = s_CommandKinds[t + 15];
    return kinds;
}
constexpr std::array<CommandKindEntry, 25> s_ItemKinds = MakeItemKinds();

// The last entry has no event of its own: such a flow is started by the flow operation command.
constexpr const char* s_Triggers[] = {
    "常時",
    "ダメージを受けた時",
    "衝撃を受けた時",
    "死亡した時",
    "キャラに当たった時",
    "ブロックキャラに当たった時",
    "ブロックキャラに乗っている時",
    "ショットに当たった時",
    "アイテムに当たった時",
    "ブロックに当たった時",
    "自分の左右にブロックが当たった時",
    "自分の左にブロックが当たった時",
    "自分の右にブロックが当たった時",
    "自分の上下にブロックが当たった時",
    "自分の上にブロックが当たった時",
    "自分の下にブロックが当たった時",
    "主人公に乗られている時",
    "キャラに乗られている時",
    "アタックでダメージを与えた時",
    "アタックで衝撃を与えた時",
    "アタックを当てた時",
    "ステージ開始前",
    "なし（フローの操作コマンドで実行）",
};

// Position 0 is blank, so the first real condition kind is 1.
constexpr const char* s_CondKinds[] = {
    "", "コモン変数条件", "ステージ変数条件", "キャラ変数条件",
    "ステータス条件", "ステータス条件2", "ステータス条件3", "距離条件",
};
constexpr const char* s_CondListModes[] = {"全ての条件が真なら成立", "1つ以上の条件が真なら成立"};
constexpr const char* s_DistanceSubjects[] = {"主人公", "ターゲット1", "ターゲット2", "ターゲット3", "ターゲット4"};
constexpr const char* s_DistanceShapes[] = {"横", "前", "後", "縦", "前Y", "後Y", "円"};
constexpr const char* s_DistanceSenses[] = {"以内", "外"};
constexpr const char* s_CondDisplay[] = {"表示しない", "表示する", "テストプレイ時のみ表示"};
constexpr const char* s_Compare[] = {
    "である", "でない", "以上", "以下", "より上", "より下", "の倍数である", "の倍数でない",
};
// Yes-or-no counterpart of s_Compare, in the same order as its first two entries: 0 for equal, 1
// for not equal.
constexpr const char* s_CompareTwoWay[] = {"なら", "でないなら"};
constexpr const char* s_StatusTests[] = {
    "左向き", "右向き", "ブロックに乗っている(ブロックキャラも含む)", "画面内にいる", "存在している",
};

// The system entry must stay last, because the shorter views take the first five entries to leave
// it out.
constexpr const char* s_OwnerWithSystem[] = {
    "自分", "ターゲット1", "ターゲット2", "ターゲット3", "ターゲット4", "システム",
};
// Matches the table above except that position 0 is the hero instead of the character itself.
constexpr const char* s_HeroOwnerWithSystem[] = {
    "主人公", "ターゲット1", "ターゲット2", "ターゲット3", "ターゲット4", "システム",
};
constexpr const char* s_LeftOperandKinds[] = {"ステータス", "変数"};
constexpr const char* s_RightSources[] = {"定数", "乱数", "ステータス", "変数"};
// Character variables come last so that a view of the first two can omit them.
constexpr const char* s_VarKinds[] = {"コモン変数", "ステージ変数", "キャラ変数"};
// The numbers in the texts run from 1 to 8 but the positions from 0 to 7.
constexpr const char* s_CharaVars[] = {
    "1 キャラ変数-1", "2 キャラ変数-2", "3 キャラ変数-3", "4 キャラ変数-4",
    "5 キャラ変数-5", "6 キャラ変数-6", "7 キャラ変数-7", "8 キャラ変数-8",
};
constexpr const char* s_CalcModes[] = {"通常の計算", "最大値に対する％で指定", "現在値に対する％で指定"};
// Position 5 is the remainder of a division by X, and 6 takes X percent.
constexpr const char* s_Operators[] = {"＝", "＋", "－", "×", "÷", "÷ X の余り", "X ％"};

// Position 0 is the character variable, so HP is 1 and SP is 2. For HP the first pair of numbers
// is 0 to 999999, while the second pair reaches down to -999999.
constexpr StatusDesc s_Statuses[] = {
    {"キャラ変数", -999999, 999999, -999999, 999999, 0, 0, 1},
    {"HP", 0, 999999, -999999, 999999, 0, 1, 1},
    {"SP", 0, 999999, -999999, 999999, 0, 1, 1},
    {"最大HP", 0, 999999, -999999, 999999, 0, 0, 1},
    {"最大SP", 0, 999999, -999999, 999999, 0, 0, 1},
    {"キャラID", 0, 99, -99, 99, 0, 0, 0},
    {"Z座標", 0, 8, -8, 8, 0, 0, 0},
    {"マーク番号", 0, 119, -121, 119, 0, 0, 0},
    {"視界範囲(hbl)", 0, 40, -40, 40, 0, 0, 1},
    {"体当たりの威力", -999999, 999999, -999999, 999999, 0, 0, 1},
    {"体当たりの衝撃", -20, 20, -20, 20, 0, 0, 1},
    {"防御力", 0, 999999, -999999, 999999, 0, 0, 1},
    {"衝撃耐性", 0, 20, -20, 20, 0, 0, 1},
    {"止まりやすさ", 0, 200, -200, 200, 0, 0, 1},
    {"倒したら獲得するスコア", -999999, 999999, -999999, 999999, 0, 0, 1},
};

// Numbering starts again at 0, so a number means nothing without its table: 3 is the maximum HP
// above but the score here.
constexpr StatusDesc s_SystemValues[] = {
    {"時間", 0, 999, -999, 999, 0, 0, 1},
    {"横スクロール速度", -480, 480, -480, 480, 0, 0, 1},
    {"縦スクロール速度", -480, 480, -480, 480, 0, 0, 1},
    {"スコア", 0, 999999, -999999, 999999, 0, 0, 1},
    {"残り人数", 0, 99, -99, 99, 0, 0, 1},
};

constexpr const char* s_StateVanish[] = {"ON"};
constexpr const char* s_StateOnOff[] = {"OFF", "ON"};
constexpr const char* s_StateFlying[] = {
    "OFF", "ON (ブロックをすり抜ける)", "ON (ブロックに当たる)", "ON (ブロックに当たると即死)",
};
constexpr const char* s_StateInvincible[] = {"OFF", "ON (ショットが当たる)", "ON (ショットがすり抜ける)"};
// Here the first text belongs to 1, not 0, matching the 1 to 10 in the giant row below. The factor
// is the square of the number: 3 gives ×9 and 10 gives ×100.
constexpr const char* s_StateGiant[] = {
    "しない", "×4", "×9", "×16", "×25", "×36", "×49", "×64", "×81", "×100",
};

// Each row's first two numbers span as many values as its table has texts; flying, 0 to 3, has
// four. Adding a text means widening that span too.
constexpr StateDesc s_States[] = {
    {"消滅", 0, 0, 0, s_StateVanish},
    {"透明", 0, 1, 0, s_StateOnOff},
    {"向き固定", 0, 1, 0, s_StateOnOff},
    {"飛行", 0, 3, 0, s_StateFlying},
    {"無敵", 0, 2, 0, s_StateInvincible},
    {"巨大化", 1, 10, 1, s_StateGiant},
    {"オートスクロールとシンクロ", 0, 1, 0, s_StateOnOff},
};

// Shared by the flow tables so that a letter has the same position in each, then undefined to keep
// the names local.
#define TV_LETTERS_UPPER "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", \
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"
#define TV_LETTERS_LOWER "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", \
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"

// In this and the next two tables A to Z occupy 1 to 26, so C is 3 in all of them. Only the
// meaning of 0 differs: a dash, all flows, or delete all.
constexpr const char* s_FlowIdStored[] = {"-", TV_LETTERS_UPPER};
constexpr const char* s_FlowIdAll[] = {"全て", TV_LETTERS_UPPER};
constexpr const char* s_FlowIdChange[] = {"全て削除", TV_LETTERS_UPPER};
constexpr const char* s_FlowSwitches[] = {"-", TV_LETTERS_LOWER};

#undef TV_LETTERS_UPPER
#undef TV_LETTERS_LOWER

constexpr const char* s_FlowChangeModes[] = {"追加", "変更", "削除"};
constexpr const char* s_FlowOperations[] = {"開始", "終了", "一時停止", "再開", "削除", "永久停止"};
// Only the third choice needs a flow ID to go with it.
constexpr const char* s_FlowScopes[] = {"このフロー", "このフロー以外全て", "指定IDのフロー"};

constexpr const char* s_Colours[] = {
    "なし", "白", "黒", "赤", "緑", "青", "黄", "赤紫", "青紫", "4色",
};

constexpr const char* s_KeyStates[] = {"--", "押", "離"};
// The third mode needs exactly one key to match, so two matching keys satisfy the second mode but
// not this one.
constexpr const char* s_KeyModes[] = {
    "全てのキーが真なら成立", "1つ以上のキーが真なら成立", "1つだけキーが真なら成立",
};

constexpr const char* s_StageClearDest[] = {"次のステージへ", "番号で指定", "パスで指定", "ワールドクリア"};
// The third choice keeps the direction held when the stage was cleared.
constexpr const char* s_StageClearFacing[] = {"左向き", "右向き", "ステージクリア時の向きと同じ"};
constexpr const char* s_MessagePositions[] = {
    "画面中央に表示", "自分の上に表示", "自分の下に表示", "自分の中心に表示",
    "主人公の上に表示", "主人公の下に表示", "主人公の中心に表示", "画面座標で指定",
    "ステージ座標で指定",
};
constexpr const char* s_DisplayDurations[] = {"進行キーが押されるまで表示", "ステージ終了まで表示", "時間で指定"};
// Not interchangeable with the message positions: screen coordinates are 3 here but 7 there.
constexpr const char* s_PicturePositions[] = {
    "画面中央に表示", "キャラの中心に表示", "主人公の中心に表示", "画面座標で指定", "ステージ座標で指定",
};
// Targets 1 to 4 sit at 7 to 10 here, whereas the owner tables have them at 1 to 4.
constexpr const char* s_TargetWhom[] = {
    "主人公",
    "自分",
    "最も近いキャラ",
    "キャラ（キャラIDで指定）",
    "親キャラ（自分を召喚したキャラ）",
    "子キャラ（最後に召喚したキャラ）",
    "子キャラ（条件付き。後で召喚したキャラ優先)",
    "ターゲット1",
    "ターゲット2",
    "ターゲット3",
    "ターゲット4",
};
constexpr const char* s_TargetRanges[] = {"全範囲（画面内のキャラ優先）", "全範囲", "画面内"};
// Position 0 leaves the character without a target, while 1 keeps the one it had.
constexpr const char* s_TargetNone[] = {"ターゲット無し", "ターゲットを変更しない"};
constexpr const char* s_VanishScopes[] = {
    "キャラ", "ショット", "子以下のキャラ", "子のショット",
    "子以下のキャラと子以下のショット", "子以下のキャラと孫以下のショット",
};
constexpr const char* s_VanishRanges[] = {"画面内", "全範囲"};
// Same order as the EFFECTMODE values: forward 0, backward 1, round trip 2.
constexpr const char* s_EffectRunModes[] = {"通常実行", "反転実行", "往復実行"};
// The third choice flips whatever the current visibility is.
constexpr const char* s_ShowHide[] = {"表示", "非表示", "反転(表示⇔非表示)"};
constexpr const char* s_SummonPalettes[] = {"コモンパレット", "ステージパレット"};

// The first n texts of a table, for the forms that offer fewer choices.
template <size_t N>
constexpr NameTable First(const char* const (&texts)[N], size_t n)
{
    // Counts from the front, so only trailing entries can be left out; n must not exceed N.
    return NameTable(texts, n);
}

} // namespace

const std::span<const CommandKindEntry> CommandKindNames(s_CommandKinds);
const std::span<const CommandKindEntry> FlowCommandKindNames(s_ItemKinds);

// Set 0 looks in the character commands and set 1 in the item commands. A message has 18
// parameters in both, as type 19 in the first and type 4 in the second.
int CommandParamCount(int set, int type)
{
    // Any other set gets an empty table, so every type then fails the range check and returns -1.
    const std::span<const CommandKindEntry> table =
        set == 0 ? CommandKindNames : set == 1 ? FlowCommandKindNames : std::span<const CommandKindEntry>();
    if (type < 0 || static_cast<size_t>(type) >= table.size()) return -1;
    return table[static_cast<size_t>(type)].m_nParamCount;
}

const NameTable TriggerNames(s_Triggers);

const NameTable CondKindNames(s_CondKinds);
const NameTable CondListModeNames(s_CondListModes);
const NameTable DistanceSubjectNames(s_DistanceSubjects);
const NameTable DistanceShapeNames(s_DistanceShapes);
const NameTable DistanceSenseNames(s_DistanceSenses);
const NameTable CondDisplayNames(s_CondDisplay);
const NameTable CompareNames(s_Compare);
const NameTable CompareTwoWayNames(s_CompareTwoWay);
const NameTable StatusTestNames(s_StatusTests);

const NameTable OwnerWithSystemNames(s_OwnerWithSystem);
const NameTable HeroOwnerWithSystemNames(s_HeroOwnerWithSystem);
// Offers the character and its four targets, without the system entry.
const NameTable OwnerNames = First(s_OwnerWithSystem, 5);
const NameTable HeroOwnerNames = First(s_HeroOwnerWithSystem, 5);
const NameTable LeftOperandKindNames(s_LeftOperandKinds);
const NameTable RightSourceNames(s_RightSources);
// Leaves out character variables, for places that offer only common and stage variables.
const NameTable VarKindNames = First(s_VarKinds, 2);
const NameTable VarKindWithCharaNames(s_VarKinds);
const NameTable CharaVarNames(s_CharaVars);
const NameTable CalcModeNames(s_CalcModes);
const NameTable OperatorNames(s_Operators);

const std::span<const StatusDesc> StatusNames(s_Statuses);
const std::span<const StatusDesc> SystemValueNames(s_SystemValues);
const std::span<const StateDesc> StateNames(s_States);

const NameTable FlowIdStoredNames(s_FlowIdStored);
const NameTable FlowIdAllNames(s_FlowIdAll);
// This view shows the table whose position 0 deletes all flows, not the one with the dash.
const NameTable FlowIdNames(s_FlowIdChange);
const NameTable FlowChangeModeNames(s_FlowChangeModes);
const NameTable FlowSwitchNames(s_FlowSwitches);
const NameTable FlowOperationNames(s_FlowOperations);
const NameTable FlowScopeNames(s_FlowScopes);
// Shares its texts with the owner views, so editing s_OwnerWithSystem changes all three.
const NameTable FlowSubjectNames = First(s_OwnerWithSystem, 5);

const NameTable ColourNames(s_Colours);

const NameTable KeyStateNames(s_KeyStates);
const NameTable KeyModeNames(s_KeyModes);

const NameTable StageClearDestNames(s_StageClearDest);
const NameTable StageClearFacingNames(s_StageClearFacing);
const NameTable MessagePositionNames(s_MessagePositions);
const NameTable DisplayDurationNames(s_DisplayDurations);
const NameTable PicturePositionNames(s_PicturePositions);
const NameTable TargetWhomNames(s_TargetWhom);
const NameTable TargetRangeNames(s_TargetRanges);
const NameTable TargetNoneNames(s_TargetNone);
const NameTable VanishScopeNames(s_VanishScopes);
const NameTable VanishRangeNames(s_VanishRanges);
const NameTable EffectRunModeNames(s_EffectRunModes);
const NameTable ShowHideNames(s_ShowHide);
const NameTable SummonPaletteNames(s_SummonPalettes);
// Offers the common palette alone.
const NameTable SummonPaletteSingleNames = First(s_SummonPalettes, 1);

} // namespace tv

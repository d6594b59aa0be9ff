// What a game's system data holds before data\System.dat is read, and what stays
// in force for everything an older file does not store.
#include "screens/system_data_defaults.h"

#include <initializer_list>

#include "screens/system_data.h"

// Ties the count to the 29 written out in kDefaultSystemTexts. SetDefaults loops up to
// kSystemTextCount over that array, so a larger count would read past its end.
static_assert(tv::kSystemTextCount == 29);

namespace tv {

// A game stores the position in this table, so names must not be reordered or inserted: the
// default m_nFontFace of 60 is "ＭＳ Ｐゴシック". Fewer names than kFontFaceCount would leave null
// pointers at the end, which std::string cannot be built from.
const char* const kFontFaceNames[kFontFaceCount] = {
    "System", "Terminal", "FixedSys", "Roman", "Script", "Modern", "Small Fonts",
    "MS Serif", "WST_Czec", "WST_Engl", "WST_Fren", "WST_Germ", "WST_Ital", "WST_Span",
    "WST_Swed", "Courier", "MS Sans Serif", "Marlett", "Arial", "Arial CE", "Arial CYR",
    "Arial Greek", "Arial TUR", "Arial Baltic", "Courier New", "Courier New CE",
    "Courier New CYR", "Courier New Greek", "Courier New TUR", "Courier New Baltic",
    "Lucida Console", "Lucida Sans Unicode", "Times New Roman", "Times New Roman CE",
    "Times New Roman CYR", "Times New Roman Greek", "Times New Roman TUR",
    "Times New Roman Baltic", "Wingdings", "Symbol", "Verdana", "Arial Black",
    "Comic Sans MS", "Impact", "Georgia", "Franklin Gothic Medium", "Palatino Linotype",
    "Tahoma", "Trebuchet MS", "Webdings", "Estrangelo Edessa", "Gautami", "Latha",
    "Mangal", "MV Boli", "Raavi", "Shruti", "Tunga", "Sylfaen", "ＭＳ ゴシック", "ＭＳ Ｐゴシック",
    "MS UI Gothic", "ＭＳ 明朝", "ＭＳ Ｐ明朝", "Microsoft Sans Serif", "Gulim", "GulimChe",
    "Dotum", "DotumChe", "Batang", "BatangChe", "Gungsuh", "GungsuhChe", "SimSun",
    "NSimSun", "SimSun-PUA", "SimHei", "MingLiU", "PMingLiU", "Arial Narrow",
    "Book Antiqua", "Bookman Old Style", "Century", "Century Gothic", "Garamond",
    "MS Outlook", "HGｺﾞｼｯｸE", "HGPｺﾞｼｯｸE", "HGSｺﾞｼｯｸE", "HG丸ｺﾞｼｯｸM-PRO", "HG創英角ｺﾞｼｯｸUB",
    "HGP創英角ｺﾞｼｯｸUB", "HGS創英角ｺﾞｼｯｸUB", "HG創英角ﾎﾟｯﾌﾟ体", "HGP創英角ﾎﾟｯﾌﾟ体", "HGS創英角ﾎﾟｯﾌﾟ体",
    "HG正楷書体-PRO", "InMusicSym", "Kartika", "Vrinda", "メイリオ", "MT Extra", "HGｺﾞｼｯｸM",
    "HGPｺﾞｼｯｸM", "HGSｺﾞｼｯｸM", "HG行書体", "HGP行書体", "HGS行書体", "HG教科書体", "HGP教科書体", "HGS教科書体",
    "HG明朝B", "HGP明朝B", "HGS明朝B", "HG明朝E", "HGP明朝E", "HGS明朝E", "HG創英ﾌﾟﾚｾﾞﾝｽEB",
    "HGP創英ﾌﾟﾚｾﾞﾝｽEB", "HGS創英ﾌﾟﾚｾﾞﾝｽEB", "OCRB", "Sydnie", "",
};

// The position identifies a text, which is why equal words appear more than once, such as entries
// 2 and 5. Migrate inserts by the same positions: for a file below 169 the three autosave texts go
// in at 12 to 14, and the HP and SP texts inserted at 8 and 9 then push them to 14 to 16, as here.
const char* const kDefaultSystemTexts[29] = {
    "ワールド",
    "ステージ",
    "スコア",
    "ハイスコア",
    "トータルスコア",
    "スコア",
    "残り時間",
    "クリア時間",
    "残りHP",
    "残りSP",
    "ステージに挑む",
    "やっぱりやめる",
    "セーブする",
    "やっぱりやめる",
    "オートセーブＯＮ",
    "オートセーブＯＦＦ",
    "保存先が不明です！一度は「セーブ」して下さい！",
    "タイトルへ戻る",
    "やっぱりやめる",
    "しゅうりょう",
    "つづける",
    "リトライ",
    "マップへ戻る",
    "リトライ",
    "マップへ戻る",
    "Vキーでジャンルの切り替え",
    "スペースキーでタイトルへ戻る",
    "スペースキーで終了",
    "F3キーでランキングへ登録",
};

// Replaces whatever the table held, so it can be called again without doubling the names.
void BuildFontNameTable(std::vector<std::string>& table)
{
    table.assign(kFontFaceNames, kFontFaceNames + kFontFaceCount);
}

std::string FontFaceName(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= kFontFaceCount) return std::string();
    return kFontFaceNames[index];
}

namespace {

// The value switch and both low-level fields are not set, so they stay 0 in a fresh entry.
void SetHud(cHudStatus& entry, int32_t show, int32_t icon, int32_t cells, const char* label)
{
    entry.m_bShow = show;
    entry.m_bIcon = icon;
    entry.m_nCells = cells;
    entry.m_strLabel = label;
}

// Builds new commands, one per label, so nothing of an earlier menu remains.
void SetMenu(std::vector<cCmd>& menu, std::initializer_list<const char*> labels)
{
    menu.assign(labels.size(), cCmd());
    size_t i = 0;
    for (const char* label : labels) menu[i++].m_sLabel = label;
}

} // namespace

// These are the values of a new game, not the old behaviour of kAddedSettings, and the two can
// differ: m_bSaveSlots is 1 here, but Migrate makes it 0 for a file below 821.
void cSystemData::SetDefaults()
{
    // Has to precede the assignments, which put their values on top of the cleared record.
    Clear();

    m_nScoreExtendStep = 100;
    m_bPauseHideStage = 1;
    m_nFontFace = 60;
    m_bReplay = 1;
    m_bTitlePictureMenu = 1;
    m_bSaveSlots = 1;
    m_bKeepLives = 1;
    m_bStoryContinue = 1;
    m_bMapShowLives = 1;
    m_nChallengeStages = 40;
    m_bAllChallengeOpen = 1;
    m_bMapShowScore = m_bMenuShowTotal = m_bSelectShowHigh = m_bSelectShowTotal = 1;
    m_bRetryResetStory = m_bRetryResetChallenge = m_bRetryResetFree = 1;
    m_bStoryPauseRetry = m_bStoryPauseToMap = m_bChallengePauseRetry = 1;
    m_nCycleStep = 16;
    m_nBpp = 2;

    m_CarriedStatus.assign(kStatusKindCount, 0);
    for (size_t kind : {0, 1, 13, 14, 16, 17, 19, 20, 21}) m_CarriedStatus[kind] = 1;
    m_LostOnDeath.assign(kStatusKindCount, 0);
    // Files below 501 do not keep these two marks: Migrate resets the whole list to 0.
    m_LostOnDeath[11] = 1;
    m_LostOnDeath[12] = 1;

    // The list needs its five entries before SetHud takes references to them, up to HUD_LIVES at
    // index 4.
    m_Hud.assign(5, cHudStatus());
    SetHud(m_Hud[HUD_SCORE], 1, 1, 4, "スコア");
    SetHud(m_Hud[HUD_STAGE_SCORE], 1, 1, 3, "スコア");
    SetHud(m_Hud[HUD_HP], 1, 1, 0, "HP");
    SetHud(m_Hud[HUD_SP], 1, 1, 0, "SP");
    SetHud(m_Hud[HUD_LIVES], 1, 1, 2, "人");

    // The replay mode keeps m_bRanking 0, so CountRankingGenres gives 0 for it and 5 for the
    // others. A file below 181 stores no modes, and Migrate then clears genres 3 and 4 of these
    // defaults, leaving 3.
    m_GameModes.assign(4, cGameModeInfo());
    for (size_t mode : {GAMEMODE_STORY, GAMEMODE_CHALLENGE, GAMEMODE_FREE}) {
        m_GameModes[mode].m_bRanking = 1;
        m_GameModes[mode].m_Genres.assign(cGameModeInfo::kGenreCount, 1);
    }

    SetMenu(m_TitleMenu, {"はじめから", "つづきから", "チャレンジ", "フリー", "リプレイ",
                          "オプション", "しゅうりょう"});
    // Autosave sits at index 1, the place where Migrate inserts it for files below 169.
    SetMenu(m_MapMenu, {"セーブ", "オートセーブ", "もどる", "タイトルへ"});
    // Palette, music, sound volume, ranking mode, player name, back. Games made by
    // the editor always bring their own labels.
    SetMenu(m_OptionMenu, {"パレット", "BGM", "SE", "ランキング登録", "ランキング登録名", "もどる"});
    m_RankingModeNames = {"手動登録（登録名入力）", "手動登録（登録名固定）",
                          "自動登録（登録名入力）", "自動登録（登録名固定）"};

    // Both lists are in GameModeIndex order, replay last.
    m_StartLives = {5, 5, 5, 99};
    m_UnlimitedLives = {1, 1, 1, 1};

    m_Texts.assign(kSystemTextCount, std::string());
    for (size_t i = 0; i < kSystemTextCount; ++i) m_Texts[i] = kDefaultSystemTexts[i];
    // Starts empty, so its length cannot be taken as kSystemSoundCount.
    m_SystemSounds.clear();
    m_BgmIndex.assign(kScreenBgmCount, 0);
    m_BgmFlag.assign(kScreenBgmCount, 1);

    m_IniKeys = DefaultIniKeys();

    // The same pair that kAddedSettings gives to files below 670.
    m_nFullColourBpp = 0;
    m_nBpp = 2;
}

} // namespace tv

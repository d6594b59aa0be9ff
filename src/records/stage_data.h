#pragma once
// One stage: its settings (size, scrolling, timing, physics, display and hit-area
// sizes), five out-of-area rules, background layers, variable names, its own palette
// of block, character and item definitions, and the placed blocks, characters and
// items.
//
// Stage file body, after the version word:
//   the settings record; u32 n + n i32 result-line switches; the five out-of-area
//   rules; the three palettes (u32 n + n definitions each); the three placement lists
//   (u32 n, then per element a u32 0 and the definition); u32 n + n backgrounds;
//   u32 n + n variable names; from version 173 the trailer u32 123456789.
// A replay file starts with the same body.
#include <cstdint>
#include <string>
#include <vector>

#include "records/block_def.h"
#include "records/chara_def.h"
#include "records/data_record.h"
#include "records/item_def.h"
#include "records/palette_refs.h"
#include "records/stage_sub.h"

namespace tv {

inline constexpr uint32_t kStageTrailer = 123456789;
// The trailer is written and read from this file version on ...
inline constexpr uint32_t kStageTrailerVersion = 173;
// ... and must be in place from this one on.
inline constexpr uint32_t kStageTrailerCheckVersion = 174;

// The number of stage variables the editor names.
inline constexpr size_t kStageVarCount = 1000;
// The widest map play builds, in dots: 8192 blocks of 32 dots with a border band of 10
// blocks on each side. Normalise bounds the hit-area sizes to it, either sign.
inline constexpr int32_t kMaxAreaDots = (8192 + 2 * 10) * 32;

class cStageData : public cTypedRecord<cStageData> {
public:
    std::string m_strStageText;
    int32_t m_nStageW = 0;
    int32_t m_nStageExtra1 = 0;
    int32_t m_nStageExtra2 = 0;
    int32_t m_nStageH = 0;
    int32_t m_bLimitLeft = 0;
    int32_t m_bLimitRight = 0;
    int32_t m_bLimitTop = 0;
    int32_t m_bLimitBottom = 0;
    int32_t m_nLimitLeft = 0;
    int32_t m_nLimitRight = 0;
    int32_t m_nLimitTop = 0;
    int32_t m_nLimitBottom = 0;
    int32_t m_nFps = 0;
    int32_t m_bTimeLimit = 0;
    int32_t m_nTimeLimit = 0;
    int32_t m_nTimeWarning = 0;
    int32_t m_bAutoScrollX = 0;
    int32_t m_bAutoScrollY = 0;
    int32_t m_nAutoScrollX = 0;
    int32_t m_nAutoScrollY = 0;
    double m_dBaseGravity = 0;
    int32_t m_nSpeedLevel = 0;
    int32_t m_nAttackLevel = 0;
    int32_t m_nBgm = 0;
    int32_t m_nBgmValue = 0;
    int32_t m_bBgmKeep = 0;
    int32_t m_bLayers = 0;
    int32_t m_bCarryIn = 0;
    int32_t m_bCarryOut = 0;
    int32_t m_bShowStatus = 0;
    int32_t m_bQuickStageOver = 0;
    int32_t m_bShowStartCaption = 0;
    int32_t m_bShowStartMark = 0;
    int32_t m_bShowClear = 0;
    int32_t m_bShowGameOver = 0;
    int32_t m_nHeroBlockW = 0;
    int32_t m_nHeroBlockH = 0;
    int32_t m_nHeroFlyBlockW = 0;
    int32_t m_nHeroFlyBlockH = 0;
    int32_t m_nHeroCharaW = 0;
    int32_t m_nHeroCharaH = 0;
    int32_t m_nHeroFlyCharaW = 0;
    int32_t m_nHeroFlyCharaH = 0;
    int32_t m_nHeroShotHitW = 0;
    int32_t m_nHeroShotHitH = 0;
    int32_t m_nHeroItemW = 0;
    int32_t m_nHeroItemH = 0;
    int32_t m_bHeroBlockBottom = 0;
    int32_t m_bHeroFlyBlockBottom = 0;
    int32_t m_bHeroCharaBottom = 0;
    int32_t m_bHeroFlyCharaBottom = 0;
    int32_t m_nShowBlockArea = 0;
    int32_t m_nShowCharaArea = 0;
    int32_t m_nShowShotArea = 0;
    int32_t m_nShowItemArea = 0;
    int32_t m_nBlockAreaColor = 0;
    int32_t m_nCharaAreaColor = 0;
    int32_t m_nShotAreaColor = 0;
    int32_t m_nItemAreaColor = 0;
    int32_t m_nCharaBlockW = 0;
    int32_t m_nCharaBlockH = 0;
    int32_t m_nCharaFlyBlockW = 0;
    int32_t m_nCharaFlyBlockH = 0;
    int32_t m_nCharaCharaW = 0;
    int32_t m_nCharaCharaH = 0;
    int32_t m_nCharaFlyCharaW = 0;
    int32_t m_nCharaFlyCharaH = 0;
    int32_t m_nCharaShotHitW = 0;
    int32_t m_nCharaShotHitH = 0;
    int32_t m_bCharaBlockBottom = 0;
    int32_t m_bCharaFlyBlockBottom = 0;
    int32_t m_bCharaCharaBottom = 0;
    int32_t m_bCharaFlyCharaBottom = 0;
    int32_t m_nItemW = 0;
    int32_t m_nItemH = 0;
    int32_t m_nHeroShotW = 0;
    int32_t m_nHeroShotH = 0;
    int32_t m_nShotExtra1 = 0;
    int32_t m_nShotExtra2 = 0;
    int32_t m_nCharaShotW = 0;
    int32_t m_nCharaShotH = 0;
    int32_t m_nShotExtra3 = 0;
    int32_t m_nShotExtra4 = 0;
    int32_t m_nShotExtra5 = 0;
    int32_t m_nBoundX = 0;
    int32_t m_nBoundY = 0;
    int32_t m_nSubSteps = 0;
    double m_dSubSteps = 0;
    double m_dSubSteps2 = 0;
    double m_dSpeedLimitFrame = 0;
    double m_dGravity = 0;
    double m_dSpeedLimit = 0;
    int32_t m_nSubSteps8 = 0;
    int32_t m_bAttackActiveOnly = 0;
    int32_t m_nHeroHitGap = 0;
    int32_t m_nHeroInvincible = 0;
    int32_t m_nCharaHitGap = 0;
    int32_t m_nCharaInvincible = 0;

    // Not in the settings record.
    std::vector<cBlockDef> m_Blocks;
    std::vector<cCharaDef> m_Charas;
    std::vector<cItemDef> m_Items;
    std::vector<cBlockDef> m_PaletteBlocks;
    std::vector<cCharaDef> m_PaletteCharas;
    std::vector<cItemDef> m_PaletteItems;
    std::vector<cStageBackground> m_Backgrounds;
    std::vector<cVarName> m_VarNames;
    // One switch per line of the result window: score, remaining time, clear time,
    // remaining HP, remaining SP.
    std::vector<int32_t> m_ResultLines;
    cStageBlock m_OutChara;
    cStageBlock m_OutBlockChara;
    cStageBlock m_OutItem;
    cStageBlock m_OutShotOwn;
    cStageBlock m_OutShotOther;
    std::string m_strPath;       // the file LoadStageFile read, relative
    int32_t m_bFindNewest = 0;   // that load searched for the newest numbered file
    int32_t m_bLoaded = 0;       // set when the stage worker read the file
    int32_t m_nFrames6 = 0;      // 6 x sub-steps

    cStageData();

    void Fields(cFieldVisitor& v, uint32_t version) override;
    // The whole body, the migrations of older files and Normalise. The palettes and
    // placements see this stage's palette as palette 2 while they load.
    void Load(cRecordReader& reader) override;
    // Normalise, then the whole body (the trailer from version 173).
    void Save(cRecordWriter& writer) override;
    // A replay's stage part: Normalise; settings, result lines, out-of-area rules,
    // backgrounds and variable names from `settings`, palettes and placements from
    // this stage; the trailer.
    void SaveToOpenFile(cRecordWriter& writer, cStageData& settings);

    // The state of a fresh record: the reset values, one entry per palette, no
    // placements, one filled background, five result lines on.
    void Reset();
    // The hit-area sizes of hero, characters, items and shots.
    void SetDefaultSizes();
    // The settings part of another stage (values, backgrounds, variable names, the
    // out-of-area sides, result lines); the palettes and placements stay as they are.
    void CopySettings(const cStageData& source);
    // Camera limits inside the stage, the derived speed values, the music index and
    // at least two entries per palette, every entry and placement validated.
    void Normalise();
    // The sub-step values of a speed level (1 .. 10 as they are, 11 .. 19 share a
    // limit of 60 dots per frame).
    void SetSpeedLevel(int32_t level);

    // Index in m_Charas of the first placed player character with a graphic; -1 none.
    int32_t FindHero() const;
    bool HasHero() const { return FindHero() != -1; }
    // Why a stage without a hero cannot be played, for its box: no player character
    // placed, or one left without a graphic because the database no longer holds the
    // character bitmap it is drawn from (the load repair's entry 0; the report log
    // names the entry and the file).
    std::string NoHeroText() const;

    // This stage's palette lists, for palette references (palette 2).
    cPaletteLists StagePaletteLists();

private:
    void SaveParts(cRecordWriter& writer, cStageData& settings);
    void Migrate(uint32_t fileVersion);
};

// The stage being played, into which stage files are read; the settings of the stage
// as read (its palettes and placements empty); the hero's definition as read.
extern cStageData g_PlayStage;
extern cStageData g_LoadedStage;
extern cCharaDef g_LoadedHeroDef;

} // namespace tv

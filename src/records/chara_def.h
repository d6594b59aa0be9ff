#pragma once
// One character: the hero or a computer-driven character, with its graphic,
// statuses, states, clone layout, activation and flows. The same record is a
// palette entry (common or stage), a character placed in a stage and the carried
// definition of the save data.
#include <cstdint>
#include <string>
#include <vector>

#include "records/command_limits.h"
#include "records/cond.h"
#include "records/data_record.h"
#include "records/flow.h"

namespace tv {

inline constexpr size_t kCharaInheritGroups = 37;

class cCharaDef : public cTypedRecord<cCharaDef> {
public:
    // How a repair report names the entry or placement being read.
    static constexpr const char* kPaletteSiteName = "palette character";
    static constexpr const char* kPlacementSiteName = "character placement";

    int16_t m_wX = 0;                    // placed characters: column and row in blocks
    int16_t m_wY = 0;
    int32_t m_nHeldItem = 0;             // item placement it holds; -1 none
    uint8_t m_byInheritSource = 0;       // 0 none, 1 common palette, 2 stage palette
    int16_t m_wInheritIndex = 0;         // 0 = no inheritance
    std::vector<uint8_t> m_vInheritFlags = std::vector<uint8_t>(kCharaInheritGroups, 0);
    std::string m_strName;
    std::vector<cCond> m_vConds;
    uint8_t m_byCondMode = 0;
    uint8_t m_byCondLatch = 0;
    uint8_t m_byDirection = 0;           // 0 left, 1 right
    uint8_t m_byCloneCount = 0;
    int16_t m_wCloneBaseX = 0;
    int16_t m_wCloneStepX = 0;
    int16_t m_wCloneBaseY = 0;
    int16_t m_wCloneStepY = 0;
    uint8_t m_byCloneMirrorX = 0;
    uint8_t m_byCloneMirrorY = 0;
    int16_t m_wGraphicIndex = 0;
    uint8_t m_byGraphicKind = 1;         // 1 character sheets, 4 dedicated bitmaps
    int16_t m_wGraphicFrame = 0;
    int16_t m_wAnimeSet = 0;
    uint8_t m_byZ = 3;
    uint8_t m_byTransparent = 0;
    int16_t m_wCharaEffect = 0;
    uint8_t m_byCharaEffectMode = 0;     // 0 normal, 1 reversed, 2 back and forth
    uint8_t m_byCharaEffectRepeat = 1;
    int16_t m_wDeathEffect = 0;
    uint8_t m_byDeathEffectMode = 0;
    uint8_t m_byMarkShow = 0;
    int16_t m_wMarkNo = 0;
    uint8_t m_byKind = 1;                // 0 the hero, 1 computer-driven
    uint8_t m_byPlayerNo = 0;
    uint8_t m_byGroup = 1;
    uint8_t m_byCharaId = 0;
    uint8_t m_byFlying = 0;
    uint8_t m_byFixedFacing = 1;
    uint8_t m_byInvincible = 0;
    uint8_t m_byInvincibleTint = 0;
    uint8_t m_byBlockChara = 0;
    uint8_t m_byGiant = 1;               // scale 1-10
    uint8_t m_byScrollSync = 0;
    uint8_t m_bySightShape = 0;
    uint8_t m_bySight = 0;
    int32_t m_nMaxHp = 10;
    int32_t m_nMaxSp = 0;
    int16_t m_wStop = 10;
    uint8_t m_byHitRangeKind = 0;        // 0 .. 2 the stage's ranges, 3 a 32 x 32 box
    int32_t m_nPower = 0;
    int8_t m_byImpact = 0;
    int16_t m_wEffect = 0;
    int32_t m_nDefence = 0;
    uint8_t m_byImpactResist = 0;
    int32_t m_nScore = 0;
    uint8_t m_byFlag176 = 1;
    uint8_t m_byGroupActivate = 0;
    int16_t m_wActivateGroup = 0;
    uint8_t m_byActiveRange = 0;         // 0 on screen, 1 X only, 2 Y only, 3 everywhere
    uint8_t m_byActivateMode = 0;
    std::vector<cFlow> m_vFlows;

    cCharaDef() = default;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;

    void SetDefaults();
    // Copies the switched groups from the palette entry named by the inheritance
    // source and index; an index past the palette cancels the source only.
    void ApplyInheritance();
    // Repairs references past their lists, clears clones and the block-character
    // state of the hero, and drops flows that hold nothing.
    void Validate();
    // Palette indices of every flow against the palettes as they stand.
    void ValidatePalette();

    // Offset of clone n (0 is the character itself) for the given facing.
    double CloneOffsetX(int n, int facing) const;
    double CloneOffsetY(int n, int facing) const;

    // Values stored by older programs brought up to the current meaning.
    void Migrate(uint32_t fileVersion);
};

// A character list element takes at least its two counts, x, y, the held item and
// three list counts.
inline constexpr size_t kMinCharaDefBytes = 28;

// Inserts a switch that is on at position p of a 37-entry switch list (the list is
// first made 37 long; the last entry falls off).
void InsertInheritFlag(std::vector<uint8_t>& flags, size_t p);

} // namespace tv

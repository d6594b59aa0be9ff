#pragma once
// Solid ("block") characters: characters that act as moving terrain. Others are
// pushed out of them, stand and ride on them, are carried along, and are crushed
// between them. The pass works on the geometry of the characters only: candidate
// positions are tried on a box, never on copies of characters.
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace tv {

class cBlockWorld;
class cChara;
class cCharaBase;
class cCharaList;
class cHero;
class cStageWorld;
class cWorldChanges;
struct cCompatSwitches;

// An inclusive box in map dots: left, top, right, bottom.
struct SolidBox {
    double m_dX = 0, m_dY = 0, m_dX2 = 0, m_dY2 = 0;
};

// What the solid pass keeps of a world's characters from pass to pass and frame to
// frame (the solid characters and the characters by id of the list, the live solids
// indexed along x): the world's own, so that no other world's changes reach it.
class cSolidCache {
public:
    cSolidCache();
    ~cSolidCache();
    cSolidCache(const cSolidCache&) = delete;
    cSolidCache& operator=(const cSolidCache&) = delete;

private:
    friend class cSolidPass;
    struct cState;
    std::unique_ptr<cState> m_pState;
};

class cSolidPass {
public:
    // The world's characters, first hero, switches, sub-steps, changes and cache.
    cSolidPass(cStageWorld& w, cBlockWorld& blocks);
    ~cSolidPass();

    // The first object's pass of a sub-step looks at the solids (the solid characters
    // have moved themselves since, and whatever ran between two sub-steps' passes); a
    // later one looks again only when something may have changed them since (a
    // character came or went, a flow started, a character was resized or died: the
    // world's changes), not at every object: between two objects' passes of one
    // sub-step only those change a solid.

    // Once per sub-step for the hero and every non-solid character after their block
    // tests: 0, or 2 when the object is destroyed or crushed.
    int SolidCharaPass(cCharaBase& obj);
    // Before the rider's horizontal step: the carrier's motion since it was last seen.
    int CarryRider(cCharaBase& obj);

private:
    // The parts of one object's pass, after CollectSolids, from its box then: a
    // flier's or a walker's.
    int FlierPass(cCharaBase& obj, const SolidBox& start);
    int WalkerPass(cCharaBase& obj, const SolidBox& start);
    void ResolveSolidAxis(cCharaBase& obj, int bVertical);
    int IsStillOnCarrier(cCharaBase& obj);
    cChara* FindCarrierBelow(cCharaBase& obj);
    int OverlapsSolidExcept(cCharaBase& obj, const SolidBox& box, int nExcludedId);
    int IsCrushedBySolids(cCharaBase& obj, const SolidBox& start);

    // The solids of obj's pass: the list's solid characters, in list order, but the
    // dead or not appearing as they are now, and those with obj's id.
    void CollectSolids(const cCharaBase& obj);
    // Those of them whose box may meet [left, right] along x, as the boxes stand now,
    // in list order (good until the next call).
    const std::vector<cChara*>& Near(double left, double right);
    // The first character of the list with the id.
    cChara* FindById(int nId);
    void FireRidden(cChara& carrier, cCharaBase& rider);
    // Whether the object at top y would touch a block that does not let it pass.
    bool CandidateTouchesBlock(cCharaBase& obj, double dY);
    // Below a solid: at top y with speed Y vy, rising ended, or below the solid c.
    void PushBelow(cCharaBase& obj, double dY, double dVY);
    void PushBelow(cCharaBase& obj, const cChara& c);
    void SeparateFromBlocks(cCharaBase& obj, int bWhich, double dx, double dy);

    cCharaList& m_Charas;
    cHero* m_pHero;
    cBlockWorld& m_Blocks;
    const cCompatSwitches& m_Sw;
    int m_nSubSteps;
    const int32_t& m_nSubStepTotal;   // the world's: which sub-step runs
    const cWorldChanges& m_Changes;
    cSolidCache::cState& m_C;
    int32_t m_nExcludedId = 0;       // obj's id in its pass
    uint64_t m_uFlowStarts = 0;      // the world's flow starts when the boxes were last checked
    // What the solids were last looked at under (CollectSolids).
    bool m_bLooked = false;
    int32_t m_nLookedSubStep = 0;
    uint64_t m_uLookedSet = 0, m_uLookedStarts = 0, m_uLookedResizes = 0, m_uLookedTake = 0;
};


} // namespace tv

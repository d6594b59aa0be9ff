#pragma once
// The character searches of the target command and of aiming shots: the first of a
// group list (the hero among them when it belongs to the group) that passes the filters, the newest back-link of a slot, and the nearest by
// distance along the axes.
#include <cstdint>
#include <list>
#include <vector>

namespace tv {

class cChara;
class cCharaBase;
class cObjBase;
struct TargetLink;

// Optional filters of a search; dead characters are always skipped.
struct CharaFilter {
    int m_bKind = 0;          // the definition's kind byte must equal m_nKind
    int m_nKind = 0;
    int m_bSkipId = 0;        // skip the character with this id
    int32_t m_nSkipId = 0;
    int m_bSkipInvincible1 = 0;
    int m_bSkipInvincible2 = 0;
    int m_bSkipSolid = 0;
    // Character variable m_nVar compared with m_nValue by operator m_nOp (0 =, 1 !=,
    // 2 >=, 3 <=, 4 >, 5 <, 6 divisible, 7 not divisible; any other fails).
    int m_bVarTest = 0;
    int m_nVar = 0;
    int m_nOp = 0;
    int32_t m_nValue = 0;

    bool Passes(const cCharaBase& c) const;
};

// The centre of an object's display rectangle in view coordinates.
void ObjCentre(const cObjBase& o, int32_t& x, int32_t& y);

cCharaBase* FindCharaInGroup(const std::list<cCharaBase*>& group, const CharaFilter& filter);
// Walks the links from the newest; bAnyGroup lifts the group test.
cCharaBase* FindLinkedChara(const std::vector<TargetLink>& links, int nSlot, int nGroup,
                            int bAnyGroup, const CharaFilter& filter);
// Mode 0: appearing characters on screen, else appearing ones off screen; 1: every
// appearing one; 2: appearing on screen only. Ties go to the first found.
cCharaBase* FindNearestChara(double x, double y, const std::list<cCharaBase*>& group, int nMode,
                             const CharaFilter& filter);
// From the object's own centre, for aiming shots.
cCharaBase* FindNearestToCentre(const cObjBase& from, const std::list<cCharaBase*>& group,
                                int bHitOnScreenOnly);

} // namespace tv

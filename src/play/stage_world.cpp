#include "play/stage_world.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "graphics/dd_surface.h"
#include "records/stage_data.h"
#include "kernel/checked_access.h"
#include "kernel/int32.h"
#include "kernel/log.h"
#include "sound_input/input.h"

namespace tv {

namespace {

cStageWorld* g_pCurrentWorld = nullptr;

// The world a global name refers into. Without one there is nothing to refer to: play
// code asks only while a stage runs, so the question is a fault of the program.
cStageWorld& WorldForName(const char* what)
{
    if (g_pCurrentWorld) return *g_pCurrentWorld;
    throw std::logic_error(std::string(what) + " was asked for while no stage runs");
}

} // namespace

cStageWorld::cStageWorld(const cStageData& stage, const cCompatSwitches& compat)
    : m_Stage(stage), m_Compat(compat)
{
    // A speed level of no sub-steps runs none: its frames are only drawn. Amounts per
    // sub-step divide by the double, which stays 1 then, so nothing that stage start
    // computes becomes infinite.
    m_nSubSteps = std::max(stage.m_nSubSteps, 0);
    m_dSubSteps = stage.m_dSubSteps > 0 ? stage.m_dSubSteps : 1.0;
    m_Jump = PlayJumpPhysics(stage, m_Compat);
    SetUpScrollAxes(m_ScrollX, m_ScrollY, stage);
    m_bBlockMapFailed = m_BlockMap.Build(stage, m_ScrollX, m_ScrollY) ? 0 : 1;
    m_AttackSteps.assign(static_cast<size_t>(m_nSubSteps), 1);
    m_Screen.m_Backgrounds = stage.m_Backgrounds;
}

cStageWorld::~cStageWorld()
{
    // Characters, the hero and shots point at each other. Everything goes together, so
    // the links are dropped first, without following them: an object's own unlinking
    // would otherwise reach one that has already gone.
    m_Cur = {};
    DDReleaseSurfaceList(m_Screen.m_PictureSurfaces);
    auto sever = [](cCharaBase& c) {
        std::fill(c.m_Targets.begin(), c.m_Targets.end(), nullptr);
        c.m_pParent = nullptr;
        c.m_BackLinks.clear();
        c.m_ShotLinks.clear();
    };
    for (cChara& c : m_CharaList) sever(c);
    for (cHero& h : m_Heroes) sever(h);
    for (cShot& s : m_Shots) s.m_pTarget = s.m_pOwner = nullptr;
    for (auto& g : m_CharaGroups) g.clear();
    m_CharaList.Clear();
    // The hero's links to shots go before the shots do.
    for (cHero& h : m_Heroes) h.Unlink();
    m_Shots.Clear();
    m_Items.clear();
    m_Heroes.clear();
    if (g_pCurrentWorld == this) g_pCurrentWorld = nullptr;
}

bool cStageWorld::BlockConditionsHold(const cBlockDef& def, bool bLatched)
{
    return Flows().CheckBlockConds(def, bLatched);
}

void cStageWorld::FireTrigger(cObjBase& obj, int nTrigger)
{
    if (auto* c = dynamic_cast<cCharaBase*>(&obj)) c->FireTrigger(nTrigger);
}

cFlowPort& cStageWorld::FallbackFlows()
{
    if (cFlowPort* p = ConnectedFlowPort()) return *p;
    return m_UnconnectedFlows;
}

cPlayProgress& cStageWorld::Progress()
{
    if (m_pProgress) return *m_pProgress;
    if (!m_bProgressNoted) {
        m_bProgressNoted = true;
        AppendReportLog("stage world: no progress connected, values kept for this stage only");
    }
    return m_FallbackProgress;
}

std::vector<cPlayerInput>& cStageWorld::Inputs()
{
    return m_pInputs ? *m_pInputs : g_PlayerInputs;
}

cPlayerInput& cStageWorld::Input(int n)
{
    return CheckedAt(Inputs(), n, "player input");
}

cHero& cStageWorld::AddHero()
{
    if (m_Heroes.empty()) {
        m_Heroes.emplace_back();
        cHero& h = m_Heroes.back();
        h.m_nObjectId = NewObjectId();
        h.m_pWorld = this;
        m_nHeroCount = 1;
    }
    return m_Heroes.front();
}

cChara& cStageWorld::AddChara()
{
    cChara& c = m_CharaList.Add();
    c.m_nObjectId = NewObjectId();
    c.m_pWorld = this;
    return c;
}

bool cStageWorld::PlaceClone(cChara& c, const cCharaDef& def, int n, int nFacing)
{
    const double dx = def.CloneOffsetX(n, nFacing);
    const double dy = def.CloneOffsetY(n, nFacing);
    c.m_dX += dx;
    c.m_dX2 += dx;
    c.m_dY += dy;
    c.m_dY2 += dy;
    if (!m_Compat.m_bCompat768) {
        c.m_dStartX += dx;
        c.m_dStartY += dy;
    }
    if (!c.IsInStage(m_ScrollX, m_ScrollY, true)) {
        // Dropped: the node goes again at once and no id is used.
        EraseChara(std::prev(m_CharaList.end()));
        return false;
    }
    c.ClampMoveX();
    c.ClampMoveY();
    c.UpdateScreenRect(m_ScrollX, m_ScrollY);
    return true;
}

cCharaList::iterator cStageWorld::EraseChara(cCharaList::iterator it)
{
    cChara* p = &*it;
    UnlistFromGroup(*p);
    if (m_Cur.m_pCurChara == p) m_Cur = {};
    return m_CharaList.Erase(it);
}

void cStageWorld::ListInGroup(cCharaBase& c, int g, bool bFront)
{
    std::list<cCharaBase*>& group = CheckedAt(m_CharaGroups, g, "character group");
    UnlistFromGroup(c);
    c.m_GroupPos = group.insert(bFront ? group.begin() : group.end(), &c);
    // The list it went to: a bad g has been reported and answered with the first one.
    c.m_nListedGroup = static_cast<int32_t>(&group - m_CharaGroups.data());
}

void cStageWorld::UnlistFromGroup(cCharaBase& c)
{
    if (c.m_nListedGroup < 0) return;
    CheckedAt(m_CharaGroups, c.m_nListedGroup, "character group").erase(c.m_GroupPos);
    c.m_nListedGroup = -1;
}

void cStageWorld::ClearGroups()
{
    for (auto& g : m_CharaGroups) {
        for (cCharaBase* c : g) c->m_nListedGroup = -1;
        g.clear();
    }
}

cCharaBase* cStageWorld::FindByObjectId(int32_t nId)
{
    for (cHero& h : m_Heroes)
        if (h.m_nObjectId == nId) return &h;
    for (cChara& c : m_CharaList)
        if (c.m_nObjectId == nId) return &c;
    return nullptr;
}

int cStageWorld::IsPlaceOccupied(cCharaBase& chara)
{
    std::vector<const cObjBase*> others;
    for (const cChara& o : m_CharaList)
        if (&o != &chara && o.Id() != chara.Id() && o.m_Def.m_byBlockChara && !o.Dead() && o.m_bAppear)
            others.push_back(&o);
    cBlockWorld blocks(m_BlockMap, m_ScrollX, m_ScrollY, m_nSubSteps, WrapMul(8, m_nSubSteps), m_Compat);
    return blocks.IsPlaceOccupied(chara, others);
}

int cStageWorld::ApplyItem(cItem& item, cHero& hero)
{
    if (m_ApplyItem) return m_ApplyItem(item, hero);
    if (!m_bApplyItemNoted) {
        m_bApplyItemNoted = true;
        AppendReportLog("stage world: no item hand-over connected, items give nothing");
    }
    return 0;
}

void cStageWorld::SpawnHitEffect(int nIndex, const HitRect& victim, const cCharaBase* pAttacker,
                                 const cShot* pShot, int nScale)
{
    // The attack's rectangle: the attacker's body, or the shot's box.
    double l = 0, t = 0, r = 0, b = 0;
    if (pAttacker) {
        l = pAttacker->BodyRect().m_dLeft;
        t = pAttacker->BodyRect().m_dTop;
        r = pAttacker->BodyRect().m_dRight;
        b = pAttacker->BodyRect().m_dBottom;
    } else if (pShot) {
        l = pShot->m_dX;
        t = pShot->m_dY;
        r = pShot->m_dX2;
        b = pShot->m_dY2;
    }
    m_Effects.emplace_back();
    cEffectObj& e = m_Effects.back();
    e.MakeHitSpark(nIndex, victim.m_dLeft, victim.m_dTop, victim.m_dRight, victim.m_dBottom, l, t, r, b, nScale);
    e.m_nObjectId = NewObjectId();
}

int cStageWorld::RunWait(int nKind, int bWaitButton, int nFrames, int bNoMinimum)
{
    if (m_RunWait) return m_RunWait(nKind, bWaitButton, nFrames, bNoMinimum);
    if (!m_bWaitNoted) {
        m_bWaitNoted = true;
        AppendReportLog("stage world: no play screen connected, waits end at once");
    }
    return 1;
}

cStageWorld* CurrentWorld()
{
    return g_pCurrentWorld;
}

cCurrentWorldScope::cCurrentWorldScope(cStageWorld& world) : m_pPrevious(g_pCurrentWorld)
{
    g_pCurrentWorld = &world;
}

cCurrentWorldScope::~cCurrentWorldScope()
{
    g_pCurrentWorld = m_pPrevious;
}

cCharaList& CurrentCharaList()
{
    return WorldForName("g_CharaList").m_CharaList;
}

std::list<cHero>& CurrentHeroes()
{
    return WorldForName("g_Heroes").m_Heroes;
}

cBlockMap& CurrentBlockMap()
{
    return WorldForName("g_BlockMap").m_BlockMap;
}

} // namespace tv

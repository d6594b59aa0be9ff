#pragma once
// The one live stage: everything a running attempt owns, built when a stage starts or
// restarts and thrown away with it, so nothing leaks across attempts or into replays.
// It owns the block map, the scroll axes, the hero (in storage that never moves), the
// characters, items, shots and display objects (lists whose elements keep their
// addresses: an object appended during a pass is visited in that pass, an erased one
// is skipped), the stage timers and variables, the play-side behaviour switches and
// the id counters, and the play scene's current character / flow / command.
//
// The services above play come in as interfaces: the flow runtime (cFlowPort), the
// saved progress (cPlayProgress), sound and music (cPlayAudio) and the player inputs.
//
// One world is current at a time (cCurrentWorldScope); the global names that play code
// uses (g_CharaList, g_Heroes, g_BlockMap) refer into it.
#include <cstdint>
#include <functional>
#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "play/attack_pass.h"
#include "play/block_map.h"
#include "play/chara.h"
#include "play/chara_list.h"
#include "play/display_objects.h"
#include "play/flow_port.h"
#include "play/hero.h"
#include "play/item.h"
#include "play/play_audio.h"
#include "play/play_display.h"
#include "play/play_screen.h"
#include "play/play_progress.h"
#include "play/scroll.h"
#include "play/shot.h"
#include "play/shot_set.h"
#include "play/solid_chara.h"
#include "play/units.h"
#include "play/world_changes.h"
#include "play/world_ref.h"
#include "records/compat_switches.h"
#include "records/stage_data.h"

namespace tv {

class cPlayerInput;
class cStageData;

inline constexpr int kAppearSwitchCount = 60;
inline constexpr int kKeepWaitRequest = -1;

// The character, flow state and command state whose commands run now. Executors,
// conditions and expressions read them.
struct cCurrentObjects {
    cCharaBase* m_pCurChara = nullptr;
    cFlowState* m_pCurFlow = nullptr;
    cCommandState* m_pCurCmd = nullptr;
};

// Work that stored data can make without bound (loop copies, nested item takes),
// counted per play frame of a world so that no frame waits on it; the flow runtime
// keeps the count.
struct cFrameBudget {
    int32_t m_nFrame = -1;     // the play frame counted
    int64_t m_nUsed = 0;
    int32_t m_bNoted = 0;      // its report-log line was written
};

// The world gives its own block map the reactions: its flows answer the condition
// lists, and characters take the triggers (other objects have none).
class cStageWorld : private cBlockReactions {
public:
    // Geometry, sub-steps and the block map from the stage; the switches are copied.
    // The stage must outlive the world. No objects yet: stage building or the test
    // world adds them.
    cStageWorld(const cStageData& stage, const cCompatSwitches& compat);
    ~cStageWorld();
    cStageWorld(const cStageWorld&) = delete;
    cStageWorld& operator=(const cStageWorld&) = delete;

    // ---- services (never null: unconnected ones log once and do nothing) ----
    void SetFlowPort(cFlowPort* pPort) { m_pFlowPort = pPort; }
    void SetProgress(cPlayProgress* pProgress) { m_pProgress = pProgress; }
    void SetAudio(cPlayAudio* pAudio) { m_pAudio = pAudio; }
    // The player inputs key conditions and heroes read (default: g_PlayerInputs).
    void SetInputs(std::vector<cPlayerInput>* pInputs) { m_pInputs = pInputs; }
    // The world's own port, else the connected one (ConnectFlowPort), else the stand-in.
    // Asked several times a sub-step for every character: the set port inline.
    cFlowPort& Flows() { return m_pFlowPort ? *m_pFlowPort : FallbackFlows(); }
    cPlayProgress& Progress();
    cPlayAudio& Audio() { return m_pAudio ? *m_pAudio : m_LiveAudio; }
    std::vector<cPlayerInput>& Inputs();
    // Element n of the inputs through checked access.
    cPlayerInput& Input(int n);

    // ---- objects ----
    // The hero is created once per world; later calls return the same one.
    cHero& AddHero();
    cHero* FirstHero() { return m_Heroes.empty() ? nullptr : &m_Heroes.front(); }
    // A new character at the end of the list (visited by a pass under way), with its
    // object id and world set. The caller runs its Setup.
    cChara& AddChara();
    // Erases a character and answers the next one (the iterator rule of the lists).
    cCharaList::iterator EraseChara(cCharaList::iterator it);
    // Lists the hero or a character at the end of group g's list (at its front with
    // bFront); one listed already leaves its old place first.
    void ListInGroup(cCharaBase& c, int g, bool bFront = false);
    // Takes it out of its group list, when listed.
    void UnlistFromGroup(cCharaBase& c);
    // Empties every group list.
    void ClearGroups();
    // Clone n of a placement or summon, the last character added: moved by the clone
    // offset (its remembered start too, unless m_bCompat768), then kept inside the
    // stage, or dropped at once when it stands outside it. false when dropped.
    bool PlaceClone(cChara& c, const cCharaDef& def, int n, int nFacing);
    // A fresh identity for any object of this stage (characters, items, shots,
    // display objects): counts up from 1, never reused while the world lives.
    int32_t NewObjectId() { return ++m_nLastObjectId; }
    // The hero or a placed character by object id; null when gone.
    cCharaBase* FindByObjectId(int32_t nId);

    // Giving an item to the hero (1 ends the stage, 2 the hero died): connected by the
    // code that hands items over; while unset nothing is given and one report-log line
    // says so.
    std::function<int(cItem& item, cHero& hero)> m_ApplyItem;
    int ApplyItem(cItem& item, cHero& hero);
    // The play screen's nested frame loop: a wait (message window kind 1, the other
    // waiting commands, the extra-life display) keeps the picture alive while the caller
    // waits. 1 when the wait ended, 0 when a close ended it. Set by the play screen;
    // unset, a wait ends at once (one report-log line). nKind kKeepWaitRequest runs the
    // loop on the wait request as the last wait left it.
    std::function<int(int nKind, int bWaitButton, int nFrames, int bNoMinimum)> m_RunWait;
    int RunWait(int nKind, int bWaitButton, int nFrames, int bNoMinimum);
    // The hit spark of a body attack (pAttacker) or a shot (pShot) over the victim's
    // rectangle, appended to the effects.
    void SpawnHitEffect(int nIndex, const HitRect& victim, const cCharaBase* pAttacker,
                        const cShot* pShot, int nScale);

    // The place test of summons and warps: 1 when a block answers at the character's
    // cells, or a solid, living, appearing character of another id overlaps its hit
    // box (edges included); fliers that ignore blocks are never blocked.
    int IsPlaceOccupied(cCharaBase& chara);

    // ---- what the stage gives ----
    const cStageData& m_Stage;
    cCompatSwitches m_Compat;            // the play-side behaviour switches
    int32_t m_nSubSteps = 1;             // physics sub-steps per frame
    double m_dSubSteps = 1;
    JumpPhysics m_Jump;
    uint32_t m_nReplayVersion = 0;       // data version of the replay played back; 0 live
    int32_t m_bUnlimitedLivesReadZero = 0;   // system data: unlimited lives read as 0, not 100

    cPlayDisplaySettings m_Display;      // status bar and drawing switches of the system data
    cPlayScreen m_Screen;                // backgrounds, screen colour, screen effect, picture surfaces

    // ---- geometry ----
    ScrollAxis m_ScrollX, m_ScrollY;
    cBlockMap m_BlockMap{*this};
    std::vector<int32_t> m_ReplacedCells;   // cells switched by summoned blocks
    // The stage's map could not be sized (its box was shown and the program asked to
    // close): stage building stops at once and leaves the world empty.
    int32_t m_bBlockMapFailed = 0;

    // ---- what the passes keep from pass to pass, and what makes it stale ----
    // (before the objects: the character list moves its counts)
    cWorldChanges m_Changes;
    cSolidCache m_SolidCache;

    // ---- objects (lists: elements never move) ----
    std::list<cHero> m_Heroes;           // exactly one after stage building
    cCharaList m_CharaList{m_Changes};
    // By group (0-7): the hero first when it belongs to the group, then the characters.
    std::vector<std::list<cCharaBase*>> m_CharaGroups = std::vector<std::list<cCharaBase*>>(kObjectGroups);
    std::list<cItem> m_Items;
    // Shots come and go every frame: the set keeps them with their order and groups.
    cShotSet m_Shots;
    std::list<cMessageObj> m_Messages;
    std::list<cEffectObj> m_Effects;
    std::list<cPictureObj> m_Pictures;

    // ---- the play scene's hand-over ----
    cCurrentObjects m_Cur;

    // ---- timers and counters ----
    int32_t m_nSubStep = 0;              // 1-based number of the sub-step running
    int32_t m_nSubStepTotal = 0;         // sub-steps since the stage was built
    std::vector<int32_t> m_AttackSteps;  // per sub-step: the attack pass tests shots
    int32_t m_nTime = 0;                 // stage timer 0..999
    int32_t m_bTimeStopped = 0;
    int32_t m_nPlayFrames = 0;
    int32_t m_nPlayTime = 0;             // hundredths of a second, at most 599999
    int32_t m_nFrames = 0;               // play frames since the stage was built
    int32_t m_nSeed = 0;

    // ---- stage state ----
    std::vector<int32_t> m_StageVars = std::vector<int32_t>(kStageVarCount, 0);
    std::vector<uint8_t> m_Switches = std::vector<uint8_t>(kAppearSwitchCount, 0);
    int32_t m_nNextCharaId = 0, m_nNextItemId = 0, m_nNextShotId = 0;   // definition ids
    int32_t m_nEndRequest = 0;           // 0 none, 1 stage over, 2 hero death
    int32_t m_bKillCheck = 0;
    int32_t m_bInAttackPass = 0;         // shot removals only mark the shot meanwhile
    int32_t m_bSightMaskStale = 0;       // the hero's sight changed: the mask is rebuilt before drawing
    int32_t m_bLightningRowsNoted = 0;   // a lightning formation beyond the editor's rows was reported
    int32_t m_bItemMsgChain = 0;
    int32_t m_nHeroCount = 0;
    int32_t m_bOutOfAreaChara = 0, m_bOutOfAreaSolid = 0, m_bOutOfAreaItem = 0;
    int32_t m_nArea = 0;                 // area number of the stage being played (set by the session)
    int32_t m_nNextStage = 0;
    std::string m_sNextStagePath;
    cStageClearPlacement m_ClearPlacement;
    int32_t m_bShowStatus = 0;
    int32_t m_bHoldButtons = 0;
    cFrameBudget m_LoopCopyBudget;
    cFrameBudget m_ItemTakeBudget;
    int32_t m_bItemDepthNoted = 0;       // the nesting limit of item takes was reported
    // Nesting now, of item takes and of trigger firings, each within the other's too.
    int32_t m_nItemTakeDepth = 0;
    int32_t m_nFiringDepth = 0;
    int32_t m_bFiringDepthNoted = 0;     // the nesting limit of firings was reported
    std::set<std::pair<int, int>> m_UnknownCommandsNoted;   // (kind, type) of commands reported as not known
    // The attack pass's lists, kept from frame to frame.
    cAttackScratch m_AttackScratch;

private:
    bool BlockConditionsHold(const cBlockDef& def, bool bLatched) override;
    void FireTrigger(cObjBase& obj, int nTrigger) override;
    // The connected port, or the logging stand-in, while the world has none of its own.
    cFlowPort& FallbackFlows();

    cFlowPort* m_pFlowPort = nullptr;
    cPlayProgress* m_pProgress = nullptr;
    cPlayAudio* m_pAudio = nullptr;
    std::vector<cPlayerInput>* m_pInputs = nullptr;
    cUnconnectedFlowPort m_UnconnectedFlows;
    cMemoryProgress m_FallbackProgress;
    bool m_bProgressNoted = false;
    cLivePlayAudio m_LiveAudio;
    int32_t m_nLastObjectId = 0;
    bool m_bApplyItemNoted = false;
    bool m_bWaitNoted = false;
};

// Saves the current character, flow and command and puts them back when it goes,
// whatever way the scope is left, so no pass or firing leaves them pointing at an
// object that has gone.
class cCurrentGuard {
public:
    explicit cCurrentGuard(cStageWorld& world) : m_World(world), m_Saved(world.m_Cur) {}
    ~cCurrentGuard() { m_World.m_Cur = m_Saved; }
    cCurrentGuard(const cCurrentGuard&) = delete;
    cCurrentGuard& operator=(const cCurrentGuard&) = delete;

private:
    cStageWorld& m_World;
    cCurrentObjects m_Saved;
};

// One level more on a nesting counter of the world (its firings, its item takes) for
// its scope, however the scope is left.
class cNestingGuard {
public:
    explicit cNestingGuard(int32_t& nDepth) : m_nDepth(nDepth) { ++m_nDepth; }
    ~cNestingGuard() { --m_nDepth; }
    cNestingGuard(const cNestingGuard&) = delete;
    cNestingGuard& operator=(const cNestingGuard&) = delete;

private:
    int32_t& m_nDepth;
};

// The current world (null when no stage runs).
cStageWorld* CurrentWorld();
// Makes a world current for its scope, and puts the previous one back when it ends.
class cCurrentWorldScope {
public:
    explicit cCurrentWorldScope(cStageWorld& world);
    ~cCurrentWorldScope();
    cCurrentWorldScope(const cCurrentWorldScope&) = delete;
    cCurrentWorldScope& operator=(const cCurrentWorldScope&) = delete;

private:
    cStageWorld* m_pPrevious;
};

cCharaList& CurrentCharaList();
std::list<cHero>& CurrentHeroes();
cBlockMap& CurrentBlockMap();

// The placed characters, the heroes and the block map of the current world (element 0
// is the hero: CheckedListAt(*g_Heroes, 0), or CurrentWorld()->FirstHero()).
inline constexpr cWorldRef<cCharaList, CurrentCharaList> g_CharaList{};
inline constexpr cWorldRef<std::list<cHero>, CurrentHeroes> g_Heroes{};
inline constexpr cWorldRef<cBlockMap, CurrentBlockMap> g_BlockMap{};

} // namespace tv

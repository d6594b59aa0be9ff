#pragma once
// Stage building: a fresh stage world (its geometry, sub-steps and block map come from
// its constructor) is filled for one attempt: the hero, the placed characters with
// their clones and held items, the placed items, the group lists, the out-of-area
// switches, the attack-step flags, the timer, the stage music and the stage-start
// trigger. A start, retry or rebuild always builds a new world, so nothing of an
// earlier attempt is left over.
#include <cstdint>
#include <functional>
#include <vector>

namespace tv {

class cChara;
class cCharaDef;
class cItem;
class cItemDef;
class cStageWorld;

// What stage building takes from the session and the saved progress.
struct cStageStart {
    int32_t bLoadStage = 0;         // the live stage was restored from the loaded one
    int32_t bFreshStart = 1;        // first start or replay playback: decides the music
    int32_t bHeroPos = 0;           // the saved progress puts the hero somewhere else
    int32_t nHeroX = 0, nHeroY = 0; // block column and row
    uint32_t nHeroDir = 0;
    int32_t nPlayingStageBgm = 0;   // the stage music playing now (0 none)
    // Takes the retry point of the progress. It runs once the attempt's counters are
    // reset and before the stage-start trigger, so what that trigger's flows change is
    // done again on every attempt instead of piling up in the retry point.
    std::function<void()> fnSaveRetryPoint;
};

// One flag per sub-step: the attack pass tests shots on flagged sub-steps. Level 0
// flags every sub-step; level L spreads L flags by adding the step one at a time (a
// sum that falls just short of a whole number flags the entry below it). No sub-steps
// give an empty table.
std::vector<int32_t> AttackStepFlags(int nSubSteps, int nLevel);

// Places one character placement and its clones on block (bx, by); a clone outside the
// map (border included) is dropped and uses no id. Each kept one takes the counter's
// value as its id and joins the end of the list.
void SpawnChara(cStageWorld& w, int bx, int by, int32_t& nIdCounter, const cCharaDef& def,
                const cItem* pHeldItem);
// Places one item placement; dropped (no id used) when outside the map.
void SpawnItem(cStageWorld& w, int bx, int by, int32_t& nIdCounter, const cItemDef& def);
// A held or handed-over item set up from a definition (not placed in the list) by the
// item's own set-up; bHeld marks an item a character carries.
void SetUpItem(cItem& item, cStageWorld& w, int nId, const cItemDef& def, int bHeld = 0);

// Whether the stage music is requested at this start.
bool StageMusicWanted(int bFreshStart, int bKeepMusic, int nStageBgm, int nPlaying);

// Fills the fresh world w for an attempt (w must be current). Characters the
// stage-start trigger ends are erased; a death there that ends the stage answers 1
// (the caller begins the stage over), else 0.
int BuildStage(cStageWorld& w, const cStageStart& start);

} // namespace tv

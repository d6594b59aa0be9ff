#pragma once
// The play step: one frame of stage play and its sub-steps, in their fixed order, over
// the current stage world. The play screen gives what lies outside the world (pause
// and replay keys, the replay recording, drawing); passes built beside the step
// (shots, the attack and item passes, the kill check) come in through cPlayPasses.
//
// A frame that ends early (pause, a death that does not end the stage, a kill check
// that changed the stage...) does not draw: the replay depends on this order.
#include <cstdint>
#include <functional>
#include <list>

namespace tv {

class cCharaBase;
class cChara;
class cHero;
class cStageWorld;

// The passes that live with the shots, items and the attack code. 0 goes on; 1 ends
// the stage; 2 the hero died.
struct cPlayPasses {
    std::function<int(cStageWorld&)> fnCheckKills;     // nonzero: the frame ends; 2: the stage is over
    std::function<int(cStageWorld&)> fnAttackPass;
    std::function<int(cStageWorld&)> fnHeroItemPass;
    // Sub-step u of every shot in list order (step, gravity and motion, then on the
    // first sub-step the area rule, else the block test), taking out those that go.
    std::function<void(cStageWorld&, int)> fnShotPass;
};
// The passes in use (start-up or the shot code connects them; unset ones do nothing).
cPlayPasses& PlayPasses();

// What the frame needs of the play screen.
class cPlayFrameHost {
public:
    virtual ~cPlayFrameHost() = default;
    virtual int CheckPauseKey() = 0;          // 1: the pause menu opens
    virtual int CheckReplaySaveKeys() = 0;    // nonzero: a replay key acted
    virtual bool ReplayPlayback() = 0;
    // Playback: the two recorded words of this frame; 1 at the end of the recording.
    virtual int PlayReplay(uint16_t& wDir, uint16_t& wButtons) = 0;
    // Live: whether frames are recorded, and the record of one frame.
    virtual bool Recording() = 0;
    virtual void RecordReplay(uint16_t wDir, uint16_t wButtons) = 0;
    virtual void Draw() = 0;
    // Every pass the frame runs, and the death codes ("Dead 1" ...), in order.
    virtual void Trace(const char* /*what*/) {}
};

enum ePlayFrameEnd : int32_t {
    PLAYFRAME_DRAWN = 0,        // the whole frame ran and drew
    PLAYFRAME_PAUSED = 1,       // the caller enters the pause state
    PLAYFRAME_NOT_DRAWN = 2,    // ended early without drawing
    PLAYFRAME_STAGE_OVER = 3,   // the caller begins the stage over and enters state 4
    PLAYFRAME_REPLAY_END = 4,   // the recording ended: the caller rebuilds the attempt
};

ePlayFrameEnd RunPlayFrame(cStageWorld& w, cPlayFrameHost& host);

// The stage timer: one second per 60 counted frames; 1 when it reaches 0.
int TickTime(cStageWorld& w, int nDelta);
// Frames to hundredths of a second, at most 599999.
void TickPlayTime(cStageWorld& w);
void UpdateActivation(cStageWorld& w);
// 0, 1 stage over, 2 hero death.
int ApplyFloorBlock(cStageWorld& w, cHero& hero);
int ApplyFloorBlockItem(cStageWorld& w, cHero& hero);

// The outcome of a character's death: 2 for the hero, else its death handling's (1
// the stage ends). bStageOver is set when the stage ends (directly or by the hero's
// death handling).
int OnCharaKilled(cStageWorld& w, cCharaBase& chara, bool& bStageOver);
int OnCharaKilled(cStageWorld& w, cCharaBase& chara);

// Releases the character's links, drops it from its group list and erases it.
std::list<cChara>::iterator RemoveChara(cStageWorld& w, std::list<cChara>::iterator it);

} // namespace tv

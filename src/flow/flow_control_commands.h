#pragma once
// Commands that steer flows and the stage rather than move a character: the flow
// operation (start, stop, pause, resume, delete, halt on this flow, the others or the
// flows of an id), the stage clear (next stage by area, number or path), the target
// setting, and the item set's flow change (append, replace or delete flows).
//
// The record-form executors take the executing character and the stored command; the
// stage world is the character's own (or the current one).
namespace tv {

class cCharaBase;
class cCommandState;
class cFlowCommand;

// Character command 16 (character commands only).
void CmdFlowOperation(cCharaBase& chara, cCommandState& state);
// Character command 17 / item command 2: always 1 (the stage ends).
int CmdStageClear(cCharaBase& chara, cFlowCommand& command);
// Character command 18 / item command 3: the game stops for p0 tenths of a second
// (an empty timed message stands while the nested frame loop runs).
int CmdGameWait(cCharaBase& chara, cFlowCommand& command);
// Character command 19 / item command 4: a message shown, reused in place or replaced
// by key; with p8 the game stops while it is shown (every stop sets its own wait) and
// the message goes afterwards by identity. bConsecutive: no opening and no minimum.
int CmdMessage(cCharaBase& chara, cFlowCommand& command, int bConsecutive);
// Character command 21 / item command 6.
int CmdSetTarget(cCharaBase& chara, cFlowCommand& command);
// Item command 1. While the hero's own flows run (the hero is the current character)
// a copy of the command is kept for the end of that pass, so the hero's flow list
// stays stable while it is walked; otherwise it applies at once. p1 is the flow id as
// a byte (0 every flow).
int CmdFlowChange(cCharaBase& chara, cFlowCommand& command);

} // namespace tv

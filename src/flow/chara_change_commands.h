#pragma once
// Commands that change what a character is or has, in record form: taking an item of
// a palette, the graphic and the animation set,
// attached animations and the character and screen effects. Their results are not used (the item
// take stores its run's result in the world's end request itself).
#include <cstdint>

namespace tv {

class cCharaBase;
class cFlowCommand;

// Item takes nest (an item's list may take items itself); beyond this depth the take
// is dropped (one report-log line per world).
inline constexpr int kMaxItemTakeDepth = 32;
// Takes of one world in one play frame. The depth alone does not bound the work: an
// item that takes itself twice would run 2^32 times under it. Past the budget the
// takes of that frame are dropped (one report-log line per world); a counted chain
// that takes itself once per level stays far below it.
inline constexpr int64_t kItemTakesPerFrame = 4096;

// Character command 25 / item command 10: the command list of item p1 of the common
// (p0 0) or stage (p0 1) palette runs on the hero, as stored: its loop commands are
// not expanded and do nothing. It runs on a copy, so an arrange during the run never
// changes the palette and a retry or a replay starts from the same commands.
int CmdGetItem(cCharaBase& chara, cFlowCommand& command);
// Character command 26 / item command 11: graphic kind p0 (8 bits), number p1 and the
// third value p2 (16 bits) on the character and its working definition.
int CmdChangeGraphic(cCharaBase& chara, cFlowCommand& command);
// Character command 27 / item command 12: animation set p0 (16 bits).
int CmdChangeAnimeSet(cCharaBase& chara, cFlowCommand& command);

// Character command 28 / item command 13: animation p0 of the play animation list
// attached at the front of the character's list, keyed by the current flow's serial
// (-1 outside a flow), started forced.
int CmdPlayAnime(cCharaBase& chara, cFlowCommand& command);
// Character command 29 / item command 14: effect p0 (0 clears every effect) at a place
// of kind p1 (screen centre, the character's or the hero's centre, screen cell, stage
// cell, then the dot offsets p4, p5), size p6 percent; with p7 the game stops while
// it plays (a wait of the sum of its frame times).
int CmdPlayEffect(cCharaBase& chara, cFlowCommand& command);
// Character command 30 / item command 15: character effect p0 (16 bits), mode p1, loop p2.
int CmdCharaEffect(cCharaBase& chara, cFlowCommand& command);
// Character command 31 / item command 16: screen effect p0 (16 bits), mode p1, loop p2;
// with none running afterwards the render device's virtual back buffer is switched off.
int CmdScreenEffect(cCharaBase& chara, cFlowCommand& command);

} // namespace tv

#pragma once
// The warp: the character jumps to a new place at once (no motion, no speeds), by
// direction and distance from itself or from one of its targets, or to coordinates
// relative to itself, on the stage or on the screen. A place outside the stage proper
// or occupied by a block or a solid character is refused and the character stays.
namespace tv {

class cCharaBase;
class cFlowCommand;

// Character command 20 / item command 5; acts on every step of the command. The
// movement part's mode: 0 direction and distance, 1-4 direction and distance from the
// centre of target 1-4, 5 coordinates (coordinate mode 0 relative, 1 stage, 2 screen,
// where the character also stays drawn at the screen spot it reached). Distances are
// half blocks. Always 0.
int CmdWarp(cCharaBase& chara, cFlowCommand& command);

} // namespace tv

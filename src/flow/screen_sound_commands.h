#pragma once
// The screen, sound, code and arrange commands in record form (the executing
// character and the stored command), shared by the character and the item command
// tables: screen colour, background layer change, sound, music, code and arrange.
// Their results are not used.
namespace tv {

class cCharaBase;
class cFlowCommand;

// Character command 32 / item command 17: a picture of Picture.dat shown with its own
// surface, kept in step with the play screen's picture surface and descriptor lists.
// Picture 0 erases the keyed picture of the command's key, or every picture when the
// command is not keyed; a keyed picture shown again replaces the one of that key in
// its place (its surface kept when the file is the same). A picture that stops the
// game waits in the nested loop and goes again afterwards. A file that cannot be
// loaded shows the error box and asks for the close, with nothing added.
int CmdShowPicture(cCharaBase& chara, cFlowCommand& command);

// Character command 33 / item command 18: the colour overlay from the 8 parameters.
int CmdScreenColor(cCharaBase& chara, cFlowCommand& command);
// Character command 34 / item command 19: layer p0 (1-based) shown, hidden or toggled.
int CmdChangeBackground(cCharaBase& chara, cFlowCommand& command);
// Character command 35 / item command 20: silent for an off-screen character when the
// command's on-screen byte is set.
int CmdPlaySound(cCharaBase& chara, cFlowCommand& command);
// Character command 36 / item command 21: the stage music p0 with loop flag p1.
int CmdPlayBgm(cCharaBase& chara, cFlowCommand& command);
// Character command 37 / item command 22: the command's text as code.
int CmdRunCode(cCharaBase& chara, cFlowCommand& command);
// Character command 38 / item command 23: the five parameters queued on the current
// flow (character commands) or on the first hero's item queue (item commands).
int CmdArrange(cCharaBase& chara, cFlowCommand& command);

} // namespace tv

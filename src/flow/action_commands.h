#pragma once
// The action commands of the character command set (types 11-15): fire shots, swing a
// sword, summon blocks, characters or items. Each acts only on the first step of each
// start of the command (the rest of its time is a wait), after playing the command's
// sound unless that is restricted to characters on screen and this one is not.
// Commands stored without a shot part play their sound and do nothing more.

namespace tv {

class cCharaBase;
class cCommandState;

void CmdShot(cCharaBase& chara, cCommandState& state);
void CmdSword(cCharaBase& chara, cCommandState& state);
void CmdSummonBlock(cCharaBase& chara, cCommandState& state);
void CmdSummonChara(cCharaBase& chara, cCommandState& state);
void CmdSummonItem(cCharaBase& chara, cCommandState& state);

} // namespace tv

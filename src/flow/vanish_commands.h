#pragma once
// The vanish command: characters of a group, shots of a group, or a character's
// summoned children (recursively) and the shots it or they own leave the play world.
namespace tv {

class cCharaBase;
class cFlowCommand;

// Summoned children are followed this deep at most, so a cycle of parent links ends.
inline constexpr int kMaxVanishDepth = 1000;

// Character command 24 / item command 9. p0 what: 0 characters of group p1, 1 shots of
// group p1 (both only on screen unless p2 is 1), 2 children and below, 3 own shots,
// 4 own shots then children and below with their shots, 5 children and below with
// their shots. Characters are only flagged (the play step removes them after the step;
// the hero loses its HP instead); shots are erased, or only marked while the attack
// pass walks the shot lists.
int CmdVanish(cCharaBase& chara, cFlowCommand& command);
// Grandchildren first, then each child; with bShots each child's own shots go too.
void VanishChildren(cCharaBase& chara, int depth, bool bShots);
// The shots the character fired (links of the parent slot) that have appeared.
void RemoveOwnedShots(cCharaBase& chara);

} // namespace tv

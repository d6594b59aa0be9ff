#pragma once
// The status commands and the status condition on the live stage: "ステータスの操作"
// changes a character status, a system status or a variable by an operator and a
// value; "ステータスの操作2" switches character flags and the stage's auto-scroll;
// the condition "ステータス条件" compares a status or variable with a value. They share
// the value sources (constant, random, a status of a subject, a variable) and the
// subjects (self, target slots 1-4, the system).
//
// The executors take the executing character and the stored command (the record form
// shared by the character and the item command tables); their result is not used.
// The stage world is the character's own (or the current one).
namespace tv {

class cCharaBase;
class cCond;
class cFlowCommand;
class cStageWorld;

// Character command 22 / item command 7 (18 int parameters).
int CmdStatusOperation(cCharaBase& chara, cFlowCommand& command);
// Character command 23 / item command 8 (5 int parameters).
int CmdStatusOperation2(cCharaBase& chara, cFlowCommand& command);

// Condition kind 4 (the status entry of the condition kind table), tested with chara
// (null for conditions tested without one: then "self" subjects make the condition
// false). The stored condition is only read: the value computed for the right side is
// compared directly.
bool CheckStatusCond(cStageWorld& world, const cCond& cond, cCharaBase* chara);

} // namespace tv

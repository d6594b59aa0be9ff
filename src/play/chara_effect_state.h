#pragma once
// The timing state of a character's running display effect (the start, step and
// restart rules live with the other display-effect states).
#include "records/effect_states.h"

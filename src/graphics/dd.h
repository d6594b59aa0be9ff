#pragma once
// The whole drawing interface: the core (devices, surfaces, DDInit) with blits and
// batches, lost-device recovery, drawing helpers and transitions, tinted, translucent
// and rotated blits. Each part includes only the core.
#include "graphics/dd_core.h"

#include "graphics/dd_blt.h"
#include "graphics/dd_helpers.h"
#include "graphics/dd_restore.h"
#include "graphics/dd_rotate.h"
#include "graphics/dd_tint.h"

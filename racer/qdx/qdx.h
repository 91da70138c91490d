// The QDX core library: start-up, disc files, compression, memory streams, PAC packs, random
// numbers, the sine table and the scratchpad.
#pragma once

#include "racer/qdx/qdx_comp.h"
#include "racer/qdx/qdx_core.h"
#include "racer/qdx/qdx_file.h"
#include "racer/qdx/qdx_math.h"
#include "racer/qdx/qdx_mem.h"
#include "racer/qdx/qdx_pac.h"
#include "racer/qdx/qdx_rand.h"
#include "racer/qdx/qdx_spr.h"
#include "racer/qdx/qdx_status.h"

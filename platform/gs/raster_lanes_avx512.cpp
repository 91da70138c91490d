// The lane spans for CPUs with AVX-512 (F, VL, BW, DQ; this file alone is built for it;
// raster_lanes.cpp chooses these spans only on such a CPU).
#define GS_LANES_NS avx512
#include "platform/gs/raster_lanes_body.h"

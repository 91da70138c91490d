// The lane spans for the baseline CPU (SSE4.1: four lanes).
#define GS_LANES_NS baseline
#include "platform/gs/raster_lanes_body.h"

// Status codes that QDX and RHM calls return. 0 is success; every other value names what went
// wrong. Routines that return a buffer or a record give null instead and keep the code for the
// routines below them (the LZSS decoder, for instance, returns QDX_ERR_LOAD for a short stream).
#pragma once

#include <cstdint>

enum QdxStatus : int32_t {
  QDX_OK = 0,
  QDX_ERR_LOAD = 1,          // load or platform failure (damaged or truncated data included)
  QDX_ERR_NOT_FOUND = 2,
  QDX_ERR_LIST_FULL = 4,     // list full or bad kind
  QDX_ERR_NO_MEMORY = 5,
  QDX_ERR_NO_GS_MEMORY = 6,  // no GS memory for a surface
  QDX_ERR_PACKET_FULL = 7,
  QDX_ERR_BAD_ARG = 8,
  QDX_ERR_NOT_TIM2 = 9,
  QDX_ERR_OBJECT_BUILD = 10,
  QDX_ERR_DMA = 11,          // DMA append failed
  QDX_ERR_ALREADY_INIT = 12,
  QDX_ERR_BAD_PRIM = 13,
};

// RHM's VU1 microprograms: the 22 program packets (DMA chain fragments that load a program into
// VU1 micro memory at address 0 and return), the program table, the selection call that uploads
// a program through the frame chain unless it is loaded already, and the VU1 data-memory map
// shared by the lights, the drawable objects and the programs.
//
// The programs run as native routines registered with the VU1 under their images
// (rhm_vu1_prog.cpp).
#pragma once

#include <cstdint>

constexpr int32_t kRhmVu1Programs = 22;

// VU1 data-memory map, in quadwords.
enum RhmVu1Addr : uint32_t {
  kRhmVu1LocalWorld = 0,    // 0-3
  kRhmVu1Normal = 4,        // 4-7
  kRhmVu1RegTemplate = 8,   // GIF tag for register writes
  kRhmVu1VtxTemplate = 9,   // GIF tag for vertices
  kRhmVu1InputSize = 10,    // x: input area of a buffer half
  kRhmVu1ElementSize = 11,  // x: element quadwords of kinds 5 and 6 (0 for kinds 0 and 4)
  kRhmVu1WorldScreen = 16,  // 16-19
  kRhmVu1WorldView = 20,    // 20-23
  kRhmVu1Materials = 24,    // 24-27
  kRhmVu1Eye = 28,
  kRhmVu1Depth = 29,        // 1 / range, range start, PRIM flags
  kRhmVu1Clip = 30,         // clip x, clip y, depth middle, depth half-range
  kRhmVu1Param = 31,
  kRhmVu1Lights = 32,       // 32-43
  kRhmVu1LightColours = 40,
  kRhmVu1Ambient = 43,
  kRhmVu1ViewScreen = 44,   // 44-47; kind 4: the palette 44-139
  kRhmVu1Palette = 44,
};

// Instructions of each program.
extern const uint16_t kRhmVu1Instructions[kRhmVu1Programs];

// The program table: emulated addresses of the 22 program packets, made (and the programs
// registered with VU1) by RhmVu1_Setup, which every call here runs first. Nothing is kept
// across a reset of main memory: the packets are then made again.
extern uint32_t RhmVu1Program[kRhmVu1Programs];
void RhmVu1_Setup();
// The packet's quadword count after its tag (QWC), from the instruction count.
uint32_t RhmVu1_PacketQwc(uint32_t instructions);
// The bytes that program `p` places in micro memory (its image).
const uint8_t* RhmVu1_Image(int32_t p);

// Appends a call of the program's packet unless it is the current program. 0; 11 when the
// append fails (the current program is kept); 8 for a number outside 0..21.
int32_t RhmVu1_SelectProgram(int8_t program);

// What the native programs do with one MSCAL/MSCNT (rhm_vu1_prog.cpp).
void RhmVu1_Run(int32_t program, void* vu1, uint32_t entry);

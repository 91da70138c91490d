// VU1 programs of the render library: the program table, the uploads (program through the
// ring, data straight on the VIF1 channel) and the constants block. The programs' code is held
// in the program image as data; the native routine that stands for program 0 (and for the
// unused programs 1-4, which share its slot layout) is nlVu1Program.
#pragma once

#include <cstdint>

namespace vu {
class Vu;
}

// A program descriptor: source address in main memory, VU1 micro-memory address, size.
struct TavVu1ProgDesc {
  uint32_t source;
  uint32_t vuAddress;
  uint32_t size;
};

constexpr int kTavVu1Programs = 6;  // entry 5 repeats entry 0
constexpr uint32_t kTavVu1ProgramSizes[5] = {15824, 15840, 15872, 15872, 16384};
constexpr uint32_t kTavVu1UploadPiece = 2048;

// The program table: six pointers to descriptors.
struct TavVu1Prog {
  TavVu1ProgDesc* entry[kTavVu1Programs];
};
extern TavVu1Prog g_tavVu1Prog;

// Places the program images and the constants in the static region (once per memory
// lifetime), fills the program table and registers the native routine with VU1.
void nlVu1Setup();
// The emulated address of the 16 quadwords of constants uploaded to VU1 quadword 0x3f0.
uint32_t nlVu1ConstAddr();

// Uploads program n through the ring (started and stopped around it when it is off).
int nlVu1LoadProgram(int n);
// Uploads `quadwords` quadwords from `source` to VU1 data byte address vuAddress on the VIF1
// channel (REFE tag carrying NOP and UNPACK V4-32).
int nlVu1LoadData(uint32_t vuAddress, uint32_t source, uint32_t quadwords);

// The microprogram (see nlformat.h for its memory map and the records it reads).
void nlVu1Program(vu::Vu& vu1, uint32_t entry);

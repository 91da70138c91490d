// The synthesizer's sound banks as this machine keeps them, and the voices that play their
// samples.
//
// A bank is a header file (".hd", kept in I/O memory) and a body file (".bd", copied into sound
// memory). The header (little-endian):
//   0   8 bytes "IECSsreV"
//   8   u32 format version, 1
//   12  u32 program count N
//   16  N program records of 16 bytes: u32 body offset, u32 size in bytes (ADPCM blocks),
//       u16 pitch at the base note (0x1000 = 48 kHz), u8 base note, u8 flags (bit 0: the sample
//       loops, so it sounds until stopped), u32 0.
// The body holds the programs' ADPCM samples; their block flags are the samples' own (a looping
// sample carries loop start and repeat flags, a one-shot sample an end flag on its last block).
// A sequence file (".sq") begins with the same eight bytes; the sequence player does not read
// further.
#pragma once

#include <cstdint>
#include <vector>

namespace sound {

constexpr char kBankMagic[8] = {'I', 'E', 'C', 'S', 's', 'r', 'e', 'V'};
constexpr uint32_t kBankHeaderBytes = 16;
constexpr uint32_t kProgramBytes = 16;

struct BankProgram {
  uint32_t offset = 0;
  uint32_t size = 0;
  uint16_t pitch = 0x1000;
  uint8_t base_note = 60;
  uint8_t flags = 0;  // bit 0: loops
};

// Writers for fixtures and sample discs: the header of a bank whose programs are the given
// samples laid end to end in the body (offsets filled in), and the body.
struct BankFiles {
  std::vector<uint8_t> header, body;
};
BankFiles MakeBank(const std::vector<std::vector<uint8_t>>& samples, const std::vector<BankProgram>& programs);
// A sequence file of `size` bytes (at least 8) that the loaders accept.
std::vector<uint8_t> MakeSequence(uint32_t size);

// Reads program `program` of the header at `header_iop` in I/O memory: false when the header is
// not a bank, or the program is missing or lies outside `body_size` (0: unchecked).
bool ReadProgram(uint32_t header_iop, int program, BankProgram* out, uint32_t body_size = 0);

// Plays a program of a bank on a voice of core 0 (one not in `reserved`, the oldest when all are
// taken): pitch moved by (note - base note) semitones, volume velocity / 127 x volume / 255
// (volume 0-255), pan 0 left .. 64 centre .. 127 right. Returns the voice, or -1 when the
// program cannot be played (then nothing sounds).
int PlayProgram(uint32_t header_iop, uint32_t body_spu, int program, int note, int velocity, int pan, int volume,
                uint32_t reserved = 0);
// Keys the voice off.
void ReleaseVoice(int voice);
// True while the voice that PlayProgram gave still plays (and was not taken by another since).
bool VoiceSounding(int voice, uint64_t serial);
uint64_t VoiceSerial(int voice);

}  // namespace sound

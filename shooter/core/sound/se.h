// The sound-effect bank and the effects: the bank "TQ_SE" is loaded once at boot (header and
// sequence into I/O memory, the sample body into sound memory in 48 KB chunks), registered with
// the kit's synthesizer and sequencer, and effects are played by number through it.
#pragma once

#include <cstdint>

struct SeBankRecord {
  uint32_t sequence_address;  // I/O address of "TQ_SE.SQ"
  uint32_t header_address;    // I/O address of "TQ_SE.HD"
  uint32_t body_address;      // sound-memory address of "TQ_SE.BD"
  uint32_t sequence_size;
  uint32_t header_size;
  uint32_t body_size;
  int32_t synth_handle;       // -1 before loading
  int32_t sequence_handle;
  int32_t synth_port;
  int32_t bank_handle;        // what PlaySe plays through
};
extern SeBankRecord SeBank;

constexpr uint32_t kSeChunk = 0xc000;  // largest chunk on its way to the I/O processor

// Plays sound effect `number` (0-36 are used); the second word has no effect.
void PlaySe(int number, int second);
// The shot system's name for the same operation.
void ShotPlaySe(int number, int second);
// The kit's defaults (131, 130 and 132): 0.
int SoundKitDefaults();
// Loads and registers the bank: 0; -1 when the header cannot be loaded, -2 when the body or the
// sequence cannot (what was taken is freed again).
int LoadSeBank();

// A whole disc file into a new I/O heap block: 0; -1 open, -2 empty, -3 no memory, -4 the load
// failed.
int LoadToIopHeap(const char* path, uint32_t* address, uint32_t* size);
// A whole disc file into new sound memory through `buffer` (main memory, at least a chunk),
// chunks of min(limit, 0xc000) bytes: 0; -1 open, -2 empty, -3 no memory (I/O heap or sound
// memory), -4 a chunk could not be moved, -5 a read failed.
int LoadToSoundMemory(const char* path, uint8_t* buffer, uint32_t limit, uint32_t* address, uint32_t* size);

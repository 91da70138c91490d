// The compression container every PAC pack is stored in, and its LZSS decoder.
//
// Container, little-endian: u32 kind (1 LZSS, 0 stored), u32 unpacked size, then the packed data
// to the end of the file. LZSS: a 4096-byte ring, zero at the start, written from 4078; flag
// bytes read from the least significant bit, 1 a literal byte, 0 a two-byte match of an absolute
// ring position (12 bits) and a length of 3 to 18.
//
// The decoder is bounded by both lengths: it never reads past the end of its input nor writes
// past the unpacked size, and a stream that ends early is a load failure. A damaged or
// truncated container, or one of an unknown kind, unpacks to null.
#pragma once

#include <cstdint>

constexpr uint32_t kQdxCompStored = 0;
constexpr uint32_t kQdxCompLzss = 1;
constexpr uint32_t kQdxCompHeader = 8;
constexpr uint32_t kQdxLzssWorkSize = 54316;
constexpr uint32_t kQdxLzssRing = 4096;
constexpr uint32_t kQdxLzssMaxMatch = 18;

struct QdxCompFile {
  uint32_t kind;
  uint32_t size;  // unpacked bytes
};

// Loads a container file whole (QdxFile_Load) and unpacks it. Null when the file is refused or
// its container is damaged; `size_out` (may be null) receives the unpacked size, 0 then.
uint8_t* QdxComp_LoadFile(const char* path, uint32_t* size_out);
// Unpacks a container of `input_size` bytes into a new zero-filled 64-byte-aligned buffer of the
// unpacked size. Takes `input` (from ee::Malloc) and frees it whatever happens. `size_out` (may
// be null) receives the unpacked size, or 0 when the result is null.
uint8_t* QdxComp_Unpack(uint8_t* input, uint32_t* size_out, uint32_t input_size);
// Decodes `size` bytes from the LZSS stream at `source` (`source_size` bytes available) into
// *output, or into a new ee::Malloc block stored through `output` when `allocate` is non-zero.
// `work` is a zeroed area of kQdxLzssWorkSize bytes; the ring is 4113 bytes of it from offset 4.
// Returns QDX_OK after exactly `size` bytes; QDX_ERR_LOAD when size is 0 (nothing allocated or
// written), when the stream ends before `size` bytes or when there is nowhere to write.
int32_t QdxLzss_Decode(uint8_t* work, const uint8_t* source, uint32_t source_size, uint8_t** output,
                       uint32_t size, int32_t allocate);

// The data contract between the render library's CPU side, its VU1 microprogram and the object
// writer in tools/: where things land in VU1 data memory, and the layout of the material and
// primitive-block records inside a TavObject. Offsets are in bytes from the record's start
// unless they say quadwords.
//
// ---- VU1 data memory (1024 quadwords) -----------------------------------------------------
//   0x000-0x07f  landing area of blocks unpacked before the double buffers are set (TOPS 0)
//   0x080-0x13f  input buffer A   } VIF1 BASE 0x80, OFFSET 0xc0: TOPS alternates between them,
//   0x140-0x1ff  input buffer B   } one is filled while the program works on the other
//   0x200-0x2bf  GIF packet buffer 0 } the program builds packets here and kicks them on
//   0x2c0-0x37f  GIF packet buffer 1 } PATH1, alternating
//   0x380-0x3ef  the program's own state (object header, lights, fog, projection, material)
//   0x3f0-0x3ff  constants uploaded at start-up (kTavVu1Consts)
// The last quadword of the areas ending at 0xff, 0x13f, 0x1bf, 0x1ff, 0x2bf and 0x37f holds
// 0xa5a5a5a5 in all four words after start-up: an overrun marker.
//
// ---- Entry slots (MSCAL addresses) --------------------------------------------------------
//   0 object start (bounding sphere), 2 material, 4 primitive block, 6 light block,
//   8 object header, 10 fog block (MSCALF), 12 projection block, 14 unused.
//
// ---- Object VIF stream head (48 bytes at 0x30 + 16 N of the object) ------------------------
//   STROW (1.0, 1.0, 1.0, 1.0); UNPACK V4-32 of 1 quadword to 0 (TOPS-relative): the bounding
//   sphere (centre x, y, z, radius); MSCAL 0; one NOP.
//
// ---- Material record (TavMaterial): 0xe0 bytes, then its primitive blocks ----------------
//   0x00 u32  VIF UNPACK V4-32 of 13 quadwords to 0 (TOPS-relative): bytes 0x04-0xd3 follow
//             and land in VU1 memory as one contiguous copy (byte o of the record at byte
//             o - 4 of the input buffer)
//   0x04 u32  material flags: bit 1 embedded texture upload, bit 2 mip-mapped
//   0x08 u32  reserved (0)
//   0x0c i32  texture-function index (negative: none; -2: embedded upload with a palette)
//   0x10 i32  texture index (row of the caller's texture table); negative: untextured
//   0x14-0x5f reserved for the converter (0)
//   0x60 u64  TEX0 (preparation fills TBP0, TBW, PSM, TW, TH and the palette fields; TCC and
//             TFX come from the file)
//   0x68 u64  TEX1 (MXL receives the mip level count)
//   0x70 u32  ALPHA register bits 0-31: 42 opaque, 68 blended
//   0x74 u32  0
//   0x78 u32  reserved (0)
//   0x7c u32  fixed alpha FIX (ALPHA bits 32-39)
//   0x80 u64  CLAMP
//   0x88 u64  MIPTBP1 (levels 1-3)
//   0x90 u64  MIPTBP2 (levels 4-6)
//   0x98-0xc3 reserved (0)
//   0xc4 u32  material colour, r g b a bytes (0x80 is 1.0); multiplies every vertex colour
//   0xc8-0xcf reserved (0)
//   0xd0 u32  index of the material's first tag entry (written by preparation)
//   0xd4 u32  VIF MSCAL 2
//   0xd8 u32  byte size of the primitive blocks that follow (a VIF NOP by value: below 2^24)
//   0xdc u32  VIF NOP
//   The program sends TEX0_1, TEX1_1, CLAMP_1 (textured materials), MIPTBP1_1 and MIPTBP2_1
//   (mip-mapped ones) and ALPHA_1 to the GS as one A+D packet.
//
// ---- Primitive block (TavPrimBlock) --------------------------------------------------------
// Words (32-bit) from the block's start; n is the vertex count (1..kTavMaxBlockVertices),
// V the words per vertex: 7, or 9 when flag bit 7 is set (float normals).
//   w0  VIF UNPACK S-32 of 4 to 0 (TOPS-relative): w1-w4 broadcast to quadwords 0-3
//   w1  n
//   w2  flags: bit 0 unlit (vertex colours used as they are), bit 7 float normals
//   w3  GIF tag bits 32-63 for the block's packet: PRE (bit 14) and PRIM (bits 15-25; bit 21
//       is the blend-enable bit); the program sets FLG and NREG itself
//   w4  the same primitive word again (the alpha patch sets bit 21 in both)
//   w5  VIF STCYCL CL 5, WL 1
//   w6  VIF STMASK, w7 the mask 0x40 (w of masked unpacks from the row register)
//   w8  VIF NOP
//   w9  VIF UNPACK V3-32 of n to 4 (TOPS, masked): positions, 3n words; w = 1.0 from the row
//       then VIF UNPACK V4-8 signed of n to 5 (TOPS, masked): normals, n words (x, y, z,
//            0; 127 is 1.0) -- or with flag bit 7: VIF UNPACK V3-32 of n to 5: 3n words
//       then VIF UNPACK V4-8 unsigned of n to 6 (TOPS): colours, n words (r, g, b, a)
//       then VIF UNPACK V2-32 of n to 7 (TOPS): texture coordinates u, v, 2n words
//   So the header's 13 words are w0-w9 and the three codes inside, and the word L comes at
//   word 13 + V n:
//   L   a VIF NOP whose low bits give extra trailer bytes (L & ~3; the writer puts 0)
//   then VIF STCYCL CL 4, WL 4; VIF MSCAL 4; VIF NOPs up to the next block, which starts at
//   ((address of L) + (L & ~3) + 28) rounded down to 16 bytes.
// In VU1 memory each vertex takes 5 quadwords from quadword 4: position, normal, colour,
// texture coordinates, and one the program writes (x, y in 12.4, z, clip flag).
#pragma once

#include <cstdint>

// VU1 data memory map (quadwords).
constexpr uint32_t kTavVu1BufA = 0x80;
constexpr uint32_t kTavVu1BufB = 0x140;
constexpr uint32_t kTavVu1BufQw = 0xc0;
constexpr uint32_t kTavVu1Out0 = 0x200;
constexpr uint32_t kTavVu1Out1 = 0x2c0;
constexpr uint32_t kTavVu1OutQw = 0xbf;  // usable quadwords (the last one is the marker)
constexpr uint32_t kTavVu1State = 0x380;
constexpr uint32_t kTavVu1Header = 0x380;   // 11 quadwords: object header
constexpr uint32_t kTavVu1Sphere = 0x38b;   // bounding sphere of the current object
constexpr uint32_t kTavVu1Material = 0x38c; // colour and flags of the current material
constexpr uint32_t kTavVu1OutSel = 0x38d;   // word 0: which packet buffer is next
constexpr uint32_t kTavVu1Light = 0x390;    // 22 quadwords: light block
constexpr uint32_t kTavVu1Fog = 0x3a6;      // 4 quadwords: fog block
constexpr uint32_t kTavVu1Proj = 0x3aa;     // 11 quadwords: projection block
constexpr uint32_t kTavVu1Consts = 0x3f0;   // 16 quadwords of constants
constexpr uint32_t kTavVu1Markers[6] = {0xff, 0x13f, 0x1bf, 0x1ff, 0x2bf, 0x37f};
constexpr uint32_t kTavVu1Marker = 0xa5a5a5a5;

// Entry slots.
enum TavVu1Slot : uint32_t {
  kTavSlotObject = 0, kTavSlotMaterial = 2, kTavSlotBlock = 4, kTavSlotLight = 6,
  kTavSlotHeader = 8, kTavSlotFog = 10, kTavSlotProjection = 12, kTavSlotSpare = 14,
};

// Vertices of one block: 5 quadwords each from quadword 4 of a 192-quadword buffer.
constexpr uint32_t kTavMaxBlockVertices = (kTavVu1BufQw - 4) / 5;

// Material record offsets.
constexpr uint32_t kTavMatSize = 0xe0;
constexpr uint32_t kTavMatFlags = 0x04;
constexpr uint32_t kTavMatTexFunc = 0x0c;
constexpr uint32_t kTavMatTexIndex = 0x10;
constexpr uint32_t kTavMatTex0 = 0x60;
constexpr uint32_t kTavMatTex1 = 0x68;
constexpr uint32_t kTavMatAlpha = 0x70;
constexpr uint32_t kTavMatFix = 0x7c;
constexpr uint32_t kTavMatClamp = 0x80;
constexpr uint32_t kTavMatMiptbp1 = 0x88;
constexpr uint32_t kTavMatMiptbp2 = 0x90;
constexpr uint32_t kTavMatColour = 0xc4;
constexpr uint32_t kTavMatFirstTag = 0xd0;
constexpr uint32_t kTavMatBlockBytes = 0xd8;
constexpr uint32_t kTavMatUnpackQw = 13;  // bytes 0x04-0xd3
constexpr uint32_t kTavMatFlagUpload = 1u << 1;
constexpr uint32_t kTavMatFlagMip = 1u << 2;

// Primitive block.
constexpr uint32_t kTavBlockHeaderWords = 13;
constexpr uint32_t kTavBlockFlagUnlit = 1u << 0;
constexpr uint32_t kTavBlockFlagFloatNormals = 1u << 7;
constexpr uint32_t kTavBlockBlendBit = 1u << 21;
constexpr uint32_t kTavBlockMask = 0x40;

// The texture loader manager: TIM2 textures loaded by file name from a base directory and
// shared. A name already loaded hands out the same texture with one more reference; the texture
// is destroyed (with its palette) when its last reference is released.
//
// Textures are recorded in banks of entries {key, texture, references}; the key is the part of a
// name after its last '/', ':' or '\' (at most 255 characters) and is compared without regard to
// the case of ASCII letters. Only bank 0 is ever used. A new entry goes at the end; a removed
// entry's slot takes the bank's last entry. A full bank grows by one entry.
//
// Bounds: the base directory holds at most 1023 characters (with the backslash that SetDir
// adds) and a load path (directory and name) at most 267; longer ones are refused with 8.
#pragma once

#include <cstdint>

#include "racer/qdx/rhm/rhm_tex.h"

constexpr int32_t kRhmTexBanks = 4;
constexpr int32_t kRhmTexBankEntries = 300;
constexpr int32_t kRhmTexKeyMax = 255;
constexpr int32_t kRhmTexDirBuffer = 1024;
constexpr int32_t kRhmTexPathMax = 267;

struct RhmTexEntry {
  char* name;           // heap copy of the key
  RhmTexture* texture;
  int32_t refs;
};

struct RhmTexBank {
  RhmTexEntry* entries;
  int32_t count;
  int32_t capacity;
};

struct RhmTexManager {
  RhmTexBank banks[kRhmTexBanks];
  int32_t current;
  char dir[kRhmTexDirBuffer];
};

extern RhmTexManager RhmTexMgr;

// Bank 0 current, four banks of 300 zeroed entries, an empty directory. 5 when an entry array
// cannot be allocated (the banks allocated before stay).
int32_t RhmTexMgr_Init();
// Sets the base directory, adding a backslash when the path does not end with one. 0; 8 for a
// null path or one that does not fit (the directory is unchanged).
int32_t RhmTexMgr_SetDir(const char* path);
const char* RhmTexMgr_GetDir();
// The texture recorded under the name's key, with one more reference. 0; 2 when none.
int32_t RhmTexMgr_Find(const char* name, RhmTexture** out);
// Records the texture under the name's key with one reference (no check for a key already
// there). 0; 5 out of memory; 8 for a missing texture or a key longer than 255 characters.
int32_t RhmTexMgr_Add(const char* name, RhmTexture* texture);
// Drops one reference; the last one releases the palette and the texture and removes the entry.
// A texture that was never recorded is released at once. 0; 8 for null.
int32_t RhmTexMgr_Release(RhmTexture* texture);
int32_t RhmTex_Free(RhmTexture* texture);
// Loads picture `picture` of the TIM2 file `name` (from the base directory) or shares the
// texture already loaded under its key. 0; 8 for a null handle pointer or name or a path too
// long; 1 when the file cannot be loaded; else the error of RhmTex_CreateFromTim2.
int32_t RhmTex_Load(RhmTexture** out, const char* name, int32_t picture, uint32_t flags);

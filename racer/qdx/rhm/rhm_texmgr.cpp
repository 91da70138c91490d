/*
 * Shares loaded textures by counting references in the current bank. RhmTex_Load looks the name up
 * first and, on a miss, reads the file, builds the texture from it and records it with one
 * reference. RhmTexMgr_Find adds a reference for every hit, so each successful load or find needs
 * one RhmTexMgr_Release. The last release destroys the texture and closes the gap in the bank, so
 * entry positions are not stable.
 */
#include "racer/qdx/rhm/rhm_texmgr.h"

#include <cstring>

#include "platform/core/memory.h"
#include "racer/qdx/qdx_file.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_tim2.h"

RhmTexManager RhmTexMgr = {};

namespace {

RhmTexBank& Bank() { return RhmTexMgr.banks[RhmTexMgr.current]; }

// The name's key into `key` (kRhmTexPathMax + 1 bytes); false when the name is too long to
// hold one.
bool KeyOf(const char* name, char* key) {
  // The whole name is bounded before the directory is stripped, so the key cannot overrun its
  // buffer. A bare name of 260 characters passes this test but fails the key limit of 255 below.
  if (!name || std::strlen(name) > size_t(kRhmTexPathMax)) return false;
  QdxPath_StripDir(key, name);
  return std::strlen(key) <= size_t(kRhmTexKeyMax);
}

// Folds only a to z, and stops when both strings end together: "Car" matches "CAR", while "CAR"
// and "CARS" differ where the zero meets the S.
bool SameKey(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = *a, cb = *b;
    if (ca >= 'a' && ca <= 'z') ca = char(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = char(cb - 'a' + 'A');
    if (ca != cb) return false;
    if (ca == '\0') return true;
  }
}

// RhmTex_Release leaves the palette to its creator, so it is released here first. A texture handed
// to the manager must therefore not share its palette with another.
void Destroy(RhmTexture* texture) {
  if (texture->palette) {
    RhmSurf_Release(texture->palette);
    texture->palette = nullptr;
  }
  RhmTex_Release(texture);
}

}  // namespace

int32_t RhmTexMgr_Init() {
  RhmTexMgr.current = 0;
  RhmTexMgr.dir[0] = '\0';
  for (RhmTexBank& bank : RhmTexMgr.banks) {
    auto* entries =
        static_cast<RhmTexEntry*>(ee::Calloc(kRhmTexBankEntries, sizeof(RhmTexEntry)));
    if (!entries) return QDX_ERR_NO_MEMORY;
    bank = RhmTexBank{entries, 0, kRhmTexBankEntries};
  }
  return QDX_OK;
}

int32_t RhmTexMgr_SetDir(const char* path) {
  if (!path) return QDX_ERR_BAD_ARG;
  const size_t len = std::strlen(path);
  // An empty path gets no backslash and leaves the directory empty. For "tex" the size tested next
  // is 3 + 1 + 1 = 5 bytes, counting the backslash and the zero.
  const bool slash = len > 0 && path[len - 1] != '\\';
  if (len + (slash ? 1 : 0) + 1 > size_t(kRhmTexDirBuffer)) return QDX_ERR_BAD_ARG;
  std::memcpy(RhmTexMgr.dir, path, len);
  if (slash) RhmTexMgr.dir[len] = '\\';
  RhmTexMgr.dir[len + (slash ? 1 : 0)] = '\0';
  return QDX_OK;
}

const char* RhmTexMgr_GetDir() { return RhmTexMgr.dir; }

int32_t RhmTexMgr_Find(const char* name, RhmTexture** out) {
  char key[kRhmTexPathMax + 1];
  if (!out || !KeyOf(name, key)) return QDX_ERR_NOT_FOUND;
  RhmTexBank& bank = Bank();
  for (int32_t i = 0; i < bank.count; ++i) {
    RhmTexEntry& e = bank.entries[i];
    // Keys carry no directory, so names that differ only in their directory part find the same
    // texture.
    if (e.name && SameKey(e.name, key)) {
      e.refs += 1;
      *out = e.texture;
      return QDX_OK;
    }
  }
  return QDX_ERR_NOT_FOUND;
}

int32_t RhmTexMgr_Add(const char* name, RhmTexture* texture) {
  char key[kRhmTexPathMax + 1];
  if (!texture || !KeyOf(name, key)) return QDX_ERR_BAD_ARG;
  RhmTexBank& bank = Bank();
  if (!bank.entries) return QDX_ERR_NO_MEMORY;
  // Room is made before the key is copied and count rises only at the end, so a failure leaves the
  // recorded entries intact. Growing may move the array, so no entry pointer may be kept across
  // this call.
  if (bank.count >= bank.capacity) {
    auto* grown = static_cast<RhmTexEntry*>(
        ee::Realloc(bank.entries, size_t(bank.capacity + 1) * sizeof(RhmTexEntry)));
    if (!grown) return QDX_ERR_NO_MEMORY;
    bank.entries = grown;
    bank.entries[bank.capacity] = RhmTexEntry{nullptr, nullptr, 0};
    bank.capacity += 1;
  }
  const size_t len = std::strlen(key);
  auto* copy = static_cast<char*>(ee::Malloc(len + 1));
  if (!copy) return QDX_ERR_NO_MEMORY;
  std::memcpy(copy, key, len + 1);
  bank.entries[bank.count++] = RhmTexEntry{copy, texture, 1};
  return QDX_OK;
}

int32_t RhmTexMgr_Release(RhmTexture* texture) {
  if (!texture) return QDX_ERR_BAD_ARG;
  RhmTexBank& bank = Bank();
  for (int32_t i = 0; i < bank.count; ++i) {
    RhmTexEntry& e = bank.entries[i];
    if (e.texture != texture) continue;
    e.refs -= 1;
    if (e.refs <= 0) {
      Destroy(texture);
      ee::Free(e.name);
      bank.count -= 1;
      // With five entries, removing index 1 moves entry 4 into its place and clears slot 4. When
      // the removed entry is itself the last, it is copied onto itself and then cleared.
      e = bank.entries[bank.count];
      bank.entries[bank.count] = RhmTexEntry{nullptr, nullptr, 0};
    }
    return QDX_OK;
  }
  // Reached for a texture without an entry in the bank, such as one RhmTex_Load could not record;
  // it has no count, so one release ends it.
  Destroy(texture);
  return QDX_OK;
}

int32_t RhmTex_Free(RhmTexture* texture) { return RhmTexMgr_Release(texture); }

int32_t RhmTex_Load(RhmTexture** out, const char* name, int32_t picture, uint32_t flags) {
  if (!out || !name) return QDX_ERR_BAD_ARG;
  const size_t dirLen = std::strlen(RhmTexMgr.dir);
  const size_t nameLen = std::strlen(name);
  if (dirLen + nameLen > size_t(kRhmTexPathMax)) return QDX_ERR_BAD_ARG;
  char path[kRhmTexPathMax + 1];
  std::memcpy(path, RhmTexMgr.dir, dirLen);
  std::memcpy(path + dirLen, name, nameLen + 1);

  // A hit skips the file, so picture and flags matter only for the load that creates the texture.
  if (RhmTexMgr_Find(name, out) == QDX_OK) return QDX_OK;

  uint32_t size = 0;
  uint8_t* data = QdxFile_Load(path, &size);
  if (!data) return QDX_ERR_LOAD;
  RhmTexture* texture = nullptr;
  const int32_t made = RhmTex_CreateFromTim2(&texture, data, picture, flags, size);
  // Freed on success and failure alike, so the texture must not keep pointers into the file data.
  ee::Free(data);
  if (made != QDX_OK) return made;
  RhmTexMgr_Add(name, texture);  // unshared when it cannot be recorded
  *out = texture;
  return QDX_OK;
}

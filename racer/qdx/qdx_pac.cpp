// PAC packs.
#include "racer/qdx/qdx_pac.h"

#include <cstring>

#include "platform/core/console.h"
#include "platform/core/memory.h"
#include "racer/qdx/qdx_comp.h"
#include "racer/qdx/qdx_mem.h"

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Whole-name comparison without regard to letter case, over at most 16 bytes.
bool SameName(const char* wanted, const char* entry) {
  // The first NUL ends the comparison, so bytes after it in the entry do not matter. Characters of
  // `wanted` beyond the sixteenth are not looked at.
  for (uint32_t i = 0; i < kQdxPacNameSize; ++i) {
    if (Lower(wanted[i]) != Lower(entry[i])) return false;
    if (wanted[i] == '\0') return true;
  }
  return true;
}

uint64_t Span(const QdxPack& pack, uint32_t size) {
  if (pack.padding != 0) return size;
  // 100 bytes take up 128, while 64 stay 64. The sum is 64-bit so that a size near the 32-bit
  // limit cannot wrap to a small span.
  return (uint64_t(size) + kQdxPacAlign - 1) & ~uint64_t(kQdxPacAlign - 1);
}

}  // namespace

QdxPack* QdxPac_Open(const char* path) {
  uint32_t size = 0;
  uint8_t* data = QdxComp_LoadFile(path, &size);
  if (!data) {
    platform::Printf("QdxPac_Open : %s can not be unpacked\n", path ? path : "(null)");
    return nullptr;
  }
  return QdxPac_OpenUnpacked(data, size);
}

QdxPack* QdxPac_OpenUnpacked(uint8_t* data, uint32_t size) {
  if (!data) return nullptr;
  // Stream sizes and positions are signed 32-bit, and the casts below rely on this limit.
  if (size > uint32_t(INT32_MAX)) {
    ee::Free(data);
    return nullptr;
  }
  const int32_t stream = QdxMem_Open(data, int32_t(size));
  if (stream < 0) {
    platform::Printf("QdxPac_Open : no free memory stream\n");
    ee::Free(data);
    return nullptr;
  }
  uint32_t header[4];
  const bool whole = QdxMem_Read(stream, header, sizeof(header)) == int32_t(sizeof(header));
  const uint32_t count = header[0];
  // `whole` is tested first because the subtraction would wrap for a pack shorter than its header.
  // The product is 64-bit: a count of 0x08000000 times 32 would be 0 in 32 bits.
  if (!whole || uint64_t(count) * kQdxPacEntrySize > size - kQdxPacHeader) {
    platform::Printf("QdxPac_Open : damaged directory\n");
    // The stream owns the data by now, so closing it is what frees them.
    QdxMem_Close(stream);
    return nullptr;
  }
  auto* pack = static_cast<QdxPack*>(ee::Malloc(sizeof(QdxPack)));
  auto* directory = static_cast<QdxPackEntry*>(ee::Malloc(count * kQdxPacEntrySize));
  if (!pack || !directory) {
    platform::Printf("QdxPac_Open : can not allocate the pack record\n");
    ee::Free(pack);
    ee::Free(directory);
    QdxMem_Close(stream);
    return nullptr;
  }
  // The header read left the stream at byte 16, where the directory begins.
  QdxMem_Read(stream, directory, int32_t(count * kQdxPacEntrySize));
  pack->directory = directory;
  pack->count = count;
  pack->padding = header[1];
  pack->stream = stream;
  pack->data_start = kQdxPacHeader + count * kQdxPacEntrySize;
  pack->data_size = size;
  return pack;
}

uint8_t* QdxPac_Find(QdxPack* pack, const char* name, uint32_t* size_out) {
  if (!pack || !name) return nullptr;
  // Entries store no offset, so it is summed from the spans before them. With two entries and
  // padding 0, data start at 80; a first entry of 100 bytes puts the second at 208. Spans are
  // rounded, not addresses.
  uint64_t offset = pack->data_start;
  for (uint32_t i = 0; i < pack->count; ++i) {
    const QdxPackEntry& entry = pack->directory[i];
    if (SameName(name, entry.name)) {
      // Passing this test also means the offset fits the int32_t that the seek takes.
      if (offset + entry.size > pack->data_size) {
        platform::Printf("QdxPac_Find : %s lies outside the pack\n", name);
        return nullptr;
      }
      if (size_out) *size_out = entry.size;
      QdxMem_Seek(pack->stream, int32_t(offset), 0);
      return QdxMem_Ptr(pack->stream);
    }
    offset += Span(*pack, entry.size);
  }
  return nullptr;
}

void QdxPac_Close(QdxPack* pack) {
  if (!pack) return;
  QdxMem_Close(pack->stream);
  ee::Free(pack->directory);
  ee::Free(pack);
}

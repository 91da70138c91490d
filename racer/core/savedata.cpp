/*
 * Turns a create, save or load into per-file chunk lists and walks them with asynchronous card
 * commands. The plans fill the single static queue, and SaveData_Step advances it by file,
 * descriptor and chunk. The record and header are themselves the transfer buffers, so they must
 * stay untouched while a plan runs. SaveData_PackSlot has to fill the record before a save is
 * stepped, and SaveData_ApplySlot may read it only after a load has finished.
 */
#include "racer/core/savedata.h"

#include <cstring>

#include "platform/core/hardware.h"
#include "racer/core/mcctrl.h"
#include "shared/card_icons/save_icons.h"

static_assert(kIconSysBytes == int(kIconSysSize), "both games write the same icon.sys");

// Indexed by the file numbers, which are also the order SaveData_Step visits: the marker comes
// last.
const char SaveFileNames[kSaveFiles][kSaveFileNameBytes] = {"icon.sys", "orin.ico", "zepta.dat",
                                                             "DUDOVA-20417"};

namespace {

constexpr int kChDirTries = 6;
constexpr int kDebugReserve = 97;  // clusters the full-card test operations leave free
constexpr int kDebugBlock = 1024;
constexpr const char* kDebugName = "BISLPS-99999FULL";

SaveQueue g_queue;
SaveHeader g_header;
McSaveRecord g_record;

// Enters the save directory on port 0, waiting, up to six times.
bool EnterSaveDirectory() {
  for (int i = 0; i < kChDirTries; ++i) {
    if (McCtrl_ChDir(0, kSaveDirectory, nullptr, 0) == 0 && McCtrl_LastResult(0) == 0) return true;
  }
  return false;
}

// Fills the card up to `reserve` free clusters with one file in its own directory.
void DebugFill(int reserve) {
  McCtrl_GetInfo(0, 0);
  McCtrl_Format(0, 0);
  McCtrl_MkDir(0, kDebugName, 0);
  McCtrl_ChDir(0, kDebugName, nullptr, 0);
  McCtrl_GetFreeInfo(0, 0);
  // One 1024-byte block is written per free cluster above the reserve: 1000 free with a reserve of
  // 97 gives 903 writes. The count is taken after the directory is made, so its own cost is
  // included.
  int blocks = McCtrl_GetFree(0) - reserve;
  McCtrl_Open(0, kDebugName, kMcOpenCreate, 0);
  int fd = McCtrl_LastResult(0) == 0 ? McCtrl_LastFd() : -1;
  for (int b = 0; b < blocks && fd >= 0; ++b) {
    McCtrl_Write(fd, IconModel(), kDebugBlock, 0);
    if (McCtrl_LastResult(0) != 0) break;
  }
  if (fd >= 0) McCtrl_Close(fd, 0);
  SaveDataLinks.play_se(1);
}

}  // namespace

McSaveRecord* SaveData_Record() { return &g_record; }
SaveHeader* SaveData_Header() { return &g_header; }
const SaveQueue* SaveData_Queue() { return &g_queue; }
const uint8_t* SaveData_IconSys() { return IconSysTemplate(); }

SaveDataLinkTable SaveDataLinks;

int SaveData_NeededClusters() { return kSaveNeededClusters; }

void SaveData_BeginQueue(int direction) {
  g_queue.direction = direction;
  // File -1 makes the first step enter the directory, and descriptor -1 makes it open a file.
  g_queue.file = -1;
  g_queue.descriptor = -1;
  g_queue.chunk = nullptr;
  for (int f = 0; f < kSaveFiles; ++f) {
    g_queue.head[f] = nullptr;
    g_queue.create[f] = 0;
  }
  for (SaveChunk& c : g_queue.chunks) c = {0, nullptr, 0, nullptr};
}

// Chunks run in the order they are added. They come from a fixed pool of 32, and only
// SaveData_BeginQueue gives them back.
int SaveData_AddChunk(int file, void* buffer, int length) {
  if (file < 0 || file >= kSaveFiles) return -1;
  SaveChunk* chunk = nullptr;
  for (SaveChunk& c : g_queue.chunks) {
    if (!c.used) {
      chunk = &c;
      break;
    }
  }
  if (!chunk) return -1;
  *chunk = {1, buffer, length, nullptr};
  // Walking the address of the link lets an empty list and a tail append share the same code.
  SaveChunk** link = &g_queue.head[file];
  while (*link) link = &(*link)->next;
  *link = chunk;
  return 0;
}

// The two counters start out different and become equal when SaveData_PackSlot runs.
void SaveData_ResetHeader() {
  g_header.counter = 0;
  g_record.counter = -1;
}

void SaveData_PackSlot() {
  ++g_header.counter;
  g_record.counter = g_header.counter;
  SaveData_Pack(g_record.image);
}

void SaveData_ApplySlot() { SaveData_Unpack(g_record.image); }

int SaveData_PlanCreate() {
  SaveImage_CheckLinks();
  // Still running on return, so it must finish before the first step, which changes into this
  // directory.
  McCtrl_MkDir(0, kSaveDirectory, 1);  // an existing directory is fine
  SaveData_BeginQueue(kSaveSave);
  for (int f = 0; f < kSaveFiles; ++f) g_queue.create[f] = 1;
  g_header.mark = 1;
  g_header.counter = 0;
  g_record.counter = -1;
  // Takes both counters from their reset values to 1 and fills the image that the record chunk
  // writes.
  SaveData_PackSlot();
  // The chunks only read the template and the model.
  SaveData_AddChunk(kSaveFileIconSys, const_cast<uint8_t*>(SaveData_IconSys()), kIconSysBytes);
  SaveData_AddChunk(kSaveFileIcon, const_cast<uint8_t*>(IconModel()), kIconModelSize);
  SaveData_AddChunk(kSaveFileRecord, &g_record, kSaveRecordBytes);
  // The zero-length chunk is needed: a file with an empty list is skipped and would not be
  // created.
  SaveData_AddChunk(kSaveFileMarker, &g_header, 0);
  return 1;
}

void SaveData_PlanSave() {
  SaveData_BeginQueue(kSaveSave);
  // A null buffer with length 0 is a seek to the start, ahead of the record write.
  SaveData_AddChunk(kSaveFileRecord, nullptr, 0);
  SaveData_AddChunk(kSaveFileRecord, &g_record, kSaveRecordBytes);
  SaveData_AddChunk(kSaveFileMarker, &g_header, 0);
}

void SaveData_PlanLoad() {
  SaveData_BeginQueue(kSaveLoad);
  SaveData_AddChunk(kSaveFileRecord, &g_record, kSaveRecordBytes);
  SaveData_AddChunk(kSaveFileMarker, &g_header, int(sizeof(SaveHeader)));
}

// Each call does one transition. A SaveData_PlanSave queue takes eight: open the record, seek,
// write, close, open the marker, write nothing, close, then return 1.
int SaveData_Step() {
  SaveQueue& q = g_queue;
  if (q.descriptor == -1) {
    if (q.file == -1 && !EnterSaveDirectory()) return -1;
    do {
      // Skips files without chunks. The bound is tested before the list head is read, so index 4
      // is not dereferenced.
      ++q.file;
    } while (q.file < kSaveFiles && !q.head[q.file]);
    if (q.file >= kSaveFiles) {
      q.file = kSaveFiles;
      return 1;
    }
    bool loading = q.direction == kSaveLoad;
    if (loading) {
      // Repeated before each file of a load, so a card swapped between two files stops it.
      McCtrl_CheckCard(0, 0);
      if (McCtrl_GetCardState(0) != kMcCardSame) return -1;
    }
    int mode = loading ? kMcOpenReadWrite : q.create[q.file] ? kMcOpenCreateEmpty : kMcOpenRewrite;
    McCtrl_Open(0, SaveFileNames[q.file], mode, 1);
    q.chunk = nullptr;
    // Distinct from -1, so the next call takes the descriptor instead of opening the file again.
    q.descriptor = -2;
    return 0;
  }
  if (!q.chunk) {
    // The open was issued without waiting, so its descriptor can be fetched only now that it has
    // completed.
    q.descriptor = McCtrl_LastFd();
    q.chunk = q.head[q.file];
  } else {
    q.chunk = q.chunk->next;
  }
  if (!q.chunk) {
    McCtrl_Close(q.descriptor, 1);
    q.descriptor = -1;
    return 0;
  }
  if (!q.chunk->buffer) {
    McCtrl_Seek(q.descriptor, q.chunk->length, 0, 1);
  } else if (q.direction == kSaveLoad) {
    McCtrl_Read(q.descriptor, q.chunk->buffer, q.chunk->length, 1);
  } else {
    McCtrl_Write(q.descriptor, q.chunk->buffer, q.chunk->length, 1);
  }
  return 0;
}

int SaveData_Check() {
  if (!EnterSaveDirectory()) return -1;
  static mc::DirEntry table[kSaveCheckEntries];
  std::memset(table, 0, sizeof(table));
  McCtrl_GetDir(0, "*", 0, kSaveCheckEntries, table, 0);
  if (McCtrl_LastResult(0) != 0) return 0;
  int count = McCtrl_GetCount(0);
  // Keeps the search inside the 16 entries whatever count is reported.
  if (count < 0) count = 0;
  if (count > kSaveCheckEntries) count = kSaveCheckEntries;

  auto find = [&](const char* name) -> const mc::DirEntry* {
    for (int i = 0; i < count; ++i) {
      // Bounded by the field size, as a name may fill it without a terminator.
      if (std::strncmp(table[i].name, name, sizeof(table[i].name)) == 0) return &table[i];
    }
    return nullptr;
  };
  // In file number order 0 to 2, matching the index into SaveFileNames below.
  static const uint32_t kSizes[3] = {kIconSysBytes, kIconModelSize, kSaveRecordBytes};
  for (int f = 0; f < 3; ++f) {
    const mc::DirEntry* e = find(SaveFileNames[f]);
    if (!e || e->size != kSizes[f]) return 0;
  }
  const mc::DirEntry* marker = find(SaveFileNames[kSaveFileMarker]);
  // An absent marker passes; one that is present must be empty.
  if (marker && marker->size != 0) return 0;
  return 1;
}

void SaveData_DebugOp(int n) {
  switch (n) {
    case 0:
    case 4:
      DebugFill(kDebugReserve);
      break;
    case 1:
      McCtrl_GetInfo(0, 0);
      McCtrl_Unformat(0, 0);
      SaveDataLinks.play_se(1);
      break;
    case 3:
      // Leaves 98 clusters free, one more than operations 0 and 4.
      DebugFill(kDebugReserve + 1);
      break;
    case 5: {
      McCtrl_GetInfo(0, 0);
      McCtrl_Format(0, 0);
      SaveData_PlanCreate();
      // Runs the whole create plan while blocking. The first wait covers the make-directory that
      // the plan issued.
      for (;;) {
        while (McCtrl_Sync(1) == 0) platform::Spin();
        // A failed step ends the loop as well: the card is gone or unusable.
        if (SaveData_Step() != 0) break;
      }
      break;
    }
    default:
      break;
  }
}

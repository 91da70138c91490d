// Disc files: the four file slots, whole-file loads and path normalisation.
//
// Every file QDX reads comes in through QdxFile_Load, which opens the file in one of four slots,
// reads it whole into a new 64-byte-aligned buffer (the caller frees it with ee::Free) and closes
// the slot again. Opens that fail are retried until they succeed and short reads repeat the whole
// load: the callers have no failure path. Each failed attempt is reported to the machine
// (platform::NoteRetry), whose watchdog ends a run that keeps retrying and names the file.
//
// A path holds at most 253 characters (it is fixed in a 256-byte work buffer and may grow by
// ";1"). Longer paths are refused: QdxFile_Open returns -1 and QdxFile_Load returns null.
#pragma once

#include <cstddef>
#include <cstdint>

// The file calls QDX reads through: the platform's disc file I/O, or a test's own device.
// Results follow the platform: a descriptor, a position or a byte count on success, a negative
// value on failure.
struct QdxFileDevice {
  int32_t (*open)(const char* path, int32_t mode);
  int32_t (*lseek)(int32_t fd, int32_t offset, int32_t whence);  // whence 0 start, 1 current, 2 end
  int32_t (*read)(int32_t fd, void* buffer, int32_t count);
  int32_t (*close)(int32_t fd);
};

constexpr int32_t kQdxFileSlots = 4;
constexpr int32_t kQdxPathBuffer = 256;
constexpr int32_t kQdxPathMax = kQdxPathBuffer - 3;  // room for ";1" and the terminator
constexpr int32_t kQdxOpenRead = 1;

struct QdxFileSlot {
  int32_t busy;  // 0 free, 1 taken
  int32_t fd;    // -1 while the slot holds no open file
  int32_t size;  // bytes; 0 while free
};

extern QdxFileSlot QdxFileSlots[kQdxFileSlots];
// The platform's disc file I/O as a device.
extern const QdxFileDevice QdxFilePlatformDevice;

// Installs the device the file calls go through; null restores the platform's
// (qdx_file_platform.cpp, QdxFilePlatformDevice).
void QdxFile_SetDevice(const QdxFileDevice* device);
const QdxFileDevice* QdxFile_Device();

// Clears the four slots and creates the file semaphore (initial and maximum count 1).
void QdxFile_Init();
// Opens `path` (fixed as QdxPath_Fix does, the caller's text unchanged) in the first free slot,
// positioned at byte 0 with its size known. Returns the slot 0-3, or -1 when every slot is busy
// or the path is null or longer than kQdxPathMax characters.
int32_t QdxFile_Open(const char* path, int32_t mode);
// Reads the whole file into a new 64-byte-aligned buffer of exactly its size; `size_out` (may be
// null) receives the size. Null (size 0) for a refused path or when memory runs out.
uint8_t* QdxFile_Load(const char* path, uint32_t* size_out);

// Walks from the last character back to the last ':' turning a-z into upper case and '/' into
// '\'; then, when the path is longer than 7 characters, starts with "cdrom0:" and holds no ";1",
// appends ";1" - only when `capacity` (the bytes the buffer holds) leaves room for it.
void QdxPath_Fix(char* path, size_t capacity);
template <size_t N>
void QdxPath_Fix(char (&path)[N]) {
  QdxPath_Fix(path, N);
}
// Copies the part of `path` after its last '/', ':' or '\' into `dest`; returns dest.
char* QdxPath_StripDir(char* dest, const char* path);

// Where the ending movie is read from: a disc file read as a CD stream (64 KB at a time through
// a stream buffer in I/O memory) or a host file through the file layer, and the read ring the
// demultiplexer works on.
#pragma once

#include <cstdint>

#include "platform/disc/cdvd.h"

constexpr int32_t kMovieReadRingBytes = 327680;  // five 64 KB blocks
constexpr int32_t kMovieReadBytes = 65536;
constexpr int32_t kMovieStreamSectors = 80;
constexpr int32_t kMovieStreamBanks = 5;
constexpr uint32_t kMovieStreamIopBytes = 163856;

constexpr int32_t kSourceHost = 0;
constexpr int32_t kSourceDisc = 1;

struct MovieSource {
  int32_t kind;
  int32_t left;     // bytes left to read
  int32_t sectors;  // sectors read so far
  sceCdlFILE file;
  uint32_t iop_stream;
  int32_t fd;
};

// 327680 bytes of data followed by its three control words.
struct MovieReadRing {
  uint8_t* data;
  int32_t write, count, size;
};

// Opens the named file: 1, or 0 (nothing stays open). Names without a device are host files;
// "cdrom0:" names are searched on the disc in upper case with '\' and ";1".
int Movie_OpenSource(MovieSource* s, const char* name);
void Movie_CloseSource(MovieSource* s);
// The file's size in bytes.
int32_t Movie_SourceSize(const MovieSource* s);
// Reads 64 KB into `buf`; returns the bytes delivered (0 at a failure the retry did not mend).
int32_t Movie_ReadSource(MovieSource* s, uint8_t* buf);
// The disc stream path that Movie_OpenSource searches for a "cdrom0:" name (for tests), or the
// host path for another device.
void Movie_SourcePath(const char* name, char* out, int32_t size, int32_t* kind);

void Movie_ReadRingReset(MovieReadRing* r, uint8_t* data, int32_t size);
int32_t Movie_ReadRingFree(const MovieReadRing* r);
int32_t Movie_ReadRingReadPos(const MovieReadRing* r);
void Movie_ReadRingCommit(MovieReadRing* r, int32_t n);
void Movie_ReadRingRemove(MovieReadRing* r, int32_t n);

// The music-stream files: one row per track (two BgmTrack rows each, one per stream channel),
// with the loop flag and the loop offset in bytes per channel (the loop point lies at twice the
// offset in the file).
#pragma once

#include <cstdint>

struct BgmTrackFile {
  const char* path;
  uint32_t loop;
  uint32_t loopOffset;
};

constexpr int kBgmTracks = 26;
extern const BgmTrackFile BgmTrackFiles[kBgmTracks];

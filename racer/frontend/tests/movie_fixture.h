// The ending movie on a running machine: a disc in a temporary directory holding the sound
// modules and a movie file, a run that loads what the player needs and calls the movie's mode
// through the mode table, and what came out of it: the picture shown at every field, the sound
// processor's mix and the scene the flow went to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/machine.h"

namespace movietest {

// What the display showed at one vertical blank.
struct Field {
  int parity;     // the GS field at that blank (0 even, 1 odd)
  int picture;    // the index read from the top band, -1 when no picture shows
  bool black;     // every sampled point is black
  uint32_t left;  // a pixel of the warm left half and of the cool right half (0xAABBGGRR)
  uint32_t right;
  uint64_t hash;  // of the whole image
};

struct MovieRun {
  platform::RunResult result;
  std::vector<Field> fields;
  std::vector<int16_t> left, right;  // the mix, from the start of the movie's mode
  int scene_after = -1;              // the front end's current scene after the movie
  int scene_before = -1;
  int flow_code = 0;
  int mode_after = -1;               // the top-level mode after the next mode run
  int missed = 0;
};

// Writes `movie` as ZPEDM\ZPEDM.PSS on a fresh disc directory, plays it and removes the disc.
// With `failing_reads` the drive fails that many reads (-1: every read) from the movie's start.
MovieRun PlayMovie(const std::vector<uint8_t>& movie, int failing_reads = 0);

// Runs `body` on the main thread of a machine whose disc holds the sound modules, after loading
// them and starting the remote sound library.
platform::RunResult RunWithSound(std::function<void()> body);

// The sequence of distinct pictures shown, in order (consecutive repeats folded).
std::vector<int> PicturesShown(const std::vector<Field>& fields);

}  // namespace movietest

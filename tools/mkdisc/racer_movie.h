// The racer's ending movie on the sample disc: three seconds of generated pictures with their
// sound, written by the movie writer where the racer opens it.
#pragma once

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

constexpr const char* kRacerMoviePath = "ZEPT\\DATA\\ZPEDM\\ZPEDM.PSS";
constexpr int kRacerMoviePictures = 90;  // three seconds at 29.97 pictures a second

void AddRacerMovie(DiscTree* tree);

}  // namespace mkdisc

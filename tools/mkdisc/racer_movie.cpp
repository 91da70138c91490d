/*
 * Generates the ending movie, 90 pictures in groups of 15, and adds it to the tree.
 */
#include "tools/mkdisc/racer_movie.h"

#include "tools/movie/movie_writer.h"

namespace mkdisc {

void AddRacerMovie(DiscTree* tree) {
  tools::movie::MovieSpec spec;
  spec.pictures = kRacerMoviePictures;
  spec.gop = 15;
  tree->Add(kRacerMoviePath, tools::movie::WriteMovie(spec));
}

}  // namespace mkdisc

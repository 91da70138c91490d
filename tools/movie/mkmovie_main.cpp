// mkmovie OUT [PICTURES]: writes a generated movie file (720 x 480 MPEG-2 with PCM sound).
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tools/movie/movie_writer.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: mkmovie OUT [PICTURES]\n");
    return 2;
  }
  tools::movie::MovieSpec spec;
  if (argc == 3) spec.pictures = std::atoi(argv[2]);
  // atoi gives 0 for text that is not a number, so that is refused here too. Picture indices up to
  // 254 fit the eight bars of PatternPixel.
  if (spec.pictures < 1 || spec.pictures > 255) {
    std::fprintf(stderr, "mkmovie: PICTURES must be 1-255\n");
    return 2;
  }
  const auto bytes = tools::movie::WriteMovie(spec);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // An open that failed shows up here as well, because writing to an unopened stream sets its
  // failure state.
  if (!out) {
    std::fprintf(stderr, "mkmovie: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

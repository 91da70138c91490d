// The racer's ending movie on the sample disc: where the racer opens it, its program stream
// demultiplexed into all its pictures and its sound, the same bytes on every build.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ipu/pss_demux.h"
#include "tools/mkdisc/racer_movie.h"
#include "tools/mkdisc/tests/disc_fixture.h"
#include "tools/movie/movie_writer.h"

namespace {

struct Streams {
  std::vector<uint8_t> video, pcm;
};

int Collect(const mpeg::Packet& p, void* data) {
  auto* s = static_cast<Streams*>(data);
  std::vector<uint8_t>& out = p.type == mpeg::kStreamVideo ? s->video : s->pcm;
  size_t skip = p.type == mpeg::kStreamPcm ? 4 : 0;  // the sub-stream header
  for (const mpeg::Piece& piece : p.piece) {
    // The header may be split over several pieces, so `skip` carries what is left of it: with
    // pieces of 3 and 10 bytes, the first is dropped whole and the second loses 1 byte, which
    // leaves 9.
    const size_t from = std::min<size_t>(skip, piece.size);
    out.insert(out.end(), piece.data + from, piece.data + piece.size);
    skip -= from;
  }
  return 1;
}

TEST(SampleDiscRacerMovie, TheMovieHoldsEveryPictureAndItsSound) {
  const std::vector<uint8_t>* movie = mkdisctest::SampleDisc().Find(mkdisc::kRacerMoviePath);
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(mkdisc::DiscPathOf("cdrom0:\\ZEPT\\DATA\\ZPEDM\\ZPEDM.PSS;1"), mkdisc::kRacerMoviePath);
  Streams s;
  mpeg::PssDemux demux;
  demux.AddHandler(mpeg::kStreamVideo, 0, Collect, &s);
  demux.AddHandler(mpeg::kStreamPcm, 0, Collect, &s);
  EXPECT_EQ(demux.Run(movie->data(), uint32_t(movie->size()), movie->data(), uint32_t(movie->size()), true),
            movie->size());
  int pictures = 0, sequences = 0;
  // Counts MPEG start codes: 00 00 01 followed by 00 begins a picture, followed by b3 a sequence
  // header. Writing the bound as i + 3 also holds for a stream shorter than four bytes, where
  // size() - 3 would wrap around.
  for (size_t i = 0; i + 3 < s.video.size(); ++i) {
    if (s.video[i] || s.video[i + 1] || s.video[i + 2] != 1) continue;
    pictures += s.video[i + 3] == 0x00;
    sequences += s.video[i + 3] == 0xb3;
  }
  EXPECT_EQ(pictures, mkdisc::kRacerMoviePictures);
  EXPECT_GE(sequences, 1);
  // Keeps end() - 4 in range for the next check, where b7 is the sequence end code that must close
  // the video.
  ASSERT_GE(s.video.size(), 4u);
  EXPECT_EQ(std::vector<uint8_t>(s.video.end() - 4, s.video.end()), (std::vector<uint8_t>{0, 0, 1, 0xb7}));
  EXPECT_EQ(int64_t(s.pcm.size()), 40 + tools::movie::PcmBytesFor(mkdisc::kRacerMoviePictures));
}

}  // namespace

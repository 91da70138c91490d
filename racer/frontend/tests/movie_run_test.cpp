// The ending movie played on a running machine from a disc: its pictures on both fields, its
// sound in the mix, the black frames after it and the scene flow; damaged, truncated and
// silent movie files; the same pictures every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "racer/core/modectrl.h"
#include "racer/frontend/SceneFlow.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/tests/movie_fixture.h"
#include "tools/movie/movie_writer.h"

namespace movietest {
namespace {

using tools::movie::MovieSpec;

std::vector<uint8_t> Movie(int pictures, bool audio = true) {
  MovieSpec spec;
  spec.pictures = pictures;
  spec.gop = 4;
  spec.audio = audio;
  return tools::movie::WriteMovie(spec);
}

std::vector<int> Sequence(int n) {
  std::vector<int> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

int Channel(uint32_t rgba, int c) { return int((rgba >> (8 * c)) & 0xff); }

void ExpectNear(uint32_t rgba, const uint8_t want[3], const char* what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(Channel(rgba, c), want[c], 6) << what << " channel " << c;
}

// The scene flow after the movie: mode select, in the front-end task.
void ExpectModeSelectAfter(const MovieRun& run) {
  EXPECT_EQ(run.scene_before, kSceneMovie);
  EXPECT_EQ(run.scene_after, kSceneModeSelect);
  EXPECT_EQ(run.flow_code, kFlowNone);
  EXPECT_EQ(run.mode_after, kModeFrontEnd);
}

// Lengths of the runs of one sign in a stretch of samples that sounds.
std::vector<size_t> SignRuns(const std::vector<int16_t>& s) {
  std::vector<size_t> runs;
  size_t start = 0;
  while (start < s.size() && s[start] == 0) ++start;
  for (size_t i = start + 1; i < s.size(); ++i) {
    if ((s[i] > 0) != (s[i - 1] > 0) || s[i] == 0) {
      runs.push_back(i - start);
      start = i;
      if (s[i] == 0) break;
    }
  }
  return runs;
}

TEST(MovieRunTest, PlaysEveryPictureOnBothFieldsWithItsSoundThenBlackThenModeSelect) {
  const int kPictures = 8;
  const MovieRun run = PlayMovie(Movie(kPictures));
  ASSERT_EQ(run.result.end, platform::RunEnd::kReturned) << run.result.message;
  // Every picture, in order, each shown on an even and an odd field (the last on one).
  EXPECT_EQ(PicturesShown(run.fields), Sequence(kPictures));
  EXPECT_EQ(run.missed, 0);
  for (int p = 0; p < kPictures; ++p) {
    bool even = false, odd = false;
    for (const Field& f : run.fields) {
      if (f.picture != p) continue;
      (f.parity ? odd : even) = true;
      ExpectNear(f.left, tools::movie::kLeftColour, "left half");
      ExpectNear(f.right, tools::movie::kRightColour, "right half");
    }
    // The last picture's second field goes out as the player stops: the black frames after
    // the movie are drawn over it before a second field shows it.
    if (p + 1 < kPictures) {
      EXPECT_TRUE(even && odd) << "picture " << p;
    } else {
      EXPECT_TRUE(even || odd) << "picture " << p;
    }
  }
  // Black before the first picture and in the frames after the last.
  ASSERT_FALSE(run.fields.empty());
  EXPECT_TRUE(run.fields.front().black);
  EXPECT_TRUE(run.fields.back().black);
  EXPECT_EQ(run.fields.back().picture, -1);
  // The sound: the left square wave changes sign every 64 samples, the right one every 128,
  // at half the left's level.
  const auto left_runs = SignRuns(run.left), right_runs = SignRuns(run.right);
  ASSERT_GT(left_runs.size(), 20u);
  ASSERT_GT(right_runs.size(), 10u);
  for (size_t i = 1; i + 1 < 20; ++i) EXPECT_EQ(left_runs[i], 64u) << i;
  for (size_t i = 1; i + 1 < 10; ++i) EXPECT_EQ(right_runs[i], 128u) << i;
  const int16_t lmax = *std::max_element(run.left.begin(), run.left.end());
  const int16_t rmax = *std::max_element(run.right.begin(), run.right.end());
  EXPECT_GT(lmax, 1000);
  EXPECT_NEAR(double(lmax) / double(rmax), 2.0, 0.05);
  // After the movie the sound processor is silent again.
  EXPECT_EQ(run.left.back(), 0);
  EXPECT_EQ(run.right.back(), 0);
  ExpectModeSelectAfter(run);
}

TEST(MovieRunTest, LargePicturesGoRoundTheVideoInputRing) {
  // Over 1 MB of pictures: the 512 KB ring and its DMA list go round twice.
  MovieSpec spec;
  spec.pictures = 14;
  spec.gop = 3;
  spec.noise = true;
  const std::vector<uint8_t> movie = tools::movie::WriteMovie(spec);
  ASSERT_GT(movie.size(), 2u * 524288);
  const MovieRun run = PlayMovie(movie);
  ASSERT_EQ(run.result.end, platform::RunEnd::kReturned) << run.result.message;
  EXPECT_EQ(PicturesShown(run.fields), Sequence(14));
  for (const Field& f : run.fields) {
    if (f.picture >= 0) ExpectNear(f.left, tools::movie::kLeftColour, "left half");
  }
  ExpectModeSelectAfter(run);
}

TEST(MovieRunTest, TheSamePicturesEveryTime) {
  const std::vector<uint8_t> movie = Movie(4);
  EXPECT_EQ(tools::movie::WriteMovie([] {
              MovieSpec s;
              s.pictures = 4;
              s.gop = 4;
              return s;
            }()),
            movie);
  const MovieRun first = PlayMovie(movie), second = PlayMovie(movie);
  ASSERT_EQ(first.result.end, platform::RunEnd::kReturned) << first.result.message;
  ASSERT_EQ(second.result.end, platform::RunEnd::kReturned) << second.result.message;
  ASSERT_EQ(first.fields.size(), second.fields.size());
  for (size_t i = 0; i < first.fields.size(); ++i) EXPECT_EQ(first.fields[i].hash, second.fields[i].hash) << i;
  EXPECT_EQ(first.left, second.left);
}

TEST(MovieRunTest, ATruncatedMovieShowsWhatItHoldsAndGoesOn) {
  std::vector<uint8_t> movie = Movie(8);
  movie.resize(movie.size() * 55 / 100);
  const MovieRun run = PlayMovie(movie);
  ASSERT_EQ(run.result.end, platform::RunEnd::kReturned) << run.result.message;
  const std::vector<int> shown = PicturesShown(run.fields);
  ASSERT_FALSE(shown.empty());
  EXPECT_LT(shown.size(), 8u);
  EXPECT_EQ(shown, Sequence(int(shown.size())));
  EXPECT_TRUE(run.fields.back().black);
  ExpectModeSelectAfter(run);
}

TEST(MovieRunTest, ADamagedMovieEndsCleanlyAndGoesOn) {
  // Bytes of noise over a stretch in the middle, and a PES length that runs past the file.
  std::vector<uint8_t> movie = Movie(8);
  uint32_t seed = 12345;
  for (size_t i = movie.size() / 3; i < movie.size() / 3 + 6000; ++i) {
    seed = seed * 1103515245u + 12345u;
    movie[i] = uint8_t(seed >> 16);
  }
  const size_t tail = movie.size() - 40;
  const uint8_t bad_packet[] = {0, 0, 1, 0xe0, 0xff, 0xff, 0x81, 0x00, 0x00};
  std::copy(std::begin(bad_packet), std::end(bad_packet), movie.begin() + long(tail));
  const MovieRun run = PlayMovie(movie);
  ASSERT_EQ(run.result.end, platform::RunEnd::kReturned) << run.result.message;
  const std::vector<int> shown = PicturesShown(run.fields);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), 0);
  EXPECT_TRUE(run.fields.back().black);
  ExpectModeSelectAfter(run);
}

TEST(MovieRunTest, FilesWithNothingToShowEndAtOnce) {
  std::vector<uint8_t> noise(100000);
  uint32_t seed = 7;
  for (uint8_t& b : noise) {
    seed = seed * 1664525u + 1013904223u;
    b = uint8_t(seed >> 24);
  }
  const std::vector<std::vector<uint8_t>> files = {{}, {0, 0, 1, 0xb9}, noise};
  for (const std::vector<uint8_t>& file : files) {
    const MovieRun run = PlayMovie(file);
    ASSERT_EQ(run.result.end, platform::RunEnd::kReturned) << file.size() << " bytes: " << run.result.message;
    EXPECT_TRUE(PicturesShown(run.fields).empty()) << file.size() << " bytes";
    EXPECT_TRUE(run.fields.back().black) << file.size() << " bytes";
    ExpectModeSelectAfter(run);
  }
}

TEST(MovieRunTest, AFailedDiscReadIsReadAgainAndADiscThatNeverReadsEndsTheMovie) {
  const std::vector<uint8_t> movie = Movie(4);
  const MovieRun once = PlayMovie(movie, 1);
  ASSERT_EQ(once.result.end, platform::RunEnd::kReturned) << once.result.message;
  EXPECT_EQ(PicturesShown(once.fields), Sequence(4));
  const MovieRun never = PlayMovie(movie, -1);
  ASSERT_EQ(never.result.end, platform::RunEnd::kReturned) << never.result.message;
  EXPECT_TRUE(PicturesShown(never.fields).empty());
  EXPECT_TRUE(never.fields.back().black);
  ExpectModeSelectAfter(never);
}

TEST(MovieRunTest, MoviesWithoutEnoughSoundStillPlayEveryPicture) {
  // No sound at all: playback starts once the demultiplexer can move nothing more. Too little
  // sound to fill the buffer once: playback starts at the end of the file.
  for (const auto& [pictures, audio] : {std::pair{6, false}, std::pair{2, true}}) {
    const MovieRun run = PlayMovie(Movie(pictures, audio));
    ASSERT_EQ(run.result.end, platform::RunEnd::kReturned) << run.result.message;
    EXPECT_EQ(PicturesShown(run.fields), Sequence(pictures)) << pictures << " pictures";
    ExpectModeSelectAfter(run);
  }
}

}  // namespace
}  // namespace movietest

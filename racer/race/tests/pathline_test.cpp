// Path lines built from written .PAT files: the tables the loader builds, the refused files, the
// point queries, the segment search with its growing radius and fall-back, and the distance along
// the line.
#include "racer/race/pathline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/memory.h"
#include "racer/qdx/tests/fake_disc.h"
#include "tools/pat/pat_writer.h"

namespace {

using tools::pat::Point;

Vec4 V(float x, float y, float z, float w = 1.0f) { return Vec4{x, y, z, w}; }

class PathLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ee::ResetMemory(); }
  void TearDown() override {
    for (PathLine* l : lines_) Path_Free(l);
  }
  // A line from a written file of the points; fails the test when refused.
  PathLine* Line(const std::vector<Point>& points) {
    const std::vector<uint8_t> file = tools::pat::Write(points);
    PathLine* line = nullptr;
    EXPECT_EQ(Path_FromData(&line, file.data(), uint32_t(file.size())), 0u);
    if (line) lines_.push_back(line);
    return line;
  }
  // A square of the side in the y = 0 plane: (0,0,0) -> (0,0,s) -> (s,0,s) -> (s,0,0).
  PathLine* Square(float s) { return Line({{0, 0, 0, 1}, {0, 0, s, 1}, {s, 0, s, 1}, {s, 0, 0, 1}}); }

  std::vector<PathLine*> lines_;
};

TEST_F(PathLineTest, TheLoaderBuildsSegmentVectorsLengthsAndStarts) {
  // A right triangle 3-4-5 whose points' w differ.
  PathLine* l = Line({{0, 0, 0, 1}, {3, 0, 0, 4}, {3, 0, 4, 1}});
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->count, 3u);
  EXPECT_FLOAT_EQ(l->totalLength, 12.0f);
  const float lengths[3] = {3, 4, 5}, starts[3] = {0, 3, 7};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(l->segments[i].length, lengths[i]) << i;
    EXPECT_FLOAT_EQ(l->segments[i].start, starts[i]) << i;
  }
  // This point minus the next, w included; the last one closes back to point 0.
  const Vec4& s0 = l->points[0].segment;
  EXPECT_EQ(s0.x, -3.0f);
  EXPECT_EQ(s0.w, -3.0f);
  const Vec4& s2 = l->points[2].segment;
  EXPECT_EQ(s2.x, 3.0f);
  EXPECT_EQ(s2.z, 4.0f);
  EXPECT_EQ(s2.w, 0.0f);
  EXPECT_EQ(l->points[1].position.w, 4.0f);
}

TEST_F(PathLineTest, AFileOnTheDiscIsLoadedAndItsBufferFreed) {
  qdxtest::FakeDisc& disc = qdxtest::InstallFakeDisc();
  QdxFile_Init();
  disc.files["cdrom0:\\ZEPT\\COURSE\\C01.PAT;1"] = tools::pat::Write({{1, 2, 3, 1}, {1, 2, 13, 1}});
  const size_t used_before = ee::Mallinfo().uordblks;
  PathLine* l = nullptr;
  ASSERT_EQ(Path_LoadFile(&l, "cdrom0:\\ZEPT\\COURSE\\C01.PAT"), 0u);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->count, 2u);
  EXPECT_FLOAT_EQ(l->totalLength, 20.0f);
  EXPECT_EQ(l->points[1].position.z, 13.0f);
  Path_Free(l);
  EXPECT_EQ(ee::Mallinfo().uordblks, used_before);
  qdxtest::RemoveFakeDisc();
}

TEST_F(PathLineTest, DamagedFilesAreRefusedAndLeaveNoLine) {
  const std::vector<Point> two = {{0, 0, 0, 1}, {5, 0, 0, 1}};
  std::vector<Point> many(kPathMaxPoints + 1);
  for (size_t i = 0; i < many.size(); ++i) many[i].x = float(i);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  const std::vector<Case> cases = {
      {"no points", tools::pat::Write({})},
      {"count beyond the data", tools::pat::WriteWithCount(two, 3)},
      {"count far beyond the data", tools::pat::WriteWithCount(two, 0xFFFFFFFFu)},
      {"more points than a line holds", tools::pat::Write(many)},
      {"shorter than the count", {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PathLine* l = reinterpret_cast<PathLine*>(0x10);
    EXPECT_EQ(Path_FromData(&l, c.file.data(), uint32_t(c.file.size())), kPathFailed);
    EXPECT_EQ(l, nullptr);
  }
  // The count checked against the size given, not the buffer behind it.
  const std::vector<uint8_t> file = tools::pat::Write(two);
  PathLine* l = nullptr;
  EXPECT_EQ(Path_FromData(&l, file.data(), uint32_t(file.size() - 1)), kPathFailed);
  EXPECT_EQ(Path_FromData(&l, nullptr, 100), kPathFailed);
  EXPECT_EQ(Path_FromData(nullptr, file.data(), uint32_t(file.size())), kPathFailed);
  // The largest line is accepted.
  many.pop_back();
  PathLine* big = Line(many);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->count, kPathMaxPoints);
}

TEST_F(PathLineTest, AOnePointLineHasOneEmptySegment) {
  PathLine* l = Line({{4, -2, 9, 1}});
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->count, 1u);
  EXPECT_EQ(l->segments[0].length, 0.0f);
  EXPECT_EQ(l->totalLength, 0.0f);
  int seg = -1;
  EXPECT_EQ(Path_Nearest(l, V(10, 0, 10), 0, &seg), 0.0f);
  EXPECT_EQ(seg, 0);
  EXPECT_EQ(Path_Recover(l, V(500, 0, 500)), 0);
  EXPECT_EQ(Path_Progress(l, V(4, 0, 9), 0, 3, &seg), 0.0f);
}

TEST_F(PathLineTest, PointsAndDirectionsAreCopiedOrPointedAt) {
  PathLine* l = Square(100);
  ASSERT_NE(l, nullptr);
  Vec4 out = V(7, 7, 7, 7);
  EXPECT_EQ(Path_GetPoint(l, &out, 2), &out);
  EXPECT_EQ(out.x, 100.0f);
  EXPECT_EQ(out.z, 100.0f);
  EXPECT_EQ(Path_GetPoint(l, nullptr, 2), &l->points[2].position);
  EXPECT_EQ(Path_GetPointDir(l, &out, 3), &out);
  EXPECT_EQ(out.x, 100.0f);  // (100,0,0) - (0,0,0)
  EXPECT_EQ(Path_GetPointDir(l, nullptr, 1), &l->points[1].segment);
  // Nothing for index -1, an index past the line or no line; the out vector is untouched.
  out = V(7, 7, 7, 7);
  for (int index : {-1, 4, -5, 1000}) {
    EXPECT_EQ(Path_GetPoint(l, &out, index), nullptr) << index;
    EXPECT_EQ(Path_GetPointDir(l, &out, index), nullptr) << index;
  }
  EXPECT_EQ(Path_GetPoint(nullptr, &out, 0), nullptr);
  EXPECT_EQ(Path_GetPointDir(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(out.x, 7.0f);
  int seg = 99;
  EXPECT_EQ(Path_Nearest(nullptr, out, 0, &seg), 0.0f);
  EXPECT_EQ(seg, 99);
  EXPECT_EQ(Path_Recover(nullptr, out), 0);
  EXPECT_EQ(Path_Progress(nullptr, out, 0, 1, &seg), 0.0f);
}

TEST_F(PathLineTest, NearestGivesTheFirstSegmentTakenAndTheSignedOffset) {
  PathLine* small = Square(100);
  PathLine* big = Square(1000);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(big, nullptr);
  struct Case {
    const char* what;
    const PathLine* line;
    Vec4 position;
    int start;
    int segment;
    float offset;
  };
  const Case cases[] = {
      {"right of the first segment", small, V(3, 0, 40), 0, 0, 3},
      {"left of it", small, V(-4, 0, 40), 0, 0, -4},
      {"offset ignores height", small, V(2, -5, 40), 0, 0, 2},
      {"on the second segment", small, V(50, 0, 97), 0, 1, 3},
      {"found in a later round", small, V(30, 0, 50), 0, 0, 30},
      // At radius 54.5 segment 1 (50 away) is taken before segment 2 (40 away) is reached.
      {"first taken, not nearest", small, V(60, 0, 50), 0, 1, 50},
      {"before the first point", small, V(-3, 0, -3), 0, 0, -3},
      {"a negative start scans from 0", small, V(3, 0, 40), -3, 0, 3},
      // From segment 1 on, segment 3 (40 away) is the first within a radius (54.5).
      {"start past the segment, another one in reach", small, V(3, 0, 40), 1, 3, 40},
      {"on the first radius", small, V(20, 0, 90.5f), 0, 1, 9.5f},
      {"just outside it: the next round takes segment 0", small, V(20, 0, 90), 0, 0, 20},
      // Nothing from segment 1 on is within 200: the nearest point, point 1, names the segment.
      {"start past the segment, fall-back", big, V(3, 0, 700), 1, 1, 300},
      {"the same from the start", big, V(3, 0, 700), 0, 0, 3},
      {"more than 200 from every segment", big, V(600, -50, 700), 0, 2, 400},
      {"start past the end", small, V(3, 0, 40), 4, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int seg = -1;
    EXPECT_NEAR(Path_Nearest(c.line, c.position, c.start, &seg), c.offset, 1e-3f);
    EXPECT_EQ(seg, c.segment);
  }
  EXPECT_NEAR(Path_Nearest(small, V(3, 0, 40), 0, nullptr), 3.0f, 1e-4f);
}

TEST_F(PathLineTest, RecoverTakesTheNearestPointInTheHorizontalPlane) {
  PathLine* l = Line({{0, 0, 0, 1}, {10, -500, 0, 1}, {10, 0, 0, 1}, {40, 0, 0, 1}});
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(Path_Recover(l, V(10, 0, 1)), 1);      // a tie with point 2: the first
  EXPECT_EQ(Path_Recover(l, V(38, -900, 0)), 3);   // heights do not count
  EXPECT_EQ(Path_Recover(l, V(1, 0, 0)), 0);
  EXPECT_EQ(Path_Recover(l, V(999, 0, 0)), 3);     // 959 away: 919681 squared
  EXPECT_EQ(Path_Recover(l, V(1040, 0, 0)), 0);    // 1000 away from the nearest: too far
}

TEST_F(PathLineTest, ProgressAddsTheDistanceAlongTheSegmentToItsStartAndTheLaps) {
  PathLine* l = Square(100);
  PathLine* big = Square(1000);
  ASSERT_NE(l, nullptr);
  ASSERT_NE(big, nullptr);
  struct Case {
    const char* what;
    const PathLine* line;
    Vec4 position;
    int start, laps;
    int segment;
    float progress;
  };
  const float along_0 = std::sqrt(3.0f * 3.0f + 40.0f * 40.0f) - 3.0f;
  const float along_2 = std::sqrt(3.0f * 3.0f + 30.0f * 30.0f) - 3.0f;
  const Case cases[] = {
      {"on segment 0", l, V(3, 0, 40), 0, 0, 0, along_0},
      {"heights do not count", l, V(3, -500, 40), 0, 0, 0, along_0},
      {"two laps", l, V(3, 0, 40), 0, 2, 0, along_0 + 800.0f},
      {"on segment 2", l, V(97, 5, 70), 0, 1, 2, 200.0f + along_2 + 400.0f},
      // Just before the first point, within the first radius: the segment's start.
      {"before a point", l, V(-5, 0, -5), 0, 0, 0, 0.0f},
      // 10.5 from segment 1 and 20 from segment 0: the first round of 11 takes segment 1.
      {"the first radius is 11", l, V(20, 0, 89.5f), 0, 0, 1,
       100.0f + std::sqrt(400.0f + 10.5f * 10.5f) - 10.5f},
      // Far from every segment: the nearest point's segment; 400 across is beyond the radius
      // reached, so the side distance is the distance from the point and only the start counts.
      {"fall-back", big, V(600, 0, 700), 0, 0, 2, 2000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int seg = -1;
    EXPECT_NEAR(Path_Progress(c.line, c.position, c.start, c.laps, &seg), c.progress, 1e-3f);
    EXPECT_EQ(seg, c.segment);
  }
}

}  // namespace

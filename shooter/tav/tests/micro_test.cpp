// The microprogram's primitive block, read back from VU1 memory: unlit vertices worked four at
// a time give the bytes that one at a time gives, over a table of awkward positions.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/dma/gif.h"
#include "platform/dma/vu.h"
#include "platform/gs/regs.h"
#include "shooter/tav/nlformat.h"
#include "shooter/tav/nlvu1.h"

namespace tavtest {
namespace {

constexpr uint32_t kTop = kTavVu1BufA;

struct Point {
  float x, y, z;
  uint32_t rgba;
  float u, v;
};

using Quad = std::array<uint32_t, 4>;

// What one vertex of a block leaves in VU1 memory: its screen quadword and its four packet
// quadwords (ST, RGBAQ, FOG, XYZ2).
struct Made {
  Quad screen;
  Quad packet[4];
  bool operator==(const Made&) const = default;
};

class Micro : public ::testing::Test {
 protected:
  void SetUp() override {
    gif::Unit().Reset();
    gif::Unit().SetReceiver(nullptr);  // the kicked packets are not looked at here
    vu::Vu1().Reset();
    // The object header: row A, then a clip matrix with a perspective divide by -z (rows
    // lane x first) and a view matrix that keeps the point.
    PutFloats(kTavVu1Header + 1, {1.0f, 0.75f, 0.5f, 1.0f});
    const float clip[4][4] = {{300, 0, 0, 0}, {0, -200, 0, 0}, {-2048, -2048, -3e5f, -1}, {0, 0, 6e5f, 0}};
    const float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (uint32_t r = 0; r < 4; ++r) {
      PutFloats(kTavVu1Header + 3 + r, {clip[r][0], clip[r][1], clip[r][2], clip[r][3]});
      PutFloats(kTavVu1Header + 7 + r, {view[r][0], view[r][1], view[r][2], view[r][3]});
    }
    // Near plane at w 1; guard band about (2048, 2048) of half size 2000.
    PutFloats(kTavVu1Proj + 1, {0, 0, 0, 1.0f});
    PutFloats(kTavVu1Proj + 5, {-2048.0f, -2048.0f, 0, 2000.0f});
    // Fog: t = distance x 0.01 - 0.2 along -z.
    PutFloats(kTavVu1Fog + 2, {0.01f, -0.2f, 0, 0});
    PutFloats(kTavVu1Fog + 3, {0, 0, 1.0f, 0});
    vu::Vu1().Words(kTavVu1Material)[0] = 0x80604080;
  }

  void PutFloats(uint32_t qw, std::initializer_list<float> v) {
    std::memcpy(vu::Vu1().Floats(qw), std::data(v), 16);
  }

  // Runs the block of `points` (triangles, unlit) and returns what each vertex left.
  std::vector<Made> Run(const std::vector<Point>& points) {
    vu::Vu& vu1 = vu::Vu1();
    const uint32_t n = uint32_t(points.size());
    for (uint32_t i = 0; i < 4; ++i) {
      uint32_t* w = vu1.Words(kTop + i);
      const uint32_t value = i == 0 ? n : i == 1 ? kTavBlockFlagUnlit : gs::kTriangle << 15;
      w[0] = w[1] = w[2] = w[3] = value;
    }
    for (uint32_t i = 0; i < n; ++i) {
      const Point& p = points[i];
      const uint32_t v = kTop + 4 + 5 * i;
      PutFloats(v, {p.x, p.y, p.z, 1.0f});
      uint32_t* c = vu1.Words(v + 2);
      for (int k = 0; k < 4; ++k) c[k] = (p.rgba >> (8 * k)) & 0xff;
      PutFloats(v + 3, {p.u, p.v, 0, 0});
    }
    const uint32_t out = (vu1.Words(kTavVu1OutSel)[0] & 1) ? kTavVu1Out1 : kTavVu1Out0;
    vu1.SetTop(kTop);
    nlVu1Program(vu1, kTavSlotBlock);
    std::vector<Made> made(n);
    auto quad = [&](uint32_t qw) {
      Quad q;
      std::memcpy(q.data(), vu1.Words(qw), 16);
      return q;
    };
    for (uint32_t i = 0; i < n; ++i) {
      made[i].screen = quad(kTop + 4 + 5 * i + 4);
      for (uint32_t k = 0; k < 4; ++k) made[i].packet[k] = quad(out + 1 + 4 * i + k);
    }
    return made;
  }
};

TEST_F(Micro, FourVerticesAtOnceLeaveTheBytesOfOneAtATime) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Triangles of awkward points: inside, behind the near plane, on the camera plane (w 0),
  // past the guard band, not a number, infinite, depth past 2^31 (w 2e-4), fog at both ends.
  const std::vector<Point> points = {
      {0.5f, 0.25f, -20, 0xff804020, 0.25f, 0.75f},  {-3, 2, -50, 0x10203040, 1.5f, -0.5f},
      {1, -1, -400, 0x80808080, 0, 1},               {0, 0, 0, 0xffffffff, 0.5f, 0.5f},
      {1, 1, 5, 0x01020304, 2, 2},                   {0, 0, -1, 0x40404040, 1, 0},
      {1e4f, 0, -10, 0x11223344, 0.1f, 0.2f},        {0, -1e5f, -30, 0x55667788, 0.3f, 0.4f},
      {2, 2, -2, 0x99aabbcc, 0.5f, 0.6f},            {nan, 0, -10, 0xddeeff00, 0.7f, 0.8f},
      {0, inf, -10, 0x12345678, 0.9f, 1.0f},         {1, 1, -2e-4f, 0x87654321, 1.1f, 1.2f},
      {-0.0f, -0.0f, -1, 0x0f0f0f0f, -0.0f, 0},      {3, 3, -1e-30f, 0xf0f0f0f0, 4, 4},
      {0.25f, -0.25f, -1.0001f, 0x7f7f7f7f, 8, 9},   {-1, 1, -1e6f, 0x00000000, -1, -2},
      {0.1f, 0.1f, -99.5f, 0x12121212, 0.5f, 0.5f},  {-0.1f, 0.2f, -120, 0x34343434, 0.5f, 0.5f},
  };
  // Each triangle alone (three vertices, one at a time), then as the first three of four.
  for (size_t t = 0; t + 3 <= points.size(); t += 3) {
    SCOPED_TRACE(t);
    const std::vector<Point> three(points.begin() + t, points.begin() + t + 3);
    std::vector<Point> four = three;
    four.push_back(points[(t + 3) % points.size()]);
    const std::vector<Made> alone = Run(three), lanes = Run(four);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(alone[i], lanes[i]) << "vertex " << i;
  }
  // Twelve vertices in lanes against the same four triangles one at a time.
  const std::vector<Point> twelve(points.begin(), points.begin() + 12);
  const std::vector<Made> lanes = Run(twelve);
  for (size_t t = 0; t < 12; t += 3) {
    const std::vector<Made> alone = Run({twelve[t], twelve[t + 1], twelve[t + 2]});
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(alone[i], lanes[t + i]) << "vertex " << t + i;
  }
}

TEST_F(Micro, AVertexInFrontOfTheCameraLandsOnTheScreen) {
  const std::vector<Made> made = Run({{0.5f, 0.25f, -20, 0xff804020, 0.25f, 0.75f},
                                      {1, 1, 5, 0x01020304, 2, 2},
                                      {1, -1, -400, 0x80808080, 0, 1},
                                      {0, 0, -10, 0, 0, 0}});
  const Made& m = made[0];
  // Clip (0.5 x 300 + 20 x 2048, -0.25 x 200 + 20 x 2048, ., 20): the screen point over w in
  // 12.4 fixed point, inside the guard band about (2048, 2048).
  const float q = 1.0f / 20.0f;
  const uint32_t sx = uint32_t(int32_t(41110.0f * q * 16.0f)),
                 sy = uint32_t(int32_t(40910.0f * q * 16.0f));
  EXPECT_EQ(sx, 2055u * 16 + 8);
  EXPECT_EQ(m.screen[0], sx);
  EXPECT_EQ(m.screen[1], sy);
  EXPECT_EQ(m.screen[3], 0u);
  EXPECT_EQ(m.packet[3][0], sx & 0xffff);
  EXPECT_EQ(m.packet[3][1], sy & 0xffff);
  EXPECT_EQ(m.packet[3][3], 0u);  // the triangle is drawn
  // ST: the texture coordinates times Q, then Q.
  EXPECT_EQ(m.packet[0], (Quad{std::bit_cast<uint32_t>(0.25f * q), std::bit_cast<uint32_t>(0.75f * q),
                               std::bit_cast<uint32_t>(q), 0}));
  // RGBAQ: the colour x row A (1, 0.75, 0.5, 1) x the material colour (1, 0.5, 0.75, 1).
  EXPECT_EQ(m.packet[1], (Quad{0x20, 0x40 * 3 / 8, 0x80 * 3 / 8, 0xff}));
  // FOG: 20 x 0.01 - 0.2 is no fog: 255.
  EXPECT_EQ(m.packet[2], (Quad{0, 0, 0, 0xffu << 4}));
  // The vertex behind the camera is outside, and so its triangle is not drawn.
  EXPECT_EQ(made[1].screen[3], 1u);
  EXPECT_EQ(made[2].packet[3][3], 1u << 15);
}

}  // namespace
}  // namespace tavtest

/*
 * Turns camera settings into the matrices and the parameter block that place geometry on the GS
 * screen, for both the CPU and VU1. The depth range, viewport and projection setters keep their
 * results in shared globals and rebuild the combined camera matrix at once. Set the depth range
 * and viewport before the projection, because the projection call reads both when it sizes the
 * guard band and sends the block. The visibility test and point projection then work from that
 * stored state.
 */
#include "shooter/tav/nlview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dma/dmac.h"
#include "platform/dma/vif.h"
#include "platform/dma/vu.h"
#include "platform/gs/receiver.h"
#include "platform/gs/regs.h"
#include "shooter/tav/nldma.h"
#include "shooter/tav/nlformat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlsys.h"

TavViewport g_tavViewport;
TavDepthMap g_tavDepth;
TavView g_tavView;
TavMatrix g_tavProjection;
TavMatrix g_tavViewportMat;
TavMatrix g_tavCamera;
TavMatrix g_tavScreen;
float g_tavScreenScale[2];

namespace {

uint32_t F(float v) { return __builtin_bit_cast(uint32_t, v); }

TavMatrix CurrentMatrix() {
  TavMatrix m;
  nlMatGet(&m);
  return m;
}

// Swaps the projection's depth column for the GS mapping: a view-space point gets depth z * c + s
// and w = -z, so the divide gives -c - s / z. It must run after each change to the projection,
// depth mapping or viewport matrix, or g_tavCamera goes stale.
void RebuildCamera() {
  TavMatrix pp = g_tavProjection;
  pp.m[0][2] = 0;
  pp.m[1][2] = 0;
  pp.m[2][2] = g_tavDepth.c;
  pp.m[3][2] = g_tavDepth.s;
  nlMatMulTo(&g_tavCamera, pp, g_tavViewportMat);
}

}  // namespace

void nlViewSetZRange(float near, float far) {
  const TavDrawEnv* env = nlEnvGetCurrent();
  // The depth format comes from the default environment, so the call stops if another one is
  // current.
  if (env && env != nlEnvGetDefault()) nlStop("nlViewSetZRange");
  uint64_t zbuf = nlEnvGetDefault()->db.draw[0].zbuf.value;
  // ZBUF stores just the low four bits of the format; 0x30 restores the upper bits for the
  // compare.
  uint32_t psm = gs::Bits(zbuf, 24, 4) | 0x30;
  g_tavDepth.zmax = (psm == gs::kPSMZ16 || psm == gs::kPSMZ16S) ? 1048575.0f : 268435456.0f;
  g_tavDepth.near = near;
  g_tavDepth.far = far;
  // With these factors z = -near lands on zmax and z = -far on 0, so larger depth values are
  // nearer.
  g_tavDepth.c = nlDivSafe(g_tavDepth.zmax * near, far - near);
  g_tavDepth.s = nlDivSafe(g_tavDepth.zmax * near * far, far - near);
  RebuildCamera();
}

void nlViewCalcCentre() {
  const TavViewport& v = g_tavViewport;
  TavMatrix m{};
  m.m[0][0] = v.width / 2;
  // Negated because view-space y points up while GS lines count downwards.
  m.m[1][1] = -v.height / 2;
  m.m[2][2] = 1;
  m.m[3][0] = v.x + v.width / 2;
  m.m[3][1] = v.y + v.height / 2;
  m.m[3][3] = 1;
  g_tavViewportMat = m;
}

void nlViewSendViewport() {
  const TavScreenConfig& cfg = g_tavConfig;
  const int ff = nlSysFieldFactor();
  // Viewport coordinates centre on 2048, scissor coordinates start at the frame's corner. For a
  // 640-wide frame offx is 1728, so a 640-wide viewport at x 1728 gives the inclusive range 0 to
  // 639.
  int offx = 2048 - cfg.first.width / 2;
  int offy = 2048 - cfg.first.height / ff / 2;
  int x0 = std::max(0, int(g_tavViewport.x) - offx);
  int y0 = std::max(0, int(g_tavViewport.y) - offy);
  int x1 = std::max(x0, x0 + int(g_tavViewport.width) - 1);
  int y1 = std::max(y0, y0 + int(g_tavViewport.height) - 1);
  uint64_t sc = gs::MakeScissor(uint32_t(x0), uint32_t(x1), uint32_t(y0), uint32_t(y1));
  TavAdWrite regs[2] = {{sc, gs::kSCISSOR_1}, {sc, gs::kSCISSOR_2}};
  bool started = nlDmaEnterRing();
  nlDmaSendAd(regs, 2);
  nlDmaLeaveRing(started);
}

void nlViewSetViewport(float x, float y, float width, float height) {
  const float ff = float(nlSysFieldFactor());
  g_tavViewport.x = x;
  g_tavViewport.y = y / ff;
  g_tavViewport.width = width;
  g_tavViewport.height = height / ff;
  g_tavViewport.offsetX = g_tavViewport.x;
  g_tavViewport.offsetY = g_tavViewport.y;
  // The viewport matrix comes first, since RebuildCamera multiplies by it.
  nlViewCalcCentre();
  RebuildCamera();
  g_tavScreenScale[0] = g_tavView.sx * g_tavViewport.width;
  g_tavScreenScale[1] = g_tavView.sy * g_tavViewport.height;
  g_tavView.halfWidth = g_tavViewport.width / 2;
  g_tavView.halfHeight = g_tavViewport.height / 2;
  nlViewSendViewport();
}

void nlViewBuildProjectionBlock(uint32_t w[14][4]) {
  // Words left zero beside the UNPACK and MSCAL codes act as VIF NOPs.
  std::memset(w, 0, 14 * 16);
  const TavViewport& vp = g_tavViewport;
  const TavDepthMap& d = g_tavDepth;
  const TavView& v = g_tavView;
  const TavScreenConfig& cfg = g_tavConfig;
  float W = vp.width, H = vp.height;
  float cx = vp.x + W / 2, cy = vp.y + H / 2;
  float G = g_tavView.guard;
  float fn = v.far - v.near;
  auto row = [&](int q, float a, float b, float c, float e) {
    w[q][0] = F(a);
    w[q][1] = F(b);
    w[q][2] = F(c);
    w[q][3] = F(e);
  };
  w[0][0] = uint32_t(dma::MakeTag(dma::kCnt, 13, 0));
  w[1][3] = vif::Unpack(vif::kV4_32, 11, 0, false, true);
  // The third word is the far plane's depth before the divide, z * c + s at z = -far; the next row
  // holds the same for near.
  row(2, v.sx * W, v.sy * H, d.s - d.c * v.far, v.far);
  row(3, float(cfg.first.width / 2), float(cfg.first.height / 2 / nlSysFieldFactor()),
      d.s - d.c * v.near, v.near);
  // These four rows form a matrix that centres x and y and maps a third component from near..far
  // to -G/2..G/2, matching the G/2 in the fourth.
  row(4, 1, 0, 0, 0);
  row(5, 0, 1, 0, 0);
  row(6, 0, 0, nlDivSafe(G, fn), 0);
  row(7, -cx, -cy, -nlDivSafe(G * v.near, fn) - G / 2, G / 2);
  // Same centring, but the third component is a constant 1, so distance has no effect.
  row(8, 1, 0, 0, 0);
  row(9, 0, 1, 0, 0);
  row(10, 0, 0, 0, 0);
  row(11, -cx, -cy, 1, G / 2);
  row(12, nlDivSafe(G, W), nlDivSafe(G, H), 0, 0);
  w[13][0] = vif::Code(vif::kMscal, 0, kTavSlotProjection);
}

void nlViewSetProjection(float sx, float sy, float near, float far) {
  TavView& v = g_tavView;
  const TavViewport& vp = g_tavViewport;
  v.near = near;
  v.far = far;
  v.invNear = nlRecipSafe(near);
  v.sx = sx;
  v.sy = sy;
  v.maxScale = std::max(sx * vp.width, sy * vp.height);
  // A sphere touches a slanted side plane when its centre is radius / cos(half angle) away along
  // the axis, not just radius.
  v.sphereX = nlRecipSafe(std::cos(std::atan(nlRecipSafe(sx))));
  v.sphereY = nlRecipSafe(std::cos(std::atan(nlRecipSafe(sy))));
  v.halfWidth = vp.width / 2;
  v.halfHeight = vp.height / 2;
  float ex = std::fabs(2048 - vp.x + vp.width / 2), ey = std::fabs(2048 - vp.y + vp.height / 2);
  // For x 1728 and width 640, ex is 320 + 320 = 640; if ey is smaller, the guard is 4096 - 1280 =
  // 2816.
  v.guard = 4096 - 2 * std::max(ex, ey);
  g_tavScreenScale[0] = sx * vp.width;
  g_tavScreenScale[1] = sy * vp.height;

  TavMatrix p{};
  p.m[0][0] = sx;
  p.m[1][1] = sy;
  p.m[2][2] = -nlDivSafe(far + near, far - near);
  p.m[2][3] = -1;
  p.m[3][2] = -nlDivSafe(2 * far * near, far - near);
  g_tavProjection = p;
  RebuildCamera();

  // vf24-vf27 := P x current; the current matrix becomes the same.
  nlMatMul(&p);
  TavMatrix pc = CurrentMatrix();
  // nlViewSphereVisible reads its volume back from vf24-vf27, so they must stay intact between the
  // calls.
  for (int r = 0; r < 4; ++r) vu::Vu0().SetVf(24 + r, pc.m[r][0], pc.m[r][1], pc.m[r][2], pc.m[r][3]);

  bool started = nlDmaEnterRing();
  nlDmaWaitSpr();
  uint32_t* w = nlDmaSprWords(14);
  uint32_t block[14][4];
  nlViewBuildProjectionBlock(block);
  std::memcpy(w, block, sizeof block);
  nlDmaSendMFifo(14);
  nlDmaLeaveRing(started);
}

// The angle is vertical and halved as an integer: 0xaab becomes 0x555, about 7.5 degrees, giving
// sy near 7.6 and, at aspect 4/3, sx near 5.7.
void nlViewSetPerspective(int fovAngle, float aspect, float near, float far) {
  float t = nlTanAngle(fovAngle / 2);
  float sy = nlRecipSafe(t);
  float sx = nlDivSafe(sy, aspect);
  nlViewSetProjection(sx, sy, near, far);
}

// Takes a snapshot, so call it again after the current matrix or the camera changes and before
// nlViewProject.
void nlViewSetScreenMatrix() {
  TavMatrix c = CurrentMatrix();
  nlMatMulTo(&g_tavScreen, c, g_tavCamera);
}

void nlViewProject(const float* point, float* out2) {
  const TavMatrix& m = g_tavScreen;
  float r[4];
  for (int j = 0; j < 4; ++j)
    r[j] = point[0] * m.m[0][j] + point[1] * m.m[1][j] + point[2] * m.m[2][j] + m.m[3][j];
  out2[0] = nlDivSafe(r[0], r[3]) - g_tavViewport.offsetX;
  out2[1] = nlDivSafe(r[1], r[3]) - g_tavViewport.offsetY;
}

int nlViewSphereVisible(const float* centre, float radius, int farTest) {
  vu::Vu& vu0 = vu::Vu0();
  TavMatrix vol;
  for (int r = 0; r < 4; ++r) std::memcpy(vol.m[r], vu0.Vf(24 + r).data(), 16);
  TavMatrix cm;
  nlMatMulTo(&cm, CurrentMatrix(), vol);
  float c[4];
  for (int j = 0; j < 4; ++j)
    c[j] = centre[0] * cm.m[0][j] + centre[1] * cm.m[1][j] + centre[2] * cm.m[2][j] + cm.m[3][j];
  float r = radius * 1.0f;
  // Scaling by the volume's diagonal brings the radius into the same units as the transformed
  // centre.
  float rx = r * g_tavView.sphereX * vol.m[0][0];
  float ry = r * g_tavView.sphereY * vol.m[1][1];
  float dx = std::max(std::fabs(c[0]) - rx, 0.0f);
  float dy = std::max(std::fabs(c[1]) - ry, 0.0f);
  float w = c[3];
  // The absolute value keeps the side test usable when the centre is behind the eye and w is
  // negative.
  if (dx > std::fabs(w) || dy > std::fabs(w)) return 0;
  // Rejects spheres wholly before the near plane: with near 0.3 and radius 2, w must be at least
  // -1.7.
  if (g_tavView.near - r - w > 0) return 0;
  if (farTest && g_tavView.far + r - w < 0) return 0;
  return 1;
}

int nlObjInView(const void* object, int farTest) {
  const auto* b = static_cast<const uint8_t*>(object);
  float centre[3], radius;
  std::memcpy(centre, b + 0x0c, 12);
  std::memcpy(&radius, b + 0x18, 4);
  return nlViewSphereVisible(centre, radius, farTest);
}

// Without the far test, a sphere beyond the far plane still counts as visible.
int nlObjIsVisible(const void* object) { return nlObjInView(object, 0); }

void nlDummy(void* /*record*/, void* /*vector*/) {}

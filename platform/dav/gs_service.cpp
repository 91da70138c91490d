/*
 * Keeps the display set-up in one state object and turns it into GS environments and packets. The
 * setters store values; the build calls copy them into the two draw environments and the general
 * packet, and GsSendGeneralPacket puts them. GsFlip then alternates the buffers, while
 * GsChainDrawRegs looks one flip ahead for chains still being built. The display mode has to come
 * before the frame size, and the frame size before building or flipping.
 */
#include "platform/dav/gs_service.h"

#include "platform/dav/gs_memory.h"

#include <cstring>

#include "platform/core/machine.h"
#include "platform/gs/gif_tag.h"
#include "platform/gs/graph.h"
#include "platform/gs/receiver.h"

namespace dav {
namespace {

constexpr int kEnvRegs = 8;
// A register's position here is its index in `env` and `env_set`, and also fixes the order of
// writes in the general packet.
constexpr uint8_t kEnvOrder[kEnvRegs] = {gs::kFOGCOL,     gs::kALPHA_1, gs::kTEST_1, gs::kCLAMP_1,
                                         gs::kPRMODECONT, gs::kTEXA,    gs::kTEX1_1, gs::kPRMODE};

struct Service {
  bool mode_set = false;
  uint32_t mode_word = 0;
  int32_t psm = 0;
  int32_t zpsm = -1;  // -1: no depth buffer
  bool sized = false;
  int32_t width = 0, height = 0;
  gs::DBuff db{};
  bool draw_built = false;
  bool general_built = false;
  // Sent as one block: the GIF tag's quadword, then the register writes directly behind it.
  struct alignas(16) General {
    uint64_t tag[2];
    gs::AdReg regs[kEnvRegs];
  } general{};
  uint64_t env[kEnvRegs] = {};
  bool env_set[kEnvRegs] = {};
  uint8_t clear_rgba[4] = {0, 0, 0, 0x80};
  uint32_t clear_depth = 0;
  uint64_t clear_test = 0;
  bool clear_on = false;
  int32_t draw_buffer = 0;
  int32_t last_half = 0;
  uint32_t flips = 0;
};
Service g;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { g = Service{}; });

bool InterlacedFrameMode() { return gs::Interlaced() && gs::FieldFrameMode() == 1; }

int EnvIndex(uint8_t reg) {
  for (int i = 0; i < kEnvRegs; ++i) {
    if (kEnvOrder[i] == reg) return i;
  }
  return -1;
}

// The clears follow the colour, depth and test in force and each buffer's environment.
void RebuildClears() {
  // Before a frame size there are no buffers to clear. The stored values are not lost, as
  // GsSetFrameSize calls this again.
  if (!g.sized) return;
  for (int i = 0; i < 2; ++i) {
    gs::SetDefClear(&g.db.clear[i], g.db.draw[i], g.clear_rgba[0], g.clear_rgba[1],
                    g.clear_rgba[2], g.clear_rgba[3], g.clear_depth);
    // A test of 0 means none was given and keeps the one SetDefClear chose.
    if (g.clear_test != 0) g.db.clear[i].test.value = g.clear_test;
  }
  g.db.clear_on = g.clear_on ? 1 : 0;
}

}  // namespace

int GsSetDisplayMode(uint32_t word) {
  const uint32_t mode = word & kGsModeMask;
  const uint32_t pixel = (word >> kGsPixelShift) & 3;
  const uint32_t depth = (word >> kGsDepthShift) & 7;
  // The mask 0x76f covers the three fields, so a stray bit elsewhere is refused. The word 0x143
  // passes as mode 3 (PAL, interlaced, frame), pixel code 2 (PSMCT16) and depth code 1 (PSMZ32).
  if (mode > 5 || depth > 4 || (word & ~0x76fu) != 0) return 1;
  static constexpr int32_t kPsm[4] = {0x00, 0x01, 0x02, 0x0a};
  static constexpr int32_t kZpsm[5] = {-1, 0x30, 0x31, 0x32, 0x3a};
  const bool pal = mode == 2 || mode == 3 || mode == 5;
  const bool interlace = mode != 0 && mode != 2;
  const bool field = mode >= 4;
  gs::ResetGraph(0, interlace ? 1 : 0, pal ? gs::kVideoPal : gs::kVideoNtsc, field ? 0 : 1);
  g.mode_set = true;
  g.mode_word = word;
  g.psm = kPsm[pixel];
  g.zpsm = kZpsm[depth];
  // A new mode can change both formats, so the frame size and both packets must be done again.
  // Clear settings and environment registers are kept.
  g.sized = false;
  g.draw_built = false;
  g.general_built = false;
  g.draw_buffer = 0;
  g.last_half = 0;
  return 0;
}

int GsSetFrameSize(int32_t width, int32_t height) {
  if (!g.mode_set || width < 1 || width > 2048 || height < 1 || height > 2048) return 1;
  g.width = width;
  g.height = height;
  const int ztest = g.zpsm < 0 ? 0 : 2;
  gs::SetDefDBuff(&g.db, g.psm, width, height, ztest, g.zpsm < 0 ? 0 : g.zpsm, 0);
  // The two frame buffers and the depth buffer lie at the start of GS memory, one after another:
  // the memory manager keeps its blocks clear of them.
  const uint32_t w = uint32_t(width), h = uint32_t(height);
  // For 640 x 448 in PSMCT32 a buffer is 10 x 14 pages, 286720 words. Two of them and a PSMZ24
  // depth buffer reserve 860160 of the 1048576 words.
  SetGsReserved(2 * GsImageWords(w, h, g.psm) + (g.zpsm < 0 ? 0 : GsImageWords(w, h, g.zpsm)));
  g.sized = true;
  RebuildClears();
  return 0;
}

int GsSetClearColor(uint8_t r, uint8_t gr, uint8_t b, uint8_t a) {
  g.clear_rgba[0] = r;
  g.clear_rgba[1] = gr;
  g.clear_rgba[2] = b;
  g.clear_rgba[3] = a;
  RebuildClears();
  return 0;
}

int GsSetClearDepth(uint32_t depth) {
  g.clear_depth = depth;
  RebuildClears();
  return 0;
}

int GsSetClearTest(uint64_t test) {
  g.clear_test = test;
  g.clear_on = true;
  RebuildClears();
  return 0;
}

int GsSetEnvReg(uint8_t reg, uint64_t value) {
  const int i = EnvIndex(reg);
  if (i < 0) return 1;
  g.env[i] = value;
  g.env_set[i] = true;
  return 0;
}

// TEST_1 and PRMODECONT are also part of each draw environment, which is put after the general
// packet; copying them here keeps the two in agreement. A register never set leaves the
// environment's own value.
int GsBuildDrawPacket() {
  if (!g.sized) return 1;
  const int ti = EnvIndex(gs::kTEST_1);
  const int pi = EnvIndex(gs::kPRMODECONT);
  for (int i = 0; i < 2; ++i) {
    if (g.env_set[ti]) g.db.draw[i].test.value = g.env[ti];
    if (g.env_set[pi]) g.db.draw[i].prmodecont.value = g.env[pi];
  }
  RebuildClears();
  g.draw_built = true;
  return 0;
}

int GsBuildGeneralPacket() {
  if (!g.sized) return 1;
  std::memset(&g.general, 0, sizeof(g.general));
  uint32_t n = 0;
  for (int i = 0; i < kEnvRegs; ++i) {
    // Registers never set are left out and the rest packed without gaps, so the tag's count
    // matches the entries.
    if (g.env_set[i]) g.general.regs[n++] = gs::AdReg{g.env[i], kEnvOrder[i]};
  }
  const gif::Tag tag = gif::MakeAdTag(n);
  g.general.tag[0] = tag.lo;
  g.general.tag[1] = tag.hi;
  g.general_built = true;
  return 0;
}

int GsSendGeneralPacket() {
  if (!g.draw_built || !g.general_built) return 1;
  // The low 15 bits of a GIF tag are its loop count; with no register set there is nothing to
  // send.
  if ((g.general.tag[0] & 0x7fff) != 0) gs::SendAdPacket(&g.general);
  gs::PutDispEnv(&g.db.disp[g.draw_buffer]);
  gs::PutDrawEnv(&g.db.draw[g.draw_buffer]);
  return 0;
}

int GsFlip(int half) {
  if (!g.sized) return 1;
  g.draw_buffer ^= 1;
  // Stored as 0 or 1 whatever was passed, because GsChainDrawRegs computes 1 - last_half.
  g.last_half = half ? 1 : 0;
  gs::SetHalfOffset(&g.db.draw[g.draw_buffer], 2048, 2048,
                    InterlacedFrameMode() ? g.last_half : 0);
  // The clear may run with its own test, so the buffer's drawing test is put back after it. This
  // and the offset must be set before SwapDBuff uses the environments.
  g.db.clear[g.draw_buffer].test_after.value = g.db.draw[g.draw_buffer].test.value;
  gs::SwapDBuff(&g.db, g.draw_buffer);
  ++g.flips;
  return 0;
}

GsDrawRegs GsChainDrawRegs() {
  if (!g.sized) return GsDrawRegs{0, 0, 0, 0};
  // Works on a copy, so the environment that GsFlip will use stays unchanged. With draw buffer 0
  // and last half 1 in interlaced frame mode, the result is buffer 1 with half 0, on the basis
  // that fields alternate.
  gs::DrawEnv next = g.db.draw[g.draw_buffer ^ 1];
  gs::SetHalfOffset(&next, 2048, 2048, InterlacedFrameMode() ? 1 - g.last_half : 0);
  return GsDrawRegs{next.frame.value, next.zbuf.value, next.scissor.value, next.xyoffset.value};
}

GsServiceState GsState() {
  GsServiceState s{};
  s.mode_word = g.mode_word;
  s.width = g.width;
  s.height = g.height;
  s.draw_buffer = g.draw_buffer;
  s.last_half = g.last_half;
  s.flips = g.flips;
  std::memcpy(s.clear_rgba, g.clear_rgba, 4);
  s.clear_depth = g.clear_depth;
  s.clear_on = g.clear_on;
  return s;
}

// Clears this service alone; the words reserved in the GS memory manager stay reserved.
void GsResetService() { g = Service{}; }

}  // namespace dav

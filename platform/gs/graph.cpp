/*
 * Prepares and applies the GS state for double-buffered drawing, and moves images to and from
 * local memory. The SetDef functions only fill structures with register values; PutDispEnv and
 * SendAdPacket later write them to the GS. ResetGraph records the video mode that SetDefDispEnv
 * reads, so it has to run before the display environments are built. The hook set by SetPathSync
 * runs before environments, packets and image transfers touch the registers.
 */
#include "platform/gs/graph.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/hardware.h"
#include "platform/gs/gif_tag.h"
#include "platform/gs/gs.h"

namespace gs {
namespace {

// These defaults, interlaced NTSC in field mode, hold until ResetGraph is called.
struct VideoMode {
  int interlace = 1;
  int video = kVideoNtsc;
  int ffmd = 0;
} g_video;

PathSync g_path_sync = nullptr;

bool Is16Bit(int psm) { return psm == kPSMCT16 || psm == kPSMCT16S || psm == kPSMZ16 ||
                               psm == kPSMZ16S; }

}  // namespace

int SyncPaths(int mode) { return g_path_sync ? g_path_sync(mode, 0) : 0; }
void SetPathSync(PathSync sync) { g_path_sync = sync; }

// Only mode 0 resets the GS and turns the display off; other modes just rewrite the video
// registers. Any video value but kVideoPal is taken as NTSC.
int ResetGraph(int mode, int interlace, int video, int ffmd) {
  Gs& gs = Get();
  g_video.interlace = interlace ? 1 : 0;
  g_video.video = video == kVideoPal ? kVideoPal : kVideoNtsc;
  g_video.ffmd = ffmd ? 1 : 0;
  if (mode == 0) {
    gs.WritePrivileged(kCSR, kCsrReset);
    gs.WritePrivileged(kIMR, 0xff00);
    gs.WritePrivileged(kPMODE, 0);
  }
  // SMODE1: CMOD (bits 13-14) names the colour system; the clock fields are plausible values.
  uint64_t smode1 = (g_video.video == kVideoPal ? uint64_t{3} : uint64_t{2}) << 13 |
                    uint64_t{4} << 16 | 0x2;
  gs.WritePrivileged(kSMODE1, smode1);
  gs.WritePrivileged(kSMODE2, MakeSmode2(uint32_t(g_video.interlace), uint32_t(g_video.ffmd)));
  gs.WritePrivileged(kSRFSH, 8);
  return 0;
}

int VideoStandard() { return g_video.video; }
bool Interlaced() { return g_video.interlace != 0; }
int FieldFrameMode() { return g_video.ffmd; }

uint32_t BufferPages(int psm, int w, int h) {
  bool b16 = Is16Bit(psm);
  // A page is 64x32 pixels at 32 bits and 64x64 at 16 bits, and partial pages count whole: 640x448
  // takes 10 * 14 = 140 pages or 10 * 7 = 70.
  uint32_t pw = 64, ph = b16 ? 64 : 32;
  return ((uint32_t(w) + pw - 1) / pw) * ((uint32_t(h) + ph - 1) / ph);
}

void SetDefDispEnv(DispEnv* disp, int psm, int w, int h, int dx, int dy, uint32_t fbp) {
  std::memset(disp, 0, sizeof(*disp));
  w = std::max(w, 1);
  h = std::max(h, 1);
  // The picture is stretched to about 2560 clocks: w = 640 gives magh 3, a factor of 4. The clamp
  // keeps the value within its four bits, and w is at least 1 here, so the division is defined.
  int magh = std::clamp(2560 / w - 1, 0, 15);
  bool pal = g_video.video == kVideoPal;
  int x0 = pal ? 656 : 636;
  int y0 = g_video.interlace ? (pal ? 72 : 50) : (pal ? 36 : 25);
  // In interlaced frame mode each buffer row fills two raster lines, so h = 224 needs a display
  // 448 lines high.
  int lines = (g_video.interlace && g_video.ffmd) ? 2 * h : h;
  // Only read circuit 2 is enabled, which is why PutDispEnv writes DISPFB2 and DISPLAY2 and leaves
  // circuit 1 alone.
  disp->pmode = MakePmode(false, true, 1, 0, 0, 0);
  disp->smode2 = MakeSmode2(uint32_t(g_video.interlace), uint32_t(g_video.ffmd));
  disp->dispfb = MakeDispfb(fbp, uint32_t(w + 63) / 64, uint32_t(psm), 0, 0);
  disp->display = MakeDisplay(uint32_t(x0 + dx * (magh + 1)), uint32_t(y0 + dy), uint32_t(magh), 0,
                              uint32_t(w * (magh + 1) - 1), uint32_t(lines - 1));
  disp->bgcolor = 0;
}

void SetDefDrawEnv(DrawEnv* draw, int psm, int w, int h, int ztest, int zpsm, uint32_t fbp,
                   uint32_t zbp) {
  std::memset(draw, 0, sizeof(*draw));
  // The count must equal the number of register entries filled in below, since SendAdPacket sends
  // as many as the tag says.
  const gif::Tag draw_tag = gif::MakeAdTag(8);
  draw->tag[0] = draw_tag.lo;
  draw->tag[1] = draw_tag.hi;
  uint32_t fbw = uint32_t(w + 63) / 64;
  draw->frame = {MakeFrame(fbp, fbw, uint32_t(psm)), kFRAME_1};
  // ztest 0 means no depth buffering: depth writes are masked here and the test below is set to
  // always pass.
  draw->zbuf = {MakeZbuf(zbp, uint32_t(zpsm), ztest == 0), kZBUF_1};
  // Offsets are in sixteenths of a pixel and put primitive coordinate 2048 at the buffer's centre:
  // w = 640 gives 1728 << 4 = 27648.
  draw->xyoffset = {MakeXyoffset(uint32_t(2048 - w / 2) << 4, uint32_t(2048 - h / 2) << 4),
                    kXYOFFSET_1};
  draw->scissor = {MakeScissor(0, uint32_t(w - 1), 0, uint32_t(h - 1)), kSCISSOR_1};
  draw->prmodecont = {1, kPRMODECONT};
  draw->colclamp = {1, kCOLCLAMP};
  draw->dthe = {Is16Bit(psm) ? 1u : 0u, kDTHE};
  draw->test = {ztest == 0 ? MakeTest(0, 0, 0, 0, 0, 0, 1, 1)
                           : MakeTest(0, 0, 0, 0, 0, 0, 1, uint32_t(ztest)),
                kTEST_1};
}

void SetDefClear(ClearPacket* clear, const DrawEnv& draw, uint8_t r, uint8_t g, uint8_t b,
                 uint8_t a, uint32_t z) {
  std::memset(clear, 0, sizeof(*clear));
  const gif::Tag clear_tag = gif::MakeAdTag(6);
  clear->tag[0] = clear_tag.lo;
  clear->tag[1] = clear_tag.hi;
  // The scissor holds inclusive far corners, so + 1 recovers the size. The sprite then starts at
  // the drawing offset and covers the whole buffer.
  uint32_t w = Bits(draw.scissor.value, 16, 11) + 1, h = Bits(draw.scissor.value, 48, 11) + 1;
  uint32_t ofx = Bits(draw.xyoffset.value, 0, 16), ofy = Bits(draw.xyoffset.value, 32, 16);
  clear->test = {MakeTest(0, 0, 0, 0, 0, 0, 1, 1), kTEST_1};
  clear->prim = {kSprite, kPRIM};
  clear->rgbaq = {MakeRgbaq(r, g, b, a), kRGBAQ};
  clear->xyz2a = {MakeXyz(ofx, ofy, z), kXYZ2};
  clear->xyz2b = {MakeXyz(ofx + (w << 4), ofy + (h << 4), z), kXYZ2};
  // Puts back the environment's own depth test, which the clear replaced with one that always
  // passes.
  clear->test_after = {draw.test.value, kTEST_1};
}

void SetDefDBuff(DBuff* db, int psm, int w, int h, int ztest, int zpsm, int clear) {
  std::memset(db, 0, sizeof(*db));
  uint32_t pages = BufferPages(psm, w, h);
  // Depth follows the two colour buffers: at 140 pages each they start at pages 0 and 140, and
  // depth at 280.
  uint32_t zbp = 2 * pages;
  for (int i = 0; i < 2; ++i) {
    SetDefDrawEnv(&db->draw[i], psm, w, h, ztest, zpsm, uint32_t(i) * pages, zbp);
    // Environment i shows the buffer that the other one draws into, so the picture on screen is
    // never the one being drawn.
    SetDefDispEnv(&db->disp[i], psm, w, h, 0, 0, uint32_t(1 - i) * pages);
    SetDefClear(&db->clear[i], db->draw[i], 0, 0, 0, 0x80, 0);
  }
  db->clear_on = clear ? 1 : 0;
}

void SetHalfOffset(DrawEnv* draw, int cx, int cy, int half) {
  int w = int(Bits(draw->scissor.value, 16, 11)) + 1;
  int h = int(Bits(draw->scissor.value, 48, 11)) + 1;
  uint32_t ofx = uint32_t(cx - w / 2) << 4;
  // The 8 is half a pixel in sixteenths, shifting the picture by half a line.
  uint32_t ofy = (uint32_t(cy - h / 2) << 4) + (half ? 8u : 0u);
  draw->xyoffset.value = MakeXyoffset(ofx, ofy);
}

void PutDispEnv(const DispEnv* disp) {
  SyncPaths(0);
  Gs& gs = Get();
  gs.WritePrivileged(kPMODE, disp->pmode);
  gs.WritePrivileged(kSMODE2, disp->smode2);
  gs.WritePrivileged(kDISPFB2, disp->dispfb);
  gs.WritePrivileged(kDISPLAY2, disp->display);
  gs.WritePrivileged(kBGCOLOR, disp->bgcolor);
}

void SendAdPacket(const void* packet) {
  SyncPaths(0);
  uint64_t q[2];
  const uint8_t* p = static_cast<const uint8_t*>(packet);
  std::memcpy(q, p, 16);
  // Each loop is read as one address and data quadword, so the tag must have NREG 1, and the
  // packet must hold nloop quadwords after it.
  uint32_t nloop = uint32_t(q[0] & 0x7fff);
  Gs& gs = Get();
  for (uint32_t i = 0; i < nloop; ++i) {
    std::memcpy(q, p + 16 * (i + 1), 16);
    gs.WriteRegister(uint8_t(q[1] & 0xff), q[0]);
  }
}

void PutDrawEnv(const DrawEnv* draw) { SendAdPacket(draw); }

int SwapDBuff(DBuff* db, int id) {
  // Only the low bit counts, so a running frame counter will do as id.
  int i = id & 1;
  PutDispEnv(&db->disp[i]);
  PutDrawEnv(&db->draw[i]);
  // The clear goes last because it draws with the frame, offset and scissor just sent.
  if (db->clear_on) SendAdPacket(&db->clear[i]);
  return Get().Field();
}

int SyncV(int /*mode*/) {
  Gs& gs = Get();
  // Waiting for the count to change means a call made during a blank still waits for the next one.
  uint64_t start = gs.VBlankCount();
  while (gs.VBlankCount() == start) platform::Spin();
  return gs.Field();
}

int WaitFinish() {
  Gs& gs = Get();
  while (!(gs.priv().csr & kCsrFinish)) platform::Spin();
  // Writing the bit back clears the flag, so the next call waits for a new FINISH event. Nothing
  // here requests one; it must already be on its way.
  gs.WritePrivileged(kCSR, kCsrFinish);
  return 0;
}

size_t ImageBytes(int psm, int w, int h) {
  uint64_t bits = uint64_t(std::max(w, 0)) * uint64_t(std::max(h, 0)) *
                  uint64_t(BitsPerPixel(uint32_t(psm)));
  // Rounds up to whole 64-bit words: three 16-bit pixels are 48 bits and take 8 bytes.
  return size_t((bits + 63) / 64 * 8);
}

void LoadImage(uint32_t bp, uint32_t bw, int psm, int x, int y, int w, int h, const void* data) {
  SyncPaths(0);
  Gs& gs = Get();
  gs.WriteRegister(kBITBLTBUF, MakeBitbltbuf(0, 0, 0, bp, bw, uint32_t(psm)));
  gs.WriteRegister(kTRXPOS, MakeTrxpos(0, 0, uint32_t(x), uint32_t(y)));
  gs.WriteRegister(kTRXREG, MakeTrxreg(uint32_t(w), uint32_t(h)));
  // Writing TRXDIR starts the transfer, so the three registers above must be set first.
  gs.WriteRegister(kTRXDIR, 0);
  size_t bytes = ImageBytes(psm, w, h);
  // The size without padding: three 24-bit pixels fill 9 bytes of the 16 sent. Only these are read
  // from the caller's data, and the rest stays zero.
  size_t exact = (uint64_t(w) * uint64_t(h) * uint64_t(BitsPerPixel(uint32_t(psm))) + 7) / 8;
  std::vector<uint64_t> words(bytes / 8);
  if (!words.empty()) std::memcpy(words.data(), data, std::min(bytes, exact));
  gs.WriteImage(words.data(), words.size());
}

void StoreImage(uint32_t bp, uint32_t bw, int psm, int x, int y, int w, int h, void* data) {
  SyncPaths(0);
  Gs& gs = Get();
  gs.WriteRegister(kBITBLTBUF, MakeBitbltbuf(bp, bw, uint32_t(psm), 0, 0, 0));
  gs.WriteRegister(kTRXPOS, MakeTrxpos(uint32_t(x), uint32_t(y), 0, 0));
  gs.WriteRegister(kTRXREG, MakeTrxreg(uint32_t(w), uint32_t(h)));
  gs.WriteRegister(kTRXDIR, 1);
  size_t bytes = ImageBytes(psm, w, h);
  size_t exact = (uint64_t(w) * uint64_t(h) * uint64_t(BitsPerPixel(uint32_t(psm))) + 7) / 8;
  std::vector<uint64_t> words(bytes / 8);
  // Whole words are read into a temporary buffer so that the padding never reaches the caller's
  // memory.
  gs.ReadImage(words.data(), words.size());
  if (!words.empty()) std::memcpy(data, words.data(), std::min(bytes, exact));
}

}  // namespace gs

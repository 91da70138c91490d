/*
 * Builds DMA chains as tags and data in emulated memory and hands them to VIF1. A chain moves from
 * open to waiting to sent, and its bytes stay counted in its half until ReleaseSent finds that
 * half free. Each append checks for room first and advances the used count last, so a refused
 * append leaves the chain as it was. All functions share one state object, which StartDma
 * replaces.
 */
#include "platform/dav/dma_service.h"

#include <cstring>
#include <vector>

#include "platform/core/memory.h"
#include "platform/dav/heap.h"
#include "platform/dma/dmac.h"
#include "platform/dma/library.h"
#include "platform/dma/registers.h"
#include "platform/dma/vif.h"

namespace dav {
namespace {

// A closed chain. Its link quadword is written twice: as an END tag on closing, then with the tag
// that joins it to the next chain on sending.
struct Segment {
  int half;
  uint32_t start;  // emulated address of the first tag
  uint32_t link;   // emulated address of the quadword kept for the link tag
};

struct Service {
  bool started = false;
  uint32_t base = 0;       // emulated address of the buffer
  uint32_t half_bytes = 0;
  int building = 0;        // the half new frames go into
  // Bytes taken in each half, counted from the half's base and always a multiple of 16. Several
  // chains can follow one another in one half.
  uint32_t used[2] = {0, 0};
  bool open = false;
  int open_half = 0;
  uint32_t open_start = 0;
  std::vector<Segment> waiting;  // closed, not sent
  std::vector<Segment> sent;     // sent, not released
};

Service& S() {
  static Service s;
  return s;
}

uint32_t HalfBase(const Service& s, int half) { return s.base + uint32_t(half) * s.half_bytes; }

// Room for `bytes` more in the open chain, keeping one quadword for its link tag.
bool Room(const Service& s, uint32_t bytes) {
  // The extra 16 bytes guarantee that CloseFrame can write its link tag without a check of its
  // own. With 64-byte halves and 32 bytes used, a 16-byte append just fits (32 + 16 + 16 = 64).
  return s.open && uint64_t(s.used[s.open_half]) + bytes + 16 <= s.half_bytes;
}

uint32_t End(const Service& s) { return HalfBase(s, s.open_half) + s.used[s.open_half]; }

void PutQword(uint32_t addr, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  const uint32_t w[4] = {w0, w1, w2, w3};
  std::memcpy(ee::Translate(addr, 16), w, 16);
}

// The DMA tag fills the lower 8 bytes of the quadword and the two VIF codes the upper 8, which
// reach the VIF because SendClosed sets tag transfer.
void PutTag(uint32_t addr, uint32_t id, uint32_t qwc, uint32_t ref, uint32_t vif0, uint32_t vif1) {
  const uint64_t tag = dma::MakeTag(id, qwc, ref);
  PutQword(addr, uint32_t(tag), uint32_t(tag >> 32), vif0, vif1);
}

// Sent chains are not looked at, since ReleaseSent has dropped them before it asks.
bool HalfBusy(const Service& s, int half) {
  if (s.open && s.open_half == half) return true;
  for (const Segment& seg : s.waiting) {
    if (seg.half == half) return true;
  }
  return false;
}

}  // namespace

int StartDma(uint32_t bytes) {
  Service& s = S();
  // Halves are whole quadwords: 100 bytes give 50, cut to 48 each. The minimum of 32 leaves room
  // for one tag and the link tag.
  const uint32_t half = (bytes / 2) & ~15u;
  if (half < 32) return 1;
  void* buffer = HeapAlloc(half * 2, 64);
  if (!buffer) buffer = ee::Memalign(64, half * 2);
  if (!buffer) return 1;
  s = Service{};
  s.started = true;
  s.base = ee::AddrOf(buffer);
  s.half_bytes = half;
  return 0;
}

bool DmaStarted() { return S().started; }

int OpenFrame() {
  Service& s = S();
  if (!s.started || s.open) return 1;
  if (s.used[s.building] + 16 > s.half_bytes) return 1;
  s.open = true;
  // Remembered apart from `building`, so a SwapBuffers while the chain is open does not move its
  // appends to the other half.
  s.open_half = s.building;
  s.open_start = HalfBase(s, s.building) + s.used[s.building];
  return 0;
}

int CloseFrame() {
  Service& s = S();
  if (!s.open) return 1;
  const uint32_t link = End(s);
  PutTag(link, dma::kEnd, 0, 0, 0, 0);  // replaced when the chain is sent
  s.used[s.open_half] += 16;
  s.waiting.push_back(Segment{s.open_half, s.open_start, link});
  s.open = false;
  return 0;
}

bool FrameOpen() { return S().open; }

int AppendFlush() {
  Service& s = S();
  if (!Room(s, 16)) return 1;
  PutTag(End(s), dma::kCnt, 0, 0, vif::Code(vif::kNop), vif::Code(vif::kFlush));
  s.used[s.open_half] += 16;
  return 0;
}

int AppendGif(const void* qwords, uint32_t qwc) {
  Service& s = S();
  // The limit on qwc is tested before Room, so qwc * 16 cannot overflow there.
  if (qwc == 0 || qwc > kMaxAppendQwords || !qwords || !Room(s, 16 + qwc * 16)) return 1;
  const uint32_t at = End(s);
  PutTag(at, dma::kCnt, qwc, 0, vif::Code(vif::kNop), vif::Code(vif::kDirect, 0, qwc));
  std::memcpy(ee::Translate(at + 16, qwc * 16), qwords, size_t(qwc) * 16);
  s.used[s.open_half] += 16 + qwc * 16;
  return 0;
}

// Only the tag takes chain space, whatever the size of the data. The data must be quadword aligned
// and mapped, because the tag carries its emulated address.
int AppendGifRef(const void* qwords, uint32_t qwc) {
  Service& s = S();
  if (qwc == 0 || qwc > kMaxAppendQwords || !qwords || !Room(s, 16)) return 1;
  const uint32_t addr = ee::AddrOf(qwords);
  if ((addr & 15) != 0 || !ee::IsMapped(addr, qwc * 16)) return 1;
  PutTag(End(s), dma::kRef, qwc, addr, vif::Code(vif::kNop), vif::Code(vif::kDirect, 0, qwc));
  s.used[s.open_half] += 16;
  return 0;
}

int AppendVu1(uint32_t vu1Addr, const void* qwords, uint32_t qwc) {
  Service& s = S();
  if (qwc == 0 || qwc > 256 || !qwords || !Room(s, 16 + qwc * 16)) return 1;
  const uint32_t at = End(s);
  // STCYCL with 1, 1 makes the unpack write consecutive quadwords, whatever cycle an earlier
  // packet set.
  PutTag(at, dma::kCnt, qwc, 0, vif::Code(vif::kStcycl, 0, 0x0101),
         vif::Unpack(vif::kV4_32, qwc, vu1Addr));
  std::memcpy(ee::Translate(at + 16, qwc * 16), qwords, size_t(qwc) * 16);
  s.used[s.open_half] += 16 + qwc * 16;
  return 0;
}

int AppendCall(uint32_t addr) {
  Service& s = S();
  if ((addr & 15) != 0 || !ee::IsMapped(addr, 16) || !Room(s, 16)) return 1;
  PutTag(End(s), dma::kCall, 0, addr, vif::Code(vif::kNop), vif::Code(vif::kNop));
  s.used[s.open_half] += 16;
  return 0;
}

// The mark is a byte offset in the half, not an address, and holds only while the same chain stays
// open.
uint32_t ChainMark() {
  const Service& s = S();
  return s.open ? s.used[s.open_half] : 0;
}

void ChainRewind(uint32_t mark) {
  Service& s = S();
  if (!s.open || mark > s.used[s.open_half]) return;
  // A mark below the chain's start would let new appends overwrite an earlier closed chain in the
  // same half.
  if (HalfBase(s, s.open_half) + mark < s.open_start) return;
  s.used[s.open_half] = mark;
}

int SendClosed() {
  Service& s = S();
  if (!s.started) return 1;
  if (s.waiting.empty()) return 0;
  for (size_t i = 0; i < s.waiting.size(); ++i) {
    const Segment& seg = s.waiting[i];
    if (i + 1 < s.waiting.size()) {
      PutTag(seg.link, dma::kNext, 0, s.waiting[i + 1].start, 0, 0);
    } else {
      PutTag(seg.link, dma::kEnd, 0, 0, 0, 0);
    }
  }
  dma::Channel* ch = dma::GetChannel(dma::kVif1);
  // The channel must finish its previous chain before its control register is rewritten and a new
  // start address given.
  dma::Sync(ch, 0);
  dma::WriteRegister(ch->base + dma::kChcr, dma::kChcrTte);
  dma::SendChain(ch, s.waiting.front().start);
  s.sent.insert(s.sent.end(), s.waiting.begin(), s.waiting.end());
  s.waiting.clear();
  return 0;
}

// Only the index changes. A half that has not been released keeps its used count, so new chains go
// after the old ones.
void SwapBuffers() {
  Service& s = S();
  s.building ^= 1;
}

void ReleaseSent() {
  Service& s = S();
  s.sent.clear();
  for (int half = 0; half < 2; ++half) {
    if (!HalfBusy(s, half)) s.used[half] = 0;
  }
}

void WaitDma() { dma::Sync(dma::GetChannel(dma::kVif1), 0); }

uint32_t ChainStart() {
  const Service& s = S();
  if (s.open) return s.open_start;
  if (!s.waiting.empty()) return s.waiting.back().start;
  return s.sent.empty() ? 0 : s.sent.back().start;
}

uint32_t ChainUsed() {
  const Service& s = S();
  return s.used[s.open ? s.open_half : s.building];
}

}  // namespace dav

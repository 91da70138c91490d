/*
 * Collects a DMA chain as quadwords in one static builder, then copies the finished list into
 * emulated memory, where its address becomes the handle. Begin opens the builder, the add calls
 * push tags that carry two VIF codes in their upper half, and End seals the list with RET and
 * records the handle. Release and Append look a handle up among the recorded ones before they use
 * it.
 */
#include "platform/dav/object_chain.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/core/memory.h"
#include "platform/dav/dma_service.h"
#include "platform/dma/dmac.h"
#include "platform/dma/vif.h"

namespace dav {
namespace {

using Qword = std::array<uint32_t, 4>;

struct Builder {
  bool open = false;
  bool batch = false;
  // While set, the end of q is raw data, so Building() refuses new tags: the DMA would take them
  // for quadwords of the block.
  bool block = false;
  size_t blockTag = 0;     // index of the open block's tag
  uint32_t blockCount = 0;
  std::vector<Qword> q;
};

Builder& B() {
  static Builder b;
  return b;
}

std::vector<uint32_t>& Live() {
  static std::vector<uint32_t> live;
  return live;
}

Qword Tag(uint32_t id, uint32_t qwc, uint32_t addr, uint32_t vif0, uint32_t vif1) {
  const uint64_t t = dma::MakeTag(id, qwc, addr);
  return Qword{uint32_t(t), uint32_t(t >> 32), vif0, vif1};
}

bool Building() {
  const Builder& b = B();
  return b.open && !b.block;
}

// A CNT tag with a count of 0 transfers no data, so the two codes are all it brings and the DMA
// goes on at the next quadword.
int Codes(uint32_t vif0, uint32_t vif1) {
  if (!Building()) return 1;
  B().q.push_back(Tag(dma::kCnt, 0, 0, vif0, vif1));
  return 0;
}

}  // namespace

int BeginObjectChain() {
  Builder& b = B();
  if (b.open) return 1;
  b = Builder{};
  b.open = true;
  b.q.push_back(Tag(dma::kCnt, 0, 0, vif::Code(vif::kStcycl, 0, 0x0101), vif::Code(vif::kNop)));
  return 0;
}

void AbandonObjectChain() { B() = Builder{}; }

bool ObjectChainOpen() { return B().open; }

int ObjectDoubleBuffer(uint32_t base, uint32_t offset) {
  // Both codes hold ten-bit addresses, enough for the 1024 quadwords of VU1 data memory.
  if (base > 0x3ff || offset > 0x3ff) return 1;
  return Codes(vif::Code(vif::kBase, 0, base), vif::Code(vif::kOffset, 0, offset));
}

int ObjectVu1Ref(uint32_t vu1Addr, const void* qwords, uint32_t qwc) {
  if (!Building() || !qwords || qwc == 0) return 1;
  const uint32_t addr = ee::AddrOf(qwords);
  // Checked for the whole range before the loop, so a refused call has pushed no piece.
  if ((addr & 15) != 0 || !ee::IsMapped(addr, qwc * 16)) return 1;
  Builder& b = B();
  // An UNPACK counts at most 256 quadwords. A qwc of 600 gives pieces of 256, 256 and 88, at
  // vu1Addr plus 0, 256 and 512.
  for (uint32_t done = 0; done < qwc;) {
    const uint32_t n = std::min<uint32_t>(256, qwc - done);
    b.q.push_back(Tag(dma::kRef, n, addr + done * 16, vif::Code(vif::kNop),
                      vif::Unpack(vif::kV4_32, n, vu1Addr + done, false, b.batch)));
    done += n;
  }
  return 0;
}

int ObjectGifRef(const void* qwords, uint32_t qwc) {
  if (!Building() || !qwords || qwc == 0 || qwc > kMaxAppendQwords) return 1;
  const uint32_t addr = ee::AddrOf(qwords);
  if ((addr & 15) != 0 || !ee::IsMapped(addr, qwc * 16)) return 1;
  B().q.push_back(Tag(dma::kRef, qwc, addr, vif::Code(vif::kNop),
                      vif::Code(vif::kDirect, 0, qwc)));
  return 0;
}

int ObjectBeginBatch() {
  if (!Building() || B().batch) return 1;
  B().batch = true;
  return 0;
}

int ObjectEndBatch() {
  if (!Building() || !B().batch) return 1;
  B().batch = false;
  return 0;
}

int ObjectOpenBlock(uint32_t vu1Addr) {
  if (!Building()) return 1;
  Builder& b = B();
  b.block = true;
  // An index and not a pointer, since later pushes may move the vector's storage.
  b.blockTag = b.q.size();
  b.blockCount = 0;
  b.q.push_back(Tag(dma::kCnt, 0, 0, vif::Code(vif::kNop),
                    vif::Unpack(vif::kV4_32, 0, vu1Addr, false, b.batch)));
  return 0;
}

int ObjectFillBlock(const void* qword) {
  Builder& b = B();
  if (!b.open || !b.block || !qword || b.blockCount >= 256) return 1;
  Qword v;
  std::memcpy(v.data(), qword, 16);
  b.q.push_back(v);
  ++b.blockCount;
  return 0;
}

int ObjectCloseBlock() {
  Builder& b = B();
  if (!b.open || !b.block) return 1;
  b.block = false;
  if (b.blockCount == 0) {
    // The tag is still the last element, so this removes just it. Left in, its UNPACK count of 0
    // would mean 256 quadwords to the VIF.
    b.q.resize(b.blockTag);  // nothing to unpack
    return 0;
  }
  Qword& t = b.q[b.blockTag];
  const uint64_t tag = dma::MakeTag(dma::kCnt, b.blockCount, 0);
  t[0] = uint32_t(tag);
  t[1] = uint32_t(tag >> 32);
  // The UNPACK count sits in bits 16 to 23: 3 quadwords give 0x00030000, and 256 is stored as 0,
  // which the VIF reads as 256.
  t[3] = (t[3] & ~0x00ff0000u) | (b.blockCount & 0xff) << 16;
  return 0;
}

int ObjectMscal(uint32_t addr) { return Codes(vif::Code(vif::kNop), vif::Code(vif::kMscal, 0, addr)); }
int ObjectMscnt() { return Codes(vif::Code(vif::kNop), vif::Code(vif::kMscnt)); }
int ObjectFlush() { return Codes(vif::Code(vif::kNop), vif::Code(vif::kFlush)); }

int EndObjectChain(uint32_t* handle) {
  if (!Building() || !handle || B().batch) return 1;
  Builder& b = B();
  b.q.push_back(Tag(dma::kRet, 0, 0, vif::Code(vif::kNop), vif::Code(vif::kNop)));
  const size_t bytes = b.q.size() * 16;
  void* mem = ee::Memalign(64, uint32_t(bytes));
  if (!mem) {
    // Takes the RET off again, so the chain can be extended or ended once more.
    b.q.pop_back();
    return 1;
  }
  std::memcpy(mem, b.q.data(), bytes);
  *handle = ee::AddrOf(mem);
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), *handle), live.end());  // after a memory reset
  live.push_back(*handle);
  b = Builder{};
  return 0;
}

int ReleaseObjectChain(uint32_t handle) {
  auto& live = Live();
  auto it = std::find(live.begin(), live.end(), handle);
  if (it == live.end() || !ee::IsMapped(handle, 16)) return 1;
  live.erase(it);
  ee::Free(ee::Translate(handle, 16));
  return 0;
}

int AppendObjectChain(uint32_t handle) {
  // The call refers to the chain by address, so the chain must not be released before the DMA has
  // run the frame.
  if (std::find(Live().begin(), Live().end(), handle) == Live().end()) return 1;
  return AppendCall(handle);
}

uint32_t ObjectChainCount() { return uint32_t(Live().size()); }

}  // namespace dav

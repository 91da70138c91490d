/*
 * Runs a DMA controller in software, moving 16-byte quadwords between RAM, the scratchpad and
 * attached peripherals. Register writes only change state; the data moves in Step, which gives the
 * channels turns until a whole pass moves nothing. RunChannel picks normal, source-chain or
 * destination-chain handling, and these share MoveRun for the data. A channel whose device refuses
 * or has no data keeps its registers and chain flags and goes on from there in a later pass. In
 * ring mode fromSPR writes a ring that VIF1 or GIF reads, up to the writer's address.
 */
#include "platform/dma/dmac.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/core/halt.h"
#include "platform/core/memory.h"
#include "platform/dma/gif.h"
#include "platform/dma/interrupts.h"
#include "platform/dma/vif.h"
#include "platform/dma/vu.h"

namespace dma {
namespace {

const char* const kNames[kChannels] = {"VIF0", "VIF1", "GIF",  "fromIPU", "toIPU",
                                       "SIF0", "SIF1", "SIF2", "fromSPR", "toSPR"};

class VifPort : public Peripheral {
 public:
  explicit VifPort(vif::Vif& v) : vif_(v) {}
  bool Accept(const uint32_t qw[4], uint32_t addr) override { return vif_.Accept(qw, addr); }
  uint32_t AcceptRun(const uint32_t* qws, uint32_t count, uint32_t addr) override {
    return vif_.AcceptRun(qws, count, addr);
  }
  bool AcceptTag(const uint32_t words[2], uint32_t addr) override {
    return vif_.AcceptTag(words, addr);
  }
  bool Work() override { return vif_.Process(); }

 private:
  vif::Vif& vif_;
};

class GifPort : public Peripheral {
 public:
  bool Accept(const uint32_t qw[4], uint32_t addr) override {
    return gif::Unit().Accept(3, qw, addr);
  }
  uint32_t AcceptRun(const uint32_t* qws, uint32_t count, uint32_t addr) override {
    return gif::Unit().AcceptRun(3, qws, count, addr);
  }
};

// A RAM address as the controller sees it (mirrors folded); scratchpad addresses give ~0.
uint32_t Phys(uint32_t addr) {
  if ((addr & 0x80000000u) || (addr & 0xf0000000u) == ee::kScratchBase) return ~0u;
  return addr & ee::kRamMask & ~15u;
}

// Tells whether data already counted in QWC at a chain start is the last, by the tag id in CHCR
// bits 28 to 30. A return tag ends the chain only at depth 0, with no call to go back to.
uint32_t ChainEnds(int id, uint32_t chcr) {
  uint32_t tid = (chcr >> 28) & 7;
  if (id == kFromSpr) return tid == kDestEnd;
  uint32_t asp = (chcr >> kChcrAspShift) & 3;
  return tid == kRefe || tid == kEnd || (tid == kRet && asp == 0);
}

// The channel whose registers lie at `addr` (each channel's 0x100 bytes from its base), or -1:
// by the 1 KB piece of the register area the address falls in.
int ChannelAt(uint32_t addr) {
  constexpr uint32_t kFirst = 0x10008000, kPieces = (0x1000d800 - kFirst) / 0x400;
  static constexpr auto kByPiece = [] {
    std::array<int8_t, kPieces> t{};
    t.fill(-1);
    for (int id = 0; id < kChannels; ++id) t[(kChannelBase[id] - kFirst) / 0x400] = int8_t(id);
    return t;
  }();
  if (addr < kFirst || addr - kFirst >= kPieces * 0x400) return -1;
  const int id = kByPiece[(addr - kFirst) / 0x400];
  return id >= 0 && addr - kChannelBase[id] < 0x100 ? id : -1;
}

}  // namespace

Controller::Controller() {
  static VifPort vif0(vif::Vif0());
  static VifPort vif1(vif::Vif1());
  static GifPort gif;
  ch_[kVif0].device = &vif0;
  ch_[kVif1].device = &vif1;
  ch_[kGif].device = &gif;
}

void Controller::Reset() {
  for (Channel& c : ch_) {
    // The device pointer is wiring, not register state, so it outlives the reset.
    Peripheral* device = c.device;
    c = Channel{};
    c.device = device;
  }
  ctrl_ = kCtrlDmae;
  stat_ = pcr_ = sqwc_ = rbsr_ = rbor_ = stadr_ = 0;
  enable_ = 0x1201;
}

// Gives the host pointer of a quadword, or null if it is unmapped or in RAM below kReservedEnd.
// With bit 31 set the address is a scratchpad offset that wraps at 16 KB, so 0x80004010 means
// offset 0x10.
uint8_t* QwordAt(uint32_t addr) {
  if (addr & 0x80000000u) return ee::ScratchBase() + (addr & 0x3ff0);
  uint32_t a = addr & ~15u;
  bool scratch = (a & 0xf0000000u) == ee::kScratchBase;
  if (!ee::IsMapped(a, 16) || (!scratch && ee::Canonical(a) < ee::kReservedEnd)) return nullptr;
  return ee::Translate(a, 16);
}

uint8_t* Controller::Host(int id, uint32_t addr, const char* what) const {
  uint8_t* p = QwordAt(addr);
  if (!p) {
    platform::Halt("DMA channel %d (%s): %s address 0x%08x is outside memory", id, kNames[id],
                   what, addr);
  }
  return p;
}

bool Controller::IsRingReader(int id) const {
  uint32_t mfd = (ctrl_ >> kCtrlMfdShift) & 3;
  bool chain = ((ch_[id].regs.chcr >> kChcrModShift) & 3) == 1;
  return chain && ((mfd == 2 && id == kVif1) || (mfd == 3 && id == kGif));
}

// rbsr_ holds the ring's size less 16, which doubles as the wrap mask: 0xff0 stands for 4096
// bytes.
bool Controller::InRing(uint32_t addr) const {
  uint32_t p = Phys(addr);
  uint32_t base = Phys(rbor_);
  return p != ~0u && p >= base && p < base + rbsr_ + 16;
}

uint32_t Controller::RingNext(uint32_t addr) const {
  return rbor_ + ((addr + 16 - rbor_) & rbsr_);
}

uint32_t Controller::RingAdvance(uint32_t addr, uint32_t n) const {
  // With a ring of a power-of-two size the steps add up: the wrap of the sum is the wrap of
  // each step (addresses are whole quadwords).
  if (((rbsr_ + 16) & rbsr_) == 0 && (addr & 15) == 0) {
    return n ? rbor_ + ((addr - rbor_ + 16 * n) & rbsr_) : addr;
  }
  for (uint32_t i = 0; i < n; ++i) addr = RingNext(addr);
  return addr;
}

// Counts the bytes from the writer's address round to the reader's next tag. In a 0x1000-byte ring
// with the tag at offset 0x100 and the writer at 0x300, that is 0xe00. Equal addresses count as an
// empty ring.
uint32_t Controller::MfifoFree() const {
  uint32_t mfd = (ctrl_ >> kCtrlMfdShift) & 3;
  uint32_t t = ch_[mfd == 3 ? kGif : kVif1].regs.tadr;
  uint32_t m = ch_[kFromSpr].regs.madr;
  uint32_t size = rbsr_ + 16;
  if (Phys(t) == Phys(m)) return size;
  return (t + size - m) & rbsr_;
}

// The channel is stopped and its flags cleared before the interrupt is raised, so whatever that
// sets off finds it ready to start again. Callers return straight afterwards and leave the channel
// alone.
void Controller::EndTransfer(int id) {
  Channel& c = ch_[id];
  c.regs.chcr &= ~kChcrStr;
  c.after_data = c.end_after_data = c.tag_pending = false;
  stat_ |= 1u << id;
  RaiseChannelInterrupt(id);
}

// Gives the host pointer and the number of quadwords in a row from there, so that callers can copy
// a run at once. At 0x80003fe0 two are left before the scratchpad wraps.
const uint8_t* Controller::Span(int id, uint32_t addr, const char* what, uint32_t* qwords) const {
  if (addr & 0x80000000u) {
    // The scratchpad by bit 31: addresses wrap inside it.
    *qwords = (ee::kScratchSize - (addr & 0x3ff0)) / 16;
    return ee::ScratchBase() + (addr & 0x3ff0);
  }
  uint8_t* p = Host(id, addr, what);
  const uint32_t c = ee::Canonical(addr & ~15u);
  *qwords = c >= ee::kScratchBase ? (ee::kScratchBase + ee::kScratchSize - c) / 16
                                  : (ee::kRamSize - c) / 16;
  return p;
}

// Returns whether anything moved. A device may leave QWC above 0, while the scratchpad channels
// finish the whole count at once.
bool Controller::MoveRun(int id, bool ring_data) {
  switch (id) {
    case kFromSpr:
    case kToSpr: MoveScratch(id); return true;
    case kFromIpu: return MoveFromDevice(id);
    case kVif1:
      if (!(ch_[id].regs.chcr & kChcrDir)) return MoveFromDevice(id);
      return MoveToDevice(id, ring_data);
    default: return MoveToDevice(id, ring_data);
  }
}

void Controller::MoveScratch(int id) {
  Channel& c = ch_[id];
  ChannelRegs& r = c.regs;
  const bool interleave = ((r.chcr >> kChcrModShift) & 3) == 2;
  const bool ring = id == kFromSpr && ((ctrl_ >> kCtrlMfdShift) & 3) >= 2;
  while (r.qwc > 0) {
    // The scratchpad address wraps at its end, so a run stops there: ten quadwords from 0x3fc0 go
    // as four, then six from 0.
    uint32_t n = std::min(r.qwc, (ee::kScratchSize - (r.sadr & 0x3ff0)) / 16);
    if (interleave) n = 1;
    // A ring writer's address wraps inside the ring: a run ends where the next address is not
    // the following quadword.
    // (A ring of a power-of-two size at a multiple of its size: the run ends at the ring's end,
    // and n steps wrap as one.)
    const bool aligned_ring = ring && ((rbsr_ + 16) & rbsr_) == 0 && (rbor_ & rbsr_) == 0 &&
                              r.madr == ((r.madr & rbsr_) | rbor_);
    if (aligned_ring) {
      n = std::min(n, 1 + (rbsr_ - (r.madr & rbsr_)) / 16);
    } else if (ring) {
      uint32_t k = 1;
      // Extends the run while the folded next address is simply 16 further on; the first quadword
      // needs no test.
      for (uint32_t m = r.madr; k < n && (((m + 16) & rbsr_) | rbor_) == m + 16; m += 16) ++k;
      n = k;
    }
    uint32_t span;
    uint8_t* mem = const_cast<uint8_t*>(
        Span(id, r.madr, id == kFromSpr ? "destination" : "source", &span));
    n = std::min(n, span);
    uint8_t* spr = ee::ScratchBase() + (r.sadr & 0x3ff0);
    if (id == kFromSpr) {
      std::memcpy(mem, spr, n * 16);
    } else {
      std::memcpy(spr, mem, n * 16);
    }
    r.sadr = (r.sadr + n * 16) & 0x3ff0;
    if (!ring) {
      r.madr += 16 * n;
    } else if (aligned_ring && n > 0) {
      r.madr = ((r.madr + 16 * n) & rbsr_) | rbor_;
    } else {
      for (uint32_t i = 0; i < n; ++i) r.madr = ((r.madr + 16) & rbsr_) | rbor_;
    }
    r.qwc -= n;
    // SQWC has the number to move in bits 16 to 23 and the number to skip in bits 0 to 7:
    // 0x00020003 moves two quadwords, then adds 48 bytes to MADR. The scratchpad side skips
    // nothing.
    if (interleave && ++c.interleave_count == ((sqwc_ >> 16) & 0xff)) {
      c.interleave_count = 0;
      r.madr += (sqwc_ & 0xff) * 16;
    }
  }
}

bool Controller::MoveFromDevice(int id) {
  Channel& c = ch_[id];
  ChannelRegs& r = c.regs;
  Peripheral* src = id == kVif1 ? vif1_source_ : c.device;
  bool moved = false;
  uint32_t qw[4];
  while (r.qwc > 0) {
    if (!src || !src->Produce(qw)) return moved;
    std::memcpy(Host(id, r.madr, "destination"), qw, 16);
    r.madr += 16;
    --r.qwc;
    moved = true;
  }
  return moved;
}

bool Controller::MoveToDevice(int id, bool ring_data) {
  Channel& c = ch_[id];
  ChannelRegs& r = c.regs;
  if (!c.device) return false;  // nothing connected: the channel waits
  bool moved = false;
  while (r.qwc > 0) {
    const bool ring = ring_data && IsRingReader(id) && InRing(r.madr);
    uint32_t n = r.qwc;
    if (ring) {
      // A ring reader stops where the writer is; one run goes no further than the ring's end.
      const uint32_t at = Phys(r.madr), writer = Phys(ch_[kFromSpr].regs.madr);
      if (at == writer) {
        stat_ |= kStatMeis;
        return moved;
      }
      const uint32_t end = Phys(rbor_) + rbsr_ + 16;
      // A writer behind the reader lets the run go to the ring's end. In a 0x1000-byte ring with
      // the reader at 0xf00 and the writer at 0x100, 16 quadwords go first and the wrapped rest in
      // the next run.
      n = std::min(n, ((writer > at ? std::min(writer, end) : end) - at) / 16);
    }
    uint32_t span;
    const uint8_t* p = Span(id, r.madr, "source", &span);
    n = std::min(n, span);
    for (uint32_t i = 0; i < n; ++i, p += 16) {
      // The device takes k quadwords at once, possibly 0, and the next one goes through Accept
      // alone. The registers are not compared after AcceptRun as they are below, so it must not
      // set the channel up anew.
      if (const uint32_t k = c.device->AcceptRun(reinterpret_cast<const uint32_t*>(p), n - i,
                                                 r.madr)) {
        r.madr = ring ? RingAdvance(r.madr, k) : r.madr + 16 * k;
        r.qwc -= k;
        moved = true;
        i += k;
        p += 16 * k;
        if (i == n) break;
      }
      const uint32_t at = r.madr, qwc = r.qwc;
      // A refused quadword leaves MADR and QWC as they are, so the same one is offered again
      // later.
      if (!c.device->Accept(reinterpret_cast<const uint32_t*>(p), at)) return moved;
      moved = true;
      // The device may have run an interrupt handler that set the channel up anew; the run also
      // ends where the ring wraps.
      const bool untouched = r.madr == at && r.qwc == qwc;
      r.madr = ring ? RingNext(r.madr) : r.madr + 16;
      --r.qwc;
      if (!untouched || r.madr != at + 16) break;
    }
  }
  return moved;
}

// Takes one source-chain tag apart: QWC from the low half of word 0, the id from bits 28 to 30,
// the address from word 1. It only sets registers and flags; RunSourceChain moves the data.
void Controller::ReadTag(int id) {
  Channel& c = ch_[id];
  ChannelRegs& r = c.regs;
  const uint32_t at = r.tadr;
  uint32_t w[4];
  std::memcpy(w, Host(id, at, "tag"), 16);
  const uint32_t qwc = w[0] & 0xffff;
  const uint32_t tid = (w[0] >> 28) & 7;
  const uint32_t addr = w[1];
  const bool ring = IsRingReader(id) && InRing(at);
  // Steps over n quadwords of data that follow a tag, wrapping if the tag lies in the ring: two
  // quadwords from offset 0xff0 of a 0x1000-byte ring lead to 0x10.
  auto advance = [&](uint32_t a, uint32_t n) {
    return ring && InRing(a) ? rbor_ + ((a - rbor_ + n * 16) & rbsr_) : a + n * 16;
  };
  const uint32_t next = ring ? RingNext(at) : at + 16;
  uint32_t asp = (r.chcr >> kChcrAspShift) & 3;
  bool end = false;
  r.qwc = qwc;
  switch (tid) {
    case kRefe:
      r.madr = addr;
      r.tadr = next;
      end = true;
      break;
    case kCnt:
      r.madr = next;
      r.tadr = advance(next, qwc);
      break;
    case kNext:
      r.madr = next;
      r.tadr = addr;
      break;
    case kRef:
    case kRefs:
      r.madr = addr;
      r.tadr = next;
      break;
    case kCall:
      if (asp >= 2) {
        platform::Halt("DMA channel %d (%s): CALL tag at 0x%08x nests deeper than two levels",
                       id, kNames[id], at);
      }
      // The return slot is chosen by the depth before this call, so ASP goes up only afterwards.
      r.madr = next;
      (asp == 0 ? r.asr0 : r.asr1) = advance(next, qwc);
      ++asp;
      r.tadr = addr;
      break;
    case kRet:
      r.madr = next;
      // Unwinds in reverse: depth 2 returns through ASR1, depth 1 through ASR0, and depth 0 ends
      // the chain after this data.
      if (asp == 2) {
        r.tadr = r.asr1;
        asp = 1;
      } else if (asp == 1) {
        r.tadr = r.asr0;
        asp = 0;
      } else {
        r.tadr = advance(next, qwc);
        end = true;
      }
      break;
    default:  // kEnd
      r.madr = next;
      r.tadr = advance(next, qwc);
      end = true;
      break;
  }
  // CHCR keeps its low half, with the new depth, and takes the tag's high half: a tag word
  // 0xf0000004 leaves the interrupt bit and id 7 there for RunSourceChain and ChainEnds.
  r.chcr = (r.chcr & 0xffff & ~(3u << kChcrAspShift)) | asp << kChcrAspShift | (w[0] & 0xffff0000);
  c.after_data = true;
  c.end_after_data = end;
  // The tag's upper two words go to the VIF ahead of the data. They are stored since the VIF may
  // refuse them for now.
  if ((r.chcr & kChcrTte) && (id == kVif0 || id == kVif1)) {
    c.tag_pending = true;
    c.tag_words[0] = w[2];
    c.tag_words[1] = w[3];
    c.tag_addr = at;
  }
}

// The order matters: pending tag words, then data, then the end test, and only then the next tag.
// An early return leaves the flags so that the next call takes up the same step.
bool Controller::RunSourceChain(int id) {
  Channel& c = ch_[id];
  bool moved = false;
  for (;;) {
    if (c.tag_pending) {
      if (!c.device || !c.device->AcceptTag(c.tag_words, c.tag_addr)) return moved;
      c.tag_pending = false;
      moved = true;
    }
    if (c.regs.qwc > 0) {
      moved |= MoveRun(id, true);
      if (c.regs.qwc > 0) return moved;
      continue;
    }
    // Also reached for a tag with QWC 0, so an end tag without data still ends the transfer. A
    // tag's interrupt bit ends it only with TIE set.
    if (c.after_data) {
      c.after_data = false;
      bool irq = (c.regs.chcr >> 31) != 0;
      if (c.end_after_data || (irq && (c.regs.chcr & kChcrTie))) {
        EndTransfer(id);
        return true;
      }
    }
    // A tag at the writer's address has not been written yet, so this test must come before
    // ReadTag.
    if (IsRingReader(id) && InRing(c.regs.tadr) &&
        Phys(c.regs.tadr) == Phys(ch_[kFromSpr].regs.madr)) {
      stat_ |= kStatMeis;  // the ring is empty: wait for the writer
      return moved;
    }
    ReadTag(id);
    moved = true;
  }
}

// The tags lie in the scratchpad in line with the data: SADR steps over a tag, and MoveRun then
// takes the QWC quadwords after it, which leaves SADR at the next tag.
bool Controller::RunDestChain(int id) {
  Channel& c = ch_[id];
  ChannelRegs& r = c.regs;
  bool moved = false;
  for (;;) {
    if (r.qwc > 0) {
      moved |= MoveRun(id, false);
      if (r.qwc > 0) return moved;
      continue;
    }
    if (c.after_data) {
      c.after_data = false;
      if (c.end_after_data || ((r.chcr >> 31) && (r.chcr & kChcrTie))) {
        EndTransfer(id);
        return true;
      }
    }
    uint32_t w[4];
    const uint32_t at = r.sadr & 0x3ff0;
    std::memcpy(w, ee::ScratchBase() + at, 16);
    const uint32_t tid = (w[0] >> 28) & 7;
    if (tid != kCnts && tid != kDestCnt && tid != kDestEnd) {
      platform::Halt("DMA channel %d (%s): destination tag 0x%08x%08x at scratchpad 0x%04x has "
                     "no valid id (%u)",
                     id, kNames[id], w[1], w[0], at, tid);
    }
    r.sadr = (at + 16) & 0x3ff0;
    r.qwc = w[0] & 0xffff;
    r.madr = w[1];
    r.chcr = (r.chcr & 0xffff) | (w[0] & 0xffff0000);
    c.after_data = true;
    c.end_after_data = tid == kDestEnd;
    moved = true;
  }
}

bool Controller::RunNormal(int id) {
  ChannelRegs& r = ch_[id].regs;
  bool moved = false;
  if (r.qwc > 0) {
    moved = MoveRun(id, false);
    if (r.qwc > 0) return moved;
  }
  EndTransfer(id);
  return true;
}

bool Controller::RunChannel(int id) {
  Channel& c = ch_[id];
  if (!(c.regs.chcr & kChcrStr) || c.held) return false;
  if (id >= kSif0 && id <= kSif2) return false;  // the SIF moves its own data
  // With bit 31 of PCR set, a channel runs only if its own bit from 16 up is set too, bit 17 for
  // channel 1.
  if ((pcr_ >> 31) && !((pcr_ >> (16 + id)) & 1)) return false;
  uint32_t mode = (c.regs.chcr >> kChcrModShift) & 3;
  if (mode == 1) {
    if (id == kFromSpr) return RunDestChain(id);
    // Data coming from a device has no source tags to read, so those channels go to normal
    // handling even in chain mode.
    if (id != kFromIpu && !(id == kVif1 && !(c.regs.chcr & kChcrDir))) return RunSourceChain(id);
  }
  return RunNormal(id);
}

// Loops until a pass moves nothing, so a mover that reports progress without making any would keep
// it from ending. fromSPR comes before VIF1 and GIF, so ring data can be written and read in one
// pass.
bool Controller::Step() {
  if (!(ctrl_ & kCtrlDmae) || (enable_ & 0x10000)) return false;
  static const int kOrder[] = {kToSpr, kFromSpr, kVif0, kVif1, kGif, kFromIpu, kToIpu};
  bool any = false;
  for (bool moved = true; moved;) {
    moved = false;
    for (int id : kOrder) moved |= RunChannel(id);
    for (int id : {kVif0, kVif1}) {
      if (ch_[id].device) moved |= ch_[id].device->Work();
    }
    any |= moved;
  }
  return any;
}

uint32_t Controller::ReadRegister(uint32_t addr) const {
  switch (addr) {
    case kDCtrl: return ctrl_;
    case kDStat: return stat_;
    case kDPcr: return pcr_;
    case kDSqwc: return sqwc_;
    case kDRbsr: return rbsr_;
    case kDRbor: return rbor_;
    case kDStadr: return stadr_;
    case kDEnableR: return enable_;
    default: break;
  }
  if (const int id = ChannelAt(addr); id >= 0) {
    const ChannelRegs& r = ch_[id].regs;
    switch (addr - kChannelBase[id]) {
      case kChcr: return r.chcr;
      case kMadr: return r.madr;
      case kQwc: return r.qwc;
      case kTadr: return r.tadr;
      case kAsr0: return r.asr0;
      case kAsr1: return r.asr1;
      case kSadr: return r.sadr;
      default: break;
    }
  }
  platform::Halt("DMA controller: no register at 0x%08x", addr);
}

void Controller::WriteRegister(uint32_t addr, uint32_t value) {
  switch (addr) {
    case kDCtrl: ctrl_ = value & 0x7ff; return;
    case kDStat:
      // Writing 1 clears a status bit in the low half but flips a mask bit in the high half:
      // 0x00020002 clears bit 1 and toggles bit 17.
      stat_ &= ~(value & 0xe3ffu);
      stat_ ^= value & 0x63ff0000u;
      return;
    case kDPcr: pcr_ = value; return;
    case kDSqwc: sqwc_ = value & 0x00ff00ff; return;
    case kDRbsr: rbsr_ = value & 0x7ffffff0; return;
    case kDRbor: rbor_ = value & 0x7ffffff0; return;
    case kDStadr: stadr_ = value; return;
    case kDEnableW: enable_ = value; return;
    default: break;
  }
  if (const int id = ChannelAt(addr); id >= 0) {
    Channel& c = ch_[id];
    ChannelRegs& r = c.regs;
    switch (addr - kChannelBase[id]) {
      case kChcr: {
        // Only STR going from 0 to 1 is a start; a write to a running channel leaves its chain
        // flags alone.
        bool start = !(r.chcr & kChcrStr) && (value & kChcrStr);
        r.chcr = value;
        if (start) {
          bool chain = ((value >> kChcrModShift) & 3) == 1;
          // A chain started with QWC above 0 moves that data first and then ends or reads on by
          // the id in CHCR; with QWC 0 it begins with a tag.
          c.after_data = chain && r.qwc > 0;
          c.end_after_data = c.after_data && ChainEnds(id, value);
          c.tag_pending = false;
          c.interleave_count = 0;
        }
        return;
      }
      case kMadr: r.madr = value & ~15u; return;
      case kQwc: r.qwc = value & 0xffff; return;
      case kTadr: r.tadr = value & ~15u; return;
      case kAsr0: r.asr0 = value & ~15u; return;
      case kAsr1: r.asr1 = value & ~15u; return;
      case kSadr: r.sadr = value & 0x3ff0; return;
      default: break;
    }
  }
  platform::Halt("DMA controller: no register at 0x%08x", addr);
}

// Built and registered with the platform on first use, and not deleted, so that it stays valid to
// the program's end.
Controller& Dmac() {
  static Controller* dmac = [] {
    auto* c = new Controller();
    platform::AddDevice(c);
    return c;
  }();
  return *dmac;
}

bool ChannelRunning(int id) { return Dmac().Running(id); }

// Controller and devices go back together, so that no device keeps part of a transfer its channel
// has forgotten.
void ResetHardware() {
  Dmac().Reset();
  vif::Vif0().Reset();
  vif::Vif1().Reset();
  vu::Vu0().Reset();
  vu::Vu1().Reset();
  gif::Unit().Reset();
}

}  // namespace dma

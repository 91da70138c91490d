/*
 * Parses GIF tag streams from three paths and turns the data into register writes and image words
 * for the connected receiver. PATH2 and PATH3 push quadwords through Accept or AcceptRun. PATH1
 * packets are measured whole in Kick, then sent at once or copied into a queue. Feed is the
 * per-path state machine behind these routes, with FeedLoops as a shortcut for whole PACKED loops.
 * The owner_ field serializes the paths: reading a tag claims it, and EndTag releases it after an
 * EOP tag and drains the queue. SetReceiver must refresh the cached routines whenever the receiver
 * changes.
 */
#include "platform/dma/gif.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/core/halt.h"
#include "platform/dma/vu.h"

namespace gif {
namespace {

// A function-local static is built on first call, so a hook can be installed even during another
// file's static initialisation.
std::function<bool()>& IdleHook() {
  static std::function<bool()> hook;
  return hook;
}

// Quadwords that follow a tag, not counting the tag itself. REGLIST packs two registers per
// quadword and rounds up: NLOOP 3 with NREG 3 is 9 registers, so 5 quadwords. An NREG field of 0
// means 16.
uint32_t DataQwords(uint64_t lo) {
  uint32_t nloop = uint32_t(lo & 0x7fff);
  uint32_t nreg = uint32_t(lo >> 60) & 15;
  if (nreg == 0) nreg = 16;
  switch (uint32_t(lo >> 58) & 3) {
    case kPacked: return nloop * nreg;
    case kReglist: return (nloop * nreg + 1) / 2;
    default: return nloop;  // IMAGE (and 3, which behaves as IMAGE)
  }
}

// The register write of one PACKED quadword, by its descriptor, through the slot's receiver
// routines. `q` is the path's Q, which ST sets and RGBAQ carries.
using Slot = PackedSlot;
using PackedWrite = decltype(Slot::write);

void WritePrim(const Slot& s, gs::Receiver& rx, float&, const uint32_t* qw) {
  s.to(rx, gs::kPRIM, qw[0] & 0x7ff);
}
void WriteRgbaq(const Slot& s, gs::Receiver& rx, float& q, const uint32_t* qw) {
  s.to(rx, gs::kRGBAQ, gif::PackedRgbaq(qw, q));
}
// Q is stored in the path's state, not written here, so it reaches the receiver only with a later
// RGBAQ of the same tag; Feed puts it back to 1.0 at each new tag.
void WriteSt(const Slot& s, gs::Receiver& rx, float& q, const uint32_t* qw) {
  q = gif::PackedQ(qw);
  s.to(rx, gs::kST, gif::PackedLo(qw));
}
void WriteUv(const Slot& s, gs::Receiver& rx, float&, const uint32_t* qw) {
  s.to(rx, gs::kUV, gif::PackedUv(qw));
}
// The no-kick form calls only `alt`, so its table entry can leave `to` without a routine. The
// kicking form needs both, because the choice is made per quadword from the data.
template <bool kNoKick, uint8_t kKick, uint8_t kNoKickReg>
void WriteXyzf(const Slot& s, gs::Receiver& rx, float&, const uint32_t* qw) {
  const uint64_t v = gif::PackedXyzf(qw);
  if (kNoKick || gif::PackedAdc(qw)) {
    s.alt(rx, kNoKickReg, v);
  } else {
    s.to(rx, kKick, v);
  }
}
template <bool kNoKick, uint8_t kKick, uint8_t kNoKickReg>
void WriteXyz(const Slot& s, gs::Receiver& rx, float&, const uint32_t* qw) {
  const uint64_t v = gif::PackedXyz(qw);
  if (kNoKick || gif::PackedAdc(qw)) {
    s.alt(rx, kNoKickReg, v);
  } else {
    s.to(rx, kKick, v);
  }
}
template <uint8_t kReg>
void WriteLo(const Slot& s, gs::Receiver& rx, float&, const uint32_t* qw) {
  s.to(rx, kReg, gif::PackedLo(qw));
}
void WriteFog(const Slot& s, gs::Receiver& rx, float&, const uint32_t* qw) {
  s.to(rx, gs::kFOG, gif::PackedFog(qw));
}
// The register is known only once the data arrives, so this goes through the receiver's general
// WriteRegister instead of a routine looked up at decode time.
void WriteAd(const Slot&, gs::Receiver& rx, float&, const uint32_t* qw) {
  rx.WriteRegister(uint8_t(qw[2] & 0xff), gif::PackedLo(qw));
}
void WriteNothing(const Slot&, gs::Receiver&, float&, const uint32_t*) {}  // 0xb and NOP

// By descriptor: the quadword's routine, the register it writes and (XYZ) the no-kick register.
// A+D names its register in the data; 0xb (reserved) and NOP write none.
struct DescriptorWrite {
  PackedWrite write;
  uint8_t reg, alt;
};
// Marks a register the write routine never uses; DecodePacked then stores a null routine and does
// not ask the receiver for one.
constexpr uint8_t kNone = 0xff;
constexpr DescriptorWrite kPackedWrites[16] = {
    {WritePrim, gs::kPRIM, kNone},
    {WriteRgbaq, gs::kRGBAQ, kNone},
    {WriteSt, gs::kST, kNone},
    {WriteUv, gs::kUV, kNone},
    {WriteXyzf<false, gs::kXYZF2, gs::kXYZF3>, gs::kXYZF2, gs::kXYZF3},
    {WriteXyz<false, gs::kXYZ2, gs::kXYZ3>, gs::kXYZ2, gs::kXYZ3},
    {WriteLo<gs::kTEX0_1>, gs::kTEX0_1, kNone},
    {WriteLo<gs::kTEX0_2>, gs::kTEX0_2, kNone},
    {WriteLo<gs::kCLAMP_1>, gs::kCLAMP_1, kNone},
    {WriteLo<gs::kCLAMP_2>, gs::kCLAMP_2, kNone},
    {WriteFog, gs::kFOG, kNone},
    {WriteNothing, kNone, kNone},
    {WriteXyzf<true, gs::kXYZF2, gs::kXYZF3>, kNone, gs::kXYZF3},
    {WriteXyz<true, gs::kXYZ2, gs::kXYZ3>, kNone, gs::kXYZ3},
    {WriteAd, kNone, kNone},
    {WriteNothing, kNone, kNone},
};

// Takes every write and keeps nothing: the receiver of a GIF with none connected.
class Discard : public gs::Receiver {
 public:
  void WriteRegister(uint8_t, uint64_t) override {}
  void WriteImage(const uint64_t*, size_t) override {}
};
Discard g_discard;

}  // namespace

void SetReceiverIdleHook(std::function<bool()> idle) { IdleHook() = std::move(idle); }

// An installed hook is asked afresh on each call; an empty std::function counts as no hook.
bool ReceiverIdle() { return !IdleHook() || IdleHook()(); }

// Queued PATH1 packets are dropped, not sent, and half-read tags are forgotten, so the next
// quadword on a path is read as a tag. The receiver and its cached routes stay.
void Gif::Reset() {
  for (PathState& p : paths_) p = PathState{};
  owner_ = 0;
  last_path_ = 0;
  draining_ = false;
  path1_queue_.clear();
  path3_vif_mask_ = false;
  ctrl_ = 0;
  mode_ = 0;
}

void Gif::WriteReg(uint8_t reg, uint64_t value) {
  if (receiver_) receiver_->WriteRegister(reg, value);
}

gs::Receiver& Gif::Rx() const { return receiver_ ? *receiver_ : g_discard; }

void Gif::Packed(PathState& s, const uint32_t qw[4]) {
  const PackedSlot& slot = s.Current().slot[s.reg];
  slot.write(slot, Rx(), s.q, qw);
}

// Keeps a two-entry cache per path. If the current entry does not match, the other is tried, and
// overwritten if it does not match either, so the entry just used survives. Tags alternating
// between descriptor sets A and B are therefore decoded once each. tag_hi and nreg must be set
// before the call.
void Gif::DecodePacked(PathState& s) const {
  gs::Receiver& rx = Rx();
  auto fits = [&](const PathState::Decoded& d) {
    return d.rx == &rx && d.hi == s.tag_hi && d.nreg == s.nreg;
  };
  if (fits(s.decoded[s.current])) return;
  s.current ^= 1;
  PathState::Decoded& d = s.decoded[s.current];
  if (fits(d)) return;
  d.rx = &rx;
  d.hi = s.tag_hi;
  d.nreg = s.nreg;
  d.loops = rx.PackedLoopsFor(s.tag_hi, s.nreg);
  for (uint32_t r = 0; r < s.nreg; ++r) {
    const DescriptorWrite& w = kPackedWrites[(s.tag_hi >> (4 * r)) & 15];
    d.slot[r].write = w.write;
    d.slot[r].to = w.reg != kNone ? Route(w.reg) : nullptr;
    d.slot[r].alt = w.alt != kNone ? Route(w.alt) : nullptr;
  }
}

// A null entry means the routine has not been fetched yet, which is why SetReceiver has to null
// the table.
gs::Receiver::RegisterRoutine Gif::Route(uint8_t reg) const {
  gs::Receiver::RegisterRoutine& r = routes_[reg];
  if (!r) r = Rx().RoutineFor(reg);
  return r;
}

// The routes are cleared before any tag is decoded again, since DecodePacked fills its slots from
// them; the other order would put the old receiver's routines back.
void Gif::SetReceiver(gs::Receiver* receiver) {
  receiver_ = receiver;
  for (gs::Receiver::RegisterRoutine& r : routes_) r = nullptr;
  // A tag being read takes the new receiver's routines from its next quadword on.
  for (PathState& s : paths_) {
    // Even the same address may now be another receiver.
    for (PathState::Decoded& d : s.decoded) d.rx = nullptr;
    if (s.in_tag && s.flg == kPacked) DecodePacked(s);
  }
}

// In REGLIST the descriptor itself is the register number. Descriptors 0xb and those from A+D up
// write nothing but still use up their 64-bit value.
void Gif::Reglist(PathState& s, uint64_t value) {
  uint32_t desc = uint32_t(s.tag_hi >> (4 * s.reg)) & 15;
  if (desc < kDescAd && desc != 0xb) WriteReg(uint8_t(desc), value);
}

// Without EOP the path keeps both packet and ownership, and its next quadword is the following
// tag. With EOP, ownership is given up before DrainPath1, which sends nothing while a path owns
// the GIF.
void Gif::EndTag(int path) {
  PathState& s = paths_[path];
  s.in_tag = false;
  if (s.eop) {
    s.in_packet = false;
    if (owner_ == path) owner_ = 0;
    DrainPath1();
  }
}

void Gif::Feed(int path, const uint32_t qw[4], uint32_t addr) {
  PathState& s = paths_[path];
  if (!s.in_tag) {
    s.tag_lo = uint64_t(qw[0]) | uint64_t(qw[1]) << 32;
    s.tag_hi = uint64_t(qw[2]) | uint64_t(qw[3]) << 32;
    s.nloop = uint32_t(s.tag_lo & 0x7fff);
    s.eop = (s.tag_lo >> 15) & 1;
    s.flg = uint32_t(s.tag_lo >> 58) & 3;
    if (s.flg == 3) s.flg = kImage;
    s.nreg = uint32_t(s.tag_lo >> 60) & 15;
    if (s.nreg == 0) s.nreg = 16;
    s.reg = 0;
    s.q = 1.0f;
    s.tag_addr = addr;
    if (s.flg == kPacked) DecodePacked(s);
    s.in_tag = true;
    s.in_packet = true;
    owner_ = path;
    last_path_ = path;
    bool pre = (s.tag_lo >> 46) & 1;
    // PRIM goes out before the tag's data, so the vertices that follow are written under it. An
    // IMAGE tag's PRE bit is ignored.
    if (pre && s.flg != kImage) WriteReg(gs::kPRIM, (s.tag_lo >> 47) & 0x7ff);
    // A tag with no loops has no data quadword to finish it, so it must end here; otherwise the
    // next tag would be taken as data.
    if (s.nloop == 0) EndTag(path);
    return;
  }
  switch (s.flg) {
    case kPacked:
      Packed(s, qw);
      if (++s.reg == s.nreg) {
        s.reg = 0;
        --s.nloop;
      }
      break;
    case kReglist:
      // The nloop test skips the padding half of an odd list: with 9 registers, the fifth quadword
      // supplies only its low half.
      for (int half = 0; half < 2 && s.nloop > 0; ++half) {
        Reglist(s, uint64_t(qw[2 * half]) | uint64_t(qw[2 * half + 1]) << 32);
        if (++s.reg == s.nreg) {
          s.reg = 0;
          --s.nloop;
        }
      }
      break;
    default: {
      uint64_t words[2] = {uint64_t(qw[0]) | uint64_t(qw[1]) << 32,
                           uint64_t(qw[2]) | uint64_t(qw[3]) << 32};
      if (receiver_) receiver_->WriteImage(words, 2);
      --s.nloop;
      break;
    }
  }
  if (s.nloop == 0) EndTag(path);
}

// The whole packet is walked and bounds-checked before anything is sent, so a bad one halts with
// nothing handed to the receiver.
void Gif::Kick(vu::Vu& vu1, uint32_t qaddr) {
  const uint32_t limit = vu1.DataQwords();
  uint32_t q = qaddr;
  for (;;) {
    if (q >= limit) {
      platform::Halt("GIF PATH1: packet kicked at VU1 address 0x%x runs past the end of VU1 "
                     "data memory (tag expected at 0x%x)",
                     qaddr, q);
    }
    const uint32_t* tag = vu1.Words(q);
    uint64_t lo = uint64_t(tag[0]) | uint64_t(tag[1]) << 32;
    uint32_t n = DataQwords(lo);
    // The tag counts too: with a limit of 1024 and a tag at 1020, 3 data quadwords just fit and 4
    // halt.
    if (q + 1 + n > limit) {
      platform::Halt("GIF PATH1: tag at VU1 address 0x%x (packet kicked at 0x%x) has %u "
                     "quadwords of data, past the end of VU1 data memory",
                     q, qaddr, n);
    }
    q += 1 + n;
    if ((lo >> 15) & 1) break;
  }
  const uint32_t* first = vu1.Words(qaddr);
  if (draining_ || owner_ != 0 || !path1_queue_.empty() || (ctrl_ & 8) != 0) {
    // Another path owns the GIF (or it is paused): the packet waits as it is now.
    path1_queue_.emplace_back(first, first + 4 * (q - qaddr));
    DrainPath1();
    return;
  }
  // The GIF is free: the packet goes out straight from VU memory.
  draining_ = true;
  SendPath1(first, q - qaddr);
  draining_ = false;
  DrainPath1();
}

void Gif::SendPath1(const uint32_t* packet, uint32_t qwords) {
  PathState& s = paths_[1];
  for (uint32_t i = 0; i < qwords;) {
    if (s.in_tag && s.flg == kPacked) {
      // A PACKED tag's data straight through: whole loops by the receiver's loop routine, the
      // rest a register a quadword by the tag's routines.
      gs::Receiver& rx = Rx();
      i += FeedLoops(1, packet + 4 * i, qwords - i);
      for (; i < qwords && s.nloop > 0; ++i) {
        const PackedSlot& slot = s.Current().slot[s.reg];
        slot.write(slot, rx, s.q, packet + 4 * i);
        if (++s.reg == s.nreg) {
          s.reg = 0;
          --s.nloop;
        }
      }
      if (s.nloop == 0) EndTag(1);
      continue;
    }
    // PATH1 passes the quadword's index within the packet as its address, not a memory address.
    Feed(1, packet + 4 * i, i);
    ++i;
  }
  // A packet is whole by construction: its last tag carried EOP.
  paths_[1].in_packet = false;
  paths_[1].in_tag = false;
  if (owner_ == 1) owner_ = 0;
}

// Takes only complete loops and only from a loop boundary. With nloop 10, nreg 3 and 20 quadwords
// offered, it takes 6 loops, returns 18 and leaves nloop at 4. It does not end the tag, so the
// caller must call EndTag when nloop reaches 0.
uint32_t Gif::FeedLoops(int path, const uint32_t* qws, uint32_t count) {
  PathState& s = paths_[path];
  const gs::Receiver::PackedLoops routine = s.Current().loops;
  if (!routine || s.reg != 0) return 0;
  const uint32_t loops = std::min(s.nloop, count / s.nreg);
  if (loops == 0) return 0;
  routine(Rx(), s.tag_hi, s.nreg, qws, loops, s.q);
  s.nloop -= loops;
  return loops * s.nreg;
}

void Gif::DrainPath1() {
  if (draining_) return;
  draining_ = true;
  while (owner_ == 0 && !path1_queue_.empty() && (ctrl_ & 8) == 0) {
    // The packet is moved out and popped before sending, so kicks that append to the queue
    // meanwhile cannot disturb it.
    std::vector<uint32_t> packet = std::move(path1_queue_.front());
    path1_queue_.pop_front();
    SendPath1(packet.data(), uint32_t(packet.size() / 4));
  }
  draining_ = false;
}

bool Gif::Accept(int path, const uint32_t qw[4], uint32_t addr) {
  if (ctrl_ & 8) return false;  // paused
  // Waiting PATH1 packets go first, ahead of a new packet from this path; the ownership test comes
  // after, on the state they leave.
  if (!path1_queue_.empty()) DrainPath1();
  if (owner_ != 0 && owner_ != path) return false;
  PathState& s = paths_[path];
  // The mask is tested only between packets, so a PATH3 packet already begun runs to its EOP.
  if (path == 3 && !s.in_packet && Path3Masked()) return false;
  Feed(path, qw, addr);
  return true;
}

uint32_t Gif::AcceptRun(int path, const uint32_t* qws, uint32_t count, uint32_t addr) {
  PathState& s = paths_[path];
  uint32_t i = 0;
  while (i < count) {
    // Accept's conditions, checked again at every quadword (queued PATH1 packets go out by
    // Accept, which may raise what they hold).
    if ((ctrl_ & 8) || !path1_queue_.empty() || (owner_ != 0 && owner_ != path)) break;
    if (path == 3 && !s.in_packet && Path3Masked()) break;
    const uint32_t* qw = qws + 4 * i;
    if (s.in_tag && s.flg == kPacked) {
      if (const uint32_t n = FeedLoops(path, qw, count - i)) {
        i += n;
        // Ending the tag can free the GIF and send queued packets, so the loop goes back to test
        // every condition again.
        if (s.nloop == 0) EndTag(path);
        continue;
      }
      const uint8_t reg = uint8_t(qw[2] & 0xff);
      if (((s.tag_hi >> (4 * s.reg)) & 15) == kDescAd && (reg == gs::kSIGNAL || reg == gs::kFINISH)) {
        break;  // the GS raises an event
      }
    }
    Feed(path, qw, addr + 16 * i);
    ++i;
  }
  return i;
}

bool Gif::PathIdle(int path) const {
  if (path == 1) return path1_queue_.empty() && !paths_[1].in_packet;
  return !paths_[path].in_packet;
}

bool Gif::Idle() const { return owner_ == 0 && path1_queue_.empty(); }

uint32_t Gif::ReadRegister(uint32_t offset) const {
  // After a reset last_path_ is 0, and paths_[0] belongs to no path, so the tag registers read as
  // zero.
  const PathState& last = paths_[last_path_];
  switch (offset) {
    case 0x00: return ctrl_ & 8;
    case 0x10: return mode_ & 5;
    case 0x20:
      // The owner's path number sits from bit 10 up. PATH3 owning the GIF with a PATH1 packet
      // queued gives 0x100 + 0x200 + 0xc00 = 0xf00, plus the mode, mask and pause bits.
      return (mode_ & 1) | uint32_t(path3_vif_mask_) << 1 | (mode_ & 4) | (ctrl_ & 8) |
             uint32_t(!path1_queue_.empty()) << 8 | uint32_t(owner_ != 0) << 9 |
             uint32_t(owner_) << 10;
    case 0x40: return uint32_t(last.tag_lo);
    case 0x50: return uint32_t(last.tag_lo >> 32);
    case 0x60: return uint32_t(last.tag_hi);
    case 0x70: return uint32_t(last.tag_hi >> 32);
    case 0x80: return owner_ ? paths_[owner_].nloop : 0;
    case 0x90: return paths_[3].nloop;
    case 0xa0: return uint32_t(paths_[3].tag_lo);
    default: platform::Halt("GIF: no register at 0x%08x", kRegBase + offset);
  }
}

void Gif::WriteRegister(uint32_t offset, uint32_t value) {
  switch (offset) {
    case 0x00:
      if (value & 1) {
        gs::Receiver* keep = receiver_;
        Reset();
        receiver_ = keep;
      }
      // Set after the reset, so writing 9 both resets and leaves the GIF paused. Clearing the
      // pause bit sends the packets that queued up meanwhile.
      ctrl_ = value & 8;
      if (!(ctrl_ & 8)) DrainPath1();
      return;
    case 0x10: mode_ = value & 5; return;
    default: platform::Halt("GIF: register 0x%08x cannot be written", kRegBase + offset);
  }
}

Gif& Unit() {
  static Gif gif;
  return gif;
}

}  // namespace gif

// The GIF: three paths into the GS. PATH1 carries packets that VU1 kicks out of its data memory
// (XGKICK), PATH2 the data of VIF1's DIRECT/DIRECTHL codes, PATH3 the GIF DMA channel. Each
// path parses GIF tags (PACKED with every register descriptor and A+D, REGLIST, IMAGE; PRE/PRIM,
// NLOOP, EOP, NREG) and hands the result to the GS through a gs::Receiver as register writes
// and image words.
//
// Arbitration: a path that has begun a packet owns the GIF until that packet's EOP tag is done;
// the other paths wait (PATH2 and PATH3 stall their feeders; a PATH1 packet kicked meanwhile is
// copied and sent as soon as the owner lets go). MSKPATH3 keeps PATH3 from starting a packet.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/gs/gif_tag.h"
#include "platform/gs/receiver.h"

namespace vu {
class Vu;
}

namespace gif {

constexpr uint32_t kRegBase = 0x10003000;  // GIF_CTRL; MODE +0x10, STAT +0x20, TAG0-3 +0x40..
constexpr uint32_t kFifoAddr = 0x10006000;

// What one register descriptor of a PACKED tag writes: the routine that turns its quadword into
// the register write, and the receiver's routines for the register (`to`) and, for XYZ, for its
// no-kick form (`alt`).
struct PackedSlot {
  void (*write)(const PackedSlot& slot, gs::Receiver& rx, float& q, const uint32_t* qw) = nullptr;
  gs::Receiver::RegisterRoutine to = nullptr, alt = nullptr;
};

class Gif {
 public:
  void SetReceiver(gs::Receiver* receiver);
  gs::Receiver* receiver() const { return receiver_; }

  // PATH1: the packet at VU data quadword `qaddr`, up to and including its EOP tag's data.
  // Halts when the packet runs past the end of VU1 data memory.
  void Kick(vu::Vu& vu1, uint32_t qaddr);
  // PATH2 (2) and PATH3 (3): one quadword of the stream. `addr` names where it came from, for
  // messages. False when the path must wait; the caller offers the same quadword again later.
  bool Accept(int path, const uint32_t qw[4], uint32_t addr);
  // PATH2 or PATH3: a run of `count` quadwords one after another from `addr`, taken as Accept
  // would take them one by one, for as long as the path may go on and the GS raises no event:
  // returns how many it took. It stops before a quadword Accept would refuse, before an A+D
  // write to SIGNAL or FINISH and while PATH1 packets wait; the caller offers that quadword to
  // Accept.
  uint32_t AcceptRun(int path, const uint32_t* qws, uint32_t count, uint32_t addr);

  // True when `path` is between packets (and for PATH1: nothing queued).
  bool PathIdle(int path) const;
  // True when no path is inside a packet and no PATH1 packet waits.
  bool Idle() const;

  void SetPath3Masked(bool masked) { path3_vif_mask_ = masked; }
  bool Path3Masked() const { return path3_vif_mask_ || (mode_ & 1) != 0; }

  // GIF registers by offset from kRegBase (CTRL 0x00, MODE 0x10, STAT 0x20, TAG0-3 0x40-0x70,
  // CNT 0x80, P3CNT 0x90, P3TAG 0xa0).
  uint32_t ReadRegister(uint32_t offset) const;
  void WriteRegister(uint32_t offset, uint32_t value);

  void Reset();

 private:
  struct PathState {
    bool in_packet = false;  // a packet has begun and its EOP tag is not done
    bool in_tag = false;     // a tag's data is being read
    uint64_t tag_lo = 0;
    uint64_t tag_hi = 0;
    uint32_t nloop = 0;      // loops left
    uint32_t nreg = 0;
    uint32_t reg = 0;        // next register index within a loop
    uint32_t flg = 0;
    bool eop = false;
    float q = 1.0f;
    uint32_t tag_addr = 0;
    // PACKED: each register descriptor's slot, decoded when the tag is read (and again when
    // the receiver changes), for the tag in progress and the one before it with other
    // descriptors (packets often take turns between two kinds of tag).
    struct Decoded {
      PackedSlot slot[16];
      // The receiver's routine for whole loops of these descriptors, or none.
      gs::Receiver::PackedLoops loops = nullptr;
      // What the slots were decoded for: a later tag with the same descriptors keeps them.
      const gs::Receiver* rx = nullptr;
      uint64_t hi = 0;
      uint32_t nreg = 0;
    };
    Decoded decoded[2];
    uint32_t current = 0;  // decoded[current] is the tag's
    const Decoded& Current() const { return decoded[current]; }
  };
  void DecodePacked(PathState& s) const;
  void Feed(int path, const uint32_t qw[4], uint32_t addr);
  // A PACKED tag's data at the start of a loop: as many whole loops of `qws` as the receiver's
  // loop routine takes at once; how many quadwords they were (0 when there is no such routine).
  uint32_t FeedLoops(int path, const uint32_t* qws, uint32_t count);
  void EndTag(int path);
  void Packed(PathState& s, const uint32_t qw[4]);
  void Reglist(PathState& s, uint64_t value);
  void WriteReg(uint8_t reg, uint64_t value);
  // The receiver, or one that takes the writes and keeps nothing when none is connected.
  gs::Receiver& Rx() const;
  // The receiver's routine for `reg`, asked for once per receiver.
  gs::Receiver::RegisterRoutine Route(uint8_t reg) const;
  void DrainPath1();
  void SendPath1(const uint32_t* packet, uint32_t qwords);

  gs::Receiver* receiver_ = nullptr;
  mutable gs::Receiver::RegisterRoutine routes_[256] = {};  // by register, for receiver_
  PathState paths_[4];
  int owner_ = 0;      // 0: no path inside a packet
  int last_path_ = 0;  // the path of the last tag read (GIF_TAG0-3 show it)
  bool draining_ = false;
  std::deque<std::vector<uint32_t>> path1_queue_;
  bool path3_vif_mask_ = false;
  uint32_t ctrl_ = 0;
  uint32_t mode_ = 0;
};

Gif& Unit();

// Path synchronisation asks whether the GS has finished what it was given. Whoever assembles the
// machine installs this hook (the GS side); without one the receiver counts as idle.
void SetReceiverIdleHook(std::function<bool()> idle);
bool ReceiverIdle();

}  // namespace gif

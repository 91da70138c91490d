// VIF0 and VIF1: the interfaces that turn a stream of VIF codes into VU memory contents,
// microprogram starts and (VIF1) GIF PATH2 data. Words arrive through a small FIFO that the DMA
// channel (or the CPU, by the FIFO address) fills; the VIF decodes as far as it can and keeps its
// place inside a code when data runs out, so codes and their data may span DMA tags.
#pragma once

#include <cstdint>
#include <vector>

namespace vu {
class Vu;
}
namespace gif {
class Gif;
}

namespace vif {

constexpr uint32_t kVif0RegBase = 0x10003800;
constexpr uint32_t kVif1RegBase = 0x10003c00;
constexpr uint32_t kVif0FifoAddr = 0x10004000;
constexpr uint32_t kVif1FifoAddr = 0x10005000;

// VIF codes (bits 24-30 of a code word; bit 31 is the interrupt bit).
enum Cmd : uint32_t {
  kNop = 0x00, kStcycl = 0x01, kOffset = 0x02, kBase = 0x03, kItop = 0x04, kStmod = 0x05,
  kMskpath3 = 0x06, kMark = 0x07, kFlushe = 0x10, kFlush = 0x11, kFlusha = 0x13, kMscal = 0x14,
  kMscalf = 0x15, kMscnt = 0x17, kStmask = 0x20, kStrow = 0x30, kStcol = 0x31, kMpg = 0x4a,
  kDirect = 0x50, kDirecthl = 0x51, kUnpack = 0x60,
};
// UNPACK formats: vn << 2 | vl.
enum Format : uint32_t {
  kS32 = 0x0, kS16 = 0x1, kS8 = 0x2, kV2_32 = 0x4, kV2_16 = 0x5, kV2_8 = 0x6, kV3_32 = 0x8,
  kV3_16 = 0x9, kV3_8 = 0xa, kV4_32 = 0xc, kV4_16 = 0xd, kV4_8 = 0xe, kV4_5 = 0xf,
};
constexpr uint32_t Code(uint32_t cmd, uint32_t num = 0, uint32_t imm = 0) {
  return cmd << 24 | (num & 0xff) << 16 | (imm & 0xffff);
}
// UNPACK code: `addr` in quadwords, `usn` zero extension, `flg` TOPS-relative, `mask` masking.
constexpr uint32_t Unpack(uint32_t format, uint32_t num, uint32_t addr, bool usn = false,
                          bool flg = false, bool mask = false) {
  return (kUnpack | (mask ? 0x10u : 0u) | format) << 24 | (num & 0xff) << 16 |
         uint32_t(flg) << 15 | uint32_t(usn) << 14 | (addr & 0x3ff);
}

// STAT bits.
constexpr uint32_t kStatVpsMask = 3;      // 0 idle, 1 waiting for data, 2 decoding
constexpr uint32_t kStatVgw = 1u << 3;    // waiting for the GIF
constexpr uint32_t kStatMrk = 1u << 6;
constexpr uint32_t kStatDbf = 1u << 7;
constexpr uint32_t kStatVss = 1u << 8;    // stopped by FBRST STP
constexpr uint32_t kStatVfs = 1u << 9;    // stopped by FBRST FBK
constexpr uint32_t kStatVis = 1u << 10;   // stalled by the interrupt bit
constexpr uint32_t kStatInt = 1u << 11;

struct Registers {
  uint32_t stat = 0;
  uint32_t err = 0;
  uint32_t mark = 0;
  uint32_t cl = 0, wl = 0;  // CYCLE
  uint32_t mode = 0;
  uint32_t num = 0;
  uint32_t mask = 0;
  uint32_t code = 0;
  uint32_t itops = 0, base = 0, ofst = 0, tops = 0, itop = 0, top = 0;
  uint32_t row[4] = {};
  uint32_t col[4] = {};
};

class Vif {
 public:
  Vif(int unit, vu::Vu* vu, gif::Gif* gif);

  int unit() const { return unit_; }
  Registers& regs() { return r_; }
  const Registers& regs() const { return r_; }

  // Feeding, from the DMA channel or the FIFO address. False when the FIFO has no room; the
  // caller offers the same data again later. `addr` is where the data came from.
  bool AcceptTag(const uint32_t words[2], uint32_t addr);
  bool Accept(const uint32_t qw[4], uint32_t addr);
  // Feeding a run of `count` quadwords that lie one after another from `addr`: decodes straight
  // from them while the FIFO is empty and the codes met neither start the VU nor raise an
  // interrupt (DIRECT data goes to the GIF's run as far as the GIF takes it), and returns how
  // many whole quadwords it used (0: feed them one by one with Accept). It stops before such a
  // code, where the GIF stops, or where a vector runs past the end of the run; the quadword it
  // stopped in is then the next one offered to Accept, which takes only its remaining words.
  uint32_t AcceptRun(const uint32_t* qws, uint32_t count, uint32_t addr);
  // Decodes what the FIFO holds. True when anything moved.
  bool Process();
  // True when the FIFO is empty and no code is in progress.
  bool Idle() const { return FifoWords() == 0 && !in_code_; }
  bool Stalled() const { return (r_.stat & (kStatVss | kStatVfs | kStatVis)) != 0; }

  // Registers by offset from the unit's register base (STAT 0x00, FBRST 0x10, ERR 0x20,
  // MARK 0x30, CYCLE 0x40, MODE 0x50, NUM 0x60, MASK 0x70, CODE 0x80, ITOPS 0x90, BASE 0xa0,
  // OFST 0xb0, TOPS 0xc0, ITOP 0xd0, TOP 0xe0, R0-R3 0x100-0x130, C0-C3 0x140-0x170).
  uint32_t ReadRegister(uint32_t offset) const;
  void WriteRegister(uint32_t offset, uint32_t value);

  void Reset();

 private:
  static constexpr uint32_t kFifoWords = 64;  // 16 quadwords
  enum Progress { kWait, kMoved, kDone };
  void Begin(uint32_t code, uint32_t addr);
  Progress Continue();
  void Finish();
  Progress UnpackStep();
  // The whole-word input vectors of an UNPACK that writes no filled vectors, straight through as
  // many as the words at the front hold: `kRead` turns a vector's `kWords` into four elements.
  // `kUsn` is the code's zero-extension bit, fixed for the whole loop.
  using ReadVector = void (*)(const uint32_t* w, bool usn, uint32_t e[4]);
  template <uint32_t kWords, ReadVector kRead, bool kUsn>
  void UnpackWords();
  void UnpackWordFormat();  // UnpackWords for the code's format
  bool ReadBits(uint32_t e[4]);
  void WriteVector(const uint32_t elems[4], bool have_data);
  // Mode 0 with data: the elements into `dst`, those the masks name taken from the row or the
  // column registers or kept as `dst` holds them.
  void MaskData(const uint32_t elems[4], uint32_t masks, uint32_t row, uint32_t* dst) const;
  // Moves to the next vector's quadword: one on, and at the end of a write cycle past the
  // skipped quadwords (none while filling).
  void NextVector() {
    ++up_q_;
    if (++up_cycle_ == r_.wl) {
      up_cycle_ = 0;
      if (r_.cl > r_.wl) up_q_ += r_.cl - r_.wl;
    }
  }
  void StartProgram(bool cont);

  // The words to decode: the FIFO's words [head_, tail_) of a straight buffer, with the address
  // each word came from, or, while a run is decoded straight from memory, the rest of the run.
  uint32_t FifoWords() const { return direct_ ? run_left_ : tail_ - head_; }
  const uint32_t* Front() const { return direct_ ? run_ : fifo_ + head_; }
  uint32_t FrontAddr() const { return direct_ ? run_addr_ : fifo_addr_[head_]; }
  void Take(uint32_t n) {
    if (direct_) {
      run_ += n;
      run_left_ -= n;
      run_addr_ += 4 * n;
    } else {
      head_ += n;
      if (head_ == tail_) head_ = tail_ = 0;
    }
  }
  uint32_t Pop() {
    uint32_t v = *Front();
    Take(1);
    return v;
  }
  void Push(const uint32_t* words, uint32_t count, uint32_t addr);
  // A quadword of the DIRECT/DIRECTHL data in progress handed straight to the GIF when nothing
  // waits before it in the FIFO; false when it takes the FIFO's way (the GIF may refuse it).
  bool HandToGif(const uint32_t qw[4], uint32_t addr);
  // True for a code whose work stays inside the VIF and VU memory (no VU start, no GIF, no
  // interrupt), which a run may decode straight from memory.
  static bool Quiet(uint32_t code);
  // True for a DIRECT/DIRECTHL code without the interrupt bit (VIF1): a run hands its data to
  // the GIF's run.
  bool RunsDirect(uint32_t code) const;

  int unit_;
  vu::Vu* vu_;
  gif::Gif* gif_;
  Registers r_;
  uint32_t fifo_[kFifoWords] = {};
  uint32_t fifo_addr_[kFifoWords] = {};
  uint32_t head_ = 0, tail_ = 0;
  bool direct_ = false;
  const uint32_t* run_ = nullptr;
  uint32_t run_left_ = 0;
  uint32_t run_addr_ = 0;
  uint32_t skip_words_ = 0;  // words of the quadword at skip_addr_ a run already decoded
  uint32_t skip_addr_ = 0;
  // The code in progress.
  bool in_code_ = false;
  bool code_runs_ = false;  // Quiet(code_) or RunsDirect(code_), decided when the code begins
  uint32_t code_ = 0;
  uint32_t code_addr_ = 0;
  uint32_t left_ = 0;        // data words (or DIRECT quadwords, MPG instructions) still to come
  uint32_t index_ = 0;       // words or vectors done so far
  uint32_t mpg_addr_ = 0;
  std::vector<uint32_t> mpg_words_;
  bool gif_wait_ = false;    // the code in progress waits for the GIF
  // UNPACK progress and the code's fixed parts.
  uint32_t up_format_ = 0;
  uint32_t up_elem_bits_ = 0;  // bits of one element (V4-5: 16 for the whole vector)
  uint32_t up_elem_count_ = 0; // elements of one input vector (V4-5: 1)
  bool up_usn_ = false;
  bool up_masked_ = false;
  uint32_t up_addr_ = 0;     // first quadword, TOPS applied
  uint32_t up_total_ = 0;    // vectors to write
  uint32_t up_written_ = 0;  // vectors written
  uint32_t up_cycle_ = 0;    // up_written_ within the write cycle
  uint32_t up_q_ = 0;        // the next vector's quadword
  uint32_t up_elem_ = 0;     // elements of the current input vector gathered
  uint32_t up_elems_[4] = {};
  uint64_t up_acc_ = 0;      // bits taken from the stream but not used yet
  uint32_t up_acc_bits_ = 0;
};

Vif& Vif0();
Vif& Vif1();

}  // namespace vif

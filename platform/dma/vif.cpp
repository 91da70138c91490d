/*
 * Decodes the VIF code stream. Words enter a FIFO through AcceptTag and Accept, or AcceptRun reads
 * them in place, and the codes in them are taken one at a time. Begin works out how much data a
 * code needs, Continue does what the words at hand allow and is called again until it reports
 * kDone, and Finish closes the code and may raise its interrupt. Progress is kept in members, so a
 * code that runs short of words resumes on a later call. UNPACK has a fast loop for whole-word
 * vectors and a bit accumulator for the other formats.
 */
#include "platform/dma/vif.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/core/halt.h"
#include "platform/dma/dmac.h"
#include "platform/dma/gif.h"
#include "platform/dma/interrupts.h"
#include "platform/dma/vu.h"

namespace vif {
namespace {

// Keeps the low `bits` bits and, unless `usn` is set, copies the top one of them upwards: 0x80
// with 8 bits gives 0xffffff80 signed and 0x80 unsigned. The early return also avoids a shift by
// 32, which C++ leaves undefined.
uint32_t Extend(uint32_t v, uint32_t bits, bool usn) {
  if (bits >= 32) return v;
  v &= (1u << bits) - 1;
  if (!usn && (v >> (bits - 1)) & 1) v |= ~((1u << bits) - 1);
  return v;
}

// UNPACK formats whose input vectors are whole words, read straight from the FIFO: the words of
// one vector and the routine that turns them into four elements (extended, S formats broadcast,
// unused elements 0). Formats with 0 words go through the bit accumulator.
struct WordFormat {
  uint32_t words;
  void (*read)(const uint32_t* w, bool usn, uint32_t e[4]);
};

void ReadS32(const uint32_t* w, bool, uint32_t e[4]) { e[0] = e[1] = e[2] = e[3] = w[0]; }
void ReadV2_32(const uint32_t* w, bool, uint32_t e[4]) {
  e[0] = w[0], e[1] = w[1], e[2] = e[3] = 0;
}
void ReadV3_32(const uint32_t* w, bool, uint32_t e[4]) {
  e[0] = w[0], e[1] = w[1], e[2] = w[2], e[3] = 0;
}
void ReadV4_32(const uint32_t* w, bool, uint32_t e[4]) { std::memcpy(e, w, 16); }
// Half and Byte use only the low bits of `v`, so the readers below can pass a word shifted right
// without masking off what lies above.
uint32_t Half(uint32_t v, bool usn) { return usn ? v & 0xffff : uint32_t(int32_t(int16_t(v))); }
uint32_t Byte(uint32_t v, bool usn) { return usn ? v & 0xff : uint32_t(int32_t(int8_t(v))); }
void ReadV2_16(const uint32_t* w, bool usn, uint32_t e[4]) {
  e[0] = Half(w[0], usn), e[1] = Half(w[0] >> 16, usn), e[2] = e[3] = 0;
}
void ReadV4_16(const uint32_t* w, bool usn, uint32_t e[4]) {
  e[0] = Half(w[0], usn), e[1] = Half(w[0] >> 16, usn);
  e[2] = Half(w[1], usn), e[3] = Half(w[1] >> 16, usn);
}
void ReadV4_8(const uint32_t* w, bool usn, uint32_t e[4]) {
  e[0] = Byte(w[0], usn), e[1] = Byte(w[0] >> 8, usn);
  e[2] = Byte(w[0] >> 16, usn), e[3] = Byte(w[0] >> 24, usn);
}

// The four elements of one input vector of the whole-word formats in lanes, as the reader of the
// same format makes them.
using ReadWords = void (*)(const uint32_t* w, bool usn, uint32_t e[4]);
// Has to agree element for element with the scalar reader named by `kRead`, because UnpackWords
// uses the scalar one for the offset and difference modes and this one otherwise. The loads take
// exactly the words of one vector, so the last vector of a run does not read past the run's end.
template <ReadWords kRead, bool kUsn>
[[gnu::always_inline]] inline __m128i ReadLanes(const uint32_t* w) {
  // Halves or bytes at the top of each lane, then shifted down with or without their sign.
  auto down = [](__m128i top, int shift) {
    return kUsn ? _mm_srli_epi32(top, shift) : _mm_srai_epi32(top, shift);
  };
  if constexpr (kRead == ReadS32) {
    return _mm_set1_epi32(int32_t(w[0]));
  } else if constexpr (kRead == ReadV2_32) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w));
  } else if constexpr (kRead == ReadV3_32) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w)),
                              _mm_cvtsi32_si128(int32_t(w[2])));
  } else if constexpr (kRead == ReadV4_32) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
  } else if constexpr (kRead == ReadV2_16) {
    const __m128i x = _mm_cvtsi32_si128(int32_t(w[0]));
    // Unpacking x with itself puts each half in both halves of its lane, so the shift leaves the
    // value extended: 0x8001 becomes 0x80018001, then 0xffff8001 signed or 0x00008001 unsigned.
    // Lanes 2 and 3 come from the zeroed upper part of x and stay 0.
    return down(_mm_unpacklo_epi16(x, x), 16);
  } else if constexpr (kRead == ReadV4_16) {
    const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(w));
    return down(_mm_unpacklo_epi16(x, x), 16);
  } else {
    static_assert(kRead == ReadV4_8);
    __m128i x = _mm_cvtsi32_si128(int32_t(w[0]));
    // Two rounds of unpacking repeat each byte four times across its lane, which is why the shift
    // here is 24 and not 16.
    x = _mm_unpacklo_epi8(x, x);
    return down(_mm_unpacklo_epi16(x, x), 24);
  }
}

// Indexed by the low four bits of the UNPACK code, vn << 2 | vl. V3-16, for example, has 48 bits a
// vector, which is not a whole number of words, so its entry is 0.
constexpr WordFormat kWordFormats[16] = {
    {1, ReadS32},   {0, nullptr},   {0, nullptr}, {0, nullptr},    // S-32, S-16, S-8
    {2, ReadV2_32}, {1, ReadV2_16}, {0, nullptr}, {0, nullptr},    // V2-32, V2-16, V2-8
    {3, ReadV3_32}, {0, nullptr},   {0, nullptr}, {0, nullptr},    // V3-32, V3-16, V3-8
    {4, ReadV4_32}, {2, ReadV4_16}, {1, ReadV4_8}, {0, nullptr},  // V4-32, V4-16, V4-8, V4-5
};

}  // namespace

Vif::Vif(int unit, vu::Vu* vu, gif::Gif* gif) : unit_(unit), vu_(vu), gif_(gif) {}

// Also drops a code in progress and the words still queued, so the next word pushed is read as a
// new code. The UNPACK fields not listed here are set again when Begin meets an UNPACK.
void Vif::Reset() {
  r_ = Registers{};
  head_ = tail_ = 0;
  direct_ = false;
  skip_words_ = skip_addr_ = 0;
  in_code_ = false;
  code_ = code_addr_ = left_ = index_ = mpg_addr_ = 0;
  mpg_words_.clear();
  gif_wait_ = false;
  up_addr_ = up_total_ = up_written_ = up_elem_ = 0;
  up_acc_ = 0;
  up_acc_bits_ = 0;
}

// The caller must have checked that FifoWords() + count fits in kFifoWords; only the position in
// the buffer is handled here. With head 40, tail 62 and count 4, the 22 waiting words move to the
// front and the new ones land at 22 to 25. The ranges can overlap, hence memmove, and the
// addresses move along with their words.
void Vif::Push(const uint32_t* words, uint32_t count, uint32_t addr) {
  if (tail_ + count > kFifoWords) {  // move what is left to the front
    const uint32_t n = tail_ - head_;
    std::memmove(fifo_, fifo_ + head_, n * 4);
    std::memmove(fifo_addr_, fifo_addr_ + head_, n * 4);
    head_ = 0;
    tail_ = n;
  }
  for (uint32_t i = 0; i < count; ++i) {
    fifo_[tail_ + i] = words[i];
    fifo_addr_[tail_ + i] = addr + 4 * i;
  }
  tail_ += count;
}

// A full FIFO is decoded once to make room. If it is still too full, for instance because the unit
// is stalled, nothing of the tag has been taken and the same call can be repeated. The words are
// recorded as coming from addr + 8 and addr + 12.
bool Vif::AcceptTag(const uint32_t words[2], uint32_t addr) {
  if (FifoWords() + 2 > kFifoWords) Process();
  if (FifoWords() + 2 > kFifoWords) return false;
  Push(words, 2, addr + 8);
  Process();
  return true;
}

bool Vif::Accept(const uint32_t qw[4], uint32_t addr) {
  if (skip_words_ && addr == skip_addr_) {
    // The rest of the quadword a run stopped in (the FIFO is empty then).
    const uint32_t skip = skip_words_;
    skip_words_ = 0;
    Push(qw + skip, 4 - skip, addr + 4 * skip);
    Process();
    return true;
  }
  // A quadword from another address means the stream did not go on where the run stopped, so the
  // pending skip is dropped and the quadword is taken whole.
  skip_words_ = 0;
  if (HandToGif(qw, addr)) return true;
  if (FifoWords() + 4 > kFifoWords) Process();
  if (FifoWords() + 4 > kFifoWords) return false;
  Push(qw, 4, addr);
  Process();
  return true;
}

// The FIFO has to be empty or this quadword would overtake data queued before it. When the GIF
// refuses, left_ is unchanged and Accept queues the quadword instead; Process then offers it again
// from there.
bool Vif::HandToGif(const uint32_t qw[4], uint32_t addr) {
  if (!in_code_ || FifoWords() != 0 || Stalled()) return false;
  const uint32_t cmd = (code_ >> 24) & 0x7f;
  if ((cmd != kDirect && cmd != kDirecthl) || !gif_->Accept(2, qw, addr)) return false;
  gif_wait_ = false;
  // left_ counts quadwords for DIRECT and is at least 1 while the code is in progress, so the
  // decrement cannot wrap.
  if (--left_ == 0) Finish();
  return true;
}

bool Vif::Quiet(uint32_t code) {
  static constexpr auto kQuiet = [] {
    std::array<bool, 128> t{};
    for (uint32_t cmd : {kNop, kStcycl, kOffset, kBase, kItop, kStmod, kMark, kFlushe, kStmask,
                         kStrow, kStcol, kMpg}) {
      t[cmd] = true;
    }
    // UNPACK takes up the command range 0x60 to 0x7f, as the format and the mask bit are part of
    // the command.
    for (uint32_t cmd = kUnpack; cmd < 0x80; ++cmd) t[cmd] = true;
    return t;
  }();
  return !(code >> 31) && kQuiet[(code >> 24) & 0x7f];  // not with the interrupt bit
}

bool Vif::RunsDirect(uint32_t code) const {
  const uint32_t cmd = (code >> 24) & 0x7f;
  return unit_ == 1 && !(code >> 31) && (cmd == kDirect || cmd == kDirecthl);
}

uint32_t Vif::AcceptRun(const uint32_t* qws, uint32_t count, uint32_t addr) {
  // Words already in the FIFO come first in the stream, so a run must wait until they are decoded.
  // A code in progress may carry on from the run only if it was of a kind that runs may decode.
  if (FifoWords() != 0 || skip_words_ || Stalled() || (in_code_ && !code_runs_)) return 0;
  // From here until direct_ is cleared, FifoWords, Front, Take and Pop work on the run instead of
  // the FIFO, which lets Begin and Continue serve both sources unchanged.
  direct_ = true;
  run_ = qws;
  run_left_ = 4 * count;
  run_addr_ = addr;
  while (run_left_ > 0) {
    if (!in_code_) {
      // Only looks at the code, without popping it, so a code that ends the run is still there for
      // Accept to decode.
      if (!Quiet(*run_) && !RunsDirect(*run_)) break;
      // Pop moves run_addr_ on, so the code's own address is saved first.
      const uint32_t at = run_addr_;
      Begin(Pop(), at);
    }
    if (RunsDirect(code_)) {
      // The data's whole quadwords in the run to the GIF, as far as it takes them.
      const uint32_t offered = std::min(left_, run_left_ / 4);
      const uint32_t taken = offered ? gif_->AcceptRun(2, run_, offered, run_addr_) : 0;
      if (taken) gif_wait_ = false;
      Take(4 * taken);
      left_ -= taken;
      if (left_ != 0) break;  // the GIF stopped, or the data runs past the end of the run
    } else if (Continue() != kDone) {
      break;  // the data runs past the end of the run
    }
    Finish();
  }
  direct_ = false;
  // With 10 words used from 0x1000, the result is 2 quadwords, skip_words_ is 2 and skip_addr_ is
  // 0x1020; when Accept gets that quadword, it pushes only its last two words, from 0x1028.
  const uint32_t used = 4 * count - run_left_;
  if (used % 4) {
    skip_words_ = used % 4;
    skip_addr_ = addr + (used / 4) * 16;
  }
  return used / 4;
}

// Stalled is tested again before each step, so a code whose Finish raised the interrupt holds back
// the codes after it. kMoved goes round once more, and the loop leaves on kWait, when the code
// lacks words or waits for the GIF.
bool Vif::Process() {
  bool moved = false;
  while (!Stalled()) {
    if (!in_code_) {
      if (FifoWords() == 0) break;
      const uint32_t addr = FrontAddr();
      Begin(Pop(), addr);
      moved = true;
    }
    Progress p = Continue();
    if (p == kDone) {
      Finish();
      moved = true;
    } else if (p == kMoved) {
      moved = true;
    } else {
      break;
    }
  }
  return moved;
}

// Only sets up the code; its effects happen in Continue. A count field of 0 stands for the
// maximum: 256 for MPG and UNPACK, 65536 for DIRECT. Cases that return are valid on both units,
// while those that break reach the check at the end, which lets VIF1-only codes pass on unit 1 and
// halts on anything else.
void Vif::Begin(uint32_t code, uint32_t addr) {
  in_code_ = true;
  code_runs_ = Quiet(code) || RunsDirect(code);
  code_ = code;
  code_addr_ = addr;
  r_.code = code;
  left_ = index_ = 0;
  gif_wait_ = false;
  const uint32_t cmd = (code >> 24) & 0x7f;
  const uint32_t num = (code >> 16) & 0xff;
  const uint32_t imm = code & 0xffff;
  bool vif1_only = false;
  switch (cmd) {
    case kNop: case kStcycl: case kItop: case kStmod: case kMark: case kFlushe: case kMscal:
    case kMscnt:
      return;
    case kOffset: case kBase: case kMskpath3: case kFlush: case kFlusha: case kMscalf:
      vif1_only = true;
      break;
    case kStmask: left_ = 1; return;
    case kStrow: case kStcol: left_ = 4; return;
    case kMpg:
      left_ = 2 * (num ? num : 256);
      mpg_addr_ = imm;
      mpg_words_.clear();
      return;
    case kDirect: case kDirecthl:
      vif1_only = true;
      left_ = imm ? imm : 65536;
      break;
    default:
      if ((cmd & 0x60) == kUnpack) {
        const uint32_t fmt = cmd & 0xf;
        const uint32_t vn = fmt >> 2, vl = fmt & 3;
        if (vl == 3 && vn != 3) break;  // no such format
        // WL divides below when it exceeds CL, and NextVector finds the end of a write cycle by
        // comparing with it, so 0 cannot be worked with.
        if (r_.wl == 0) {
          platform::Halt("VIF%d: UNPACK 0x%08x at 0x%08x with write cycle length 0", unit_, code,
                         addr);
        }
        up_format_ = fmt;
        up_elem_bits_ = fmt == kV4_5 ? 16 : 32 >> vl;
        up_elem_count_ = fmt == kV4_5 ? 1 : vn + 1;
        up_usn_ = (code >> 14) & 1;
        up_masked_ = (code >> 28) & 1;
        up_total_ = num ? num : 256;
        up_addr_ = imm & 0x3ff;
        if (unit_ == 1 && (imm & 0x8000)) up_addr_ += r_.tops;
        up_q_ = up_addr_;
        up_written_ = up_cycle_ = up_elem_ = 0;
        up_acc_ = 0;
        up_acc_bits_ = 0;
        uint32_t inputs = up_total_;
        // When CL is below WL, only the first CL vectors of each cycle of WL bring data. With CL
        // 2, WL 4 and NUM 10, that is 2 * 2 + min(2, 2) = 6 input vectors; as V3-16 they take 288
        // bits, so left_ becomes 9 words.
        if (r_.cl < r_.wl) {
          inputs = (up_total_ / r_.wl) * r_.cl + std::min(up_total_ % r_.wl, r_.cl);
        }
        uint32_t bits = fmt == kV4_5 ? 16 : (vn + 1) * (32 >> vl);
        left_ = (inputs * bits + 31) / 32;
        r_.num = up_total_;
        return;
      }
      break;
  }
  if (vif1_only && unit_ == 1) return;
  platform::Halt("VIF%d: unknown VIF code 0x%08x at 0x%08x", unit_, code, addr);
}

// TOP takes the buffer just filled, then DBF flips and TOPS moves to the other one. With BASE
// 0x100, OFST 0x80 and DBF clear, TOP becomes 0x100 and TOPS 0x180; the next start swaps them
// back. TOP and ITOP are handed to the VU before it starts, so the program sees the new values.
void Vif::StartProgram(bool cont) {
  if (unit_ == 1) {
    r_.top = r_.tops;
    vu_->SetTop(r_.top);
    r_.stat ^= kStatDbf;
    r_.tops = r_.base + ((r_.stat & kStatDbf) ? r_.ofst : 0);
  }
  r_.itop = r_.itops;
  vu_->SetItop(r_.itop);
  if (cont) {
    vu_->Continue();
  } else {
    vu_->Start(code_ & 0xffff);
  }
}

// May be called many times for one code, so a case that waits must leave its state ready to be
// resumed, and one that acts must do so once, just before kDone. The GIF waits are polled: nothing
// is consumed, and the condition is tested again on the next call.
Vif::Progress Vif::Continue() {
  const uint32_t cmd = (code_ >> 24) & 0x7f;
  const uint32_t imm = code_ & 0xffff;
  switch (cmd) {
    case kNop: return kDone;
    case kStcycl:
      r_.cl = imm & 0xff;
      r_.wl = (imm >> 8) & 0xff;
      return kDone;
    case kOffset:
      r_.ofst = imm & 0x3ff;
      r_.stat &= ~kStatDbf;
      // Clearing DBF has to go with pointing TOPS at BASE, since TOPS is derived from the two.
      // BASE alone leaves TOPS as it is until the next program start or OFFSET.
      r_.tops = r_.base;
      return kDone;
    case kBase: r_.base = imm & 0x3ff; return kDone;
    case kItop: r_.itops = imm & 0x3ff; return kDone;
    case kStmod: r_.mode = imm & 3; return kDone;
    case kMskpath3: gif_->SetPath3Masked((imm & 0x8000) != 0); return kDone;
    case kMark:
      r_.mark = imm;
      r_.stat |= kStatMrk;
      return kDone;
    case kFlushe: return kDone;  // the VU is never busy between codes
    case kFlush:
    case kMscalf:
      if (!gif_->PathIdle(1)) {
        gif_wait_ = true;
        return kWait;
      }
      gif_wait_ = false;
      if (cmd == kMscalf) StartProgram(false);
      return kDone;
    case kFlusha:
      if (!gif_->PathIdle(1) || !gif_->PathIdle(3) || dma::ChannelRunning(dma::kGif)) {
        gif_wait_ = true;
        return kWait;
      }
      gif_wait_ = false;
      return kDone;
    case kMscal: StartProgram(false); return kDone;
    case kMscnt: StartProgram(true); return kDone;
    case kStmask:
      if (FifoWords() == 0) return kWait;
      r_.mask = Pop();
      return kDone;
    case kStrow:
    case kStcol: {
      bool moved = false;
      while (left_ > 0 && FifoWords() > 0) {
        uint32_t* dst = cmd == kStrow ? r_.row : r_.col;
        dst[4 - left_] = Pop();
        --left_;
        moved = true;
      }
      return left_ == 0 ? kDone : (moved ? kMoved : kWait);
    }
    case kMpg: {
      bool moved = false;
      while (left_ > 0 && FifoWords() > 0) {
        mpg_words_.push_back(Pop());
        --left_;
        moved = true;
      }
      if (left_ == 0) {
        // The words are gathered first because the upload happens in one call when the last has
        // arrived. Two words make one instruction, hence the size halved.
        vu_->UploadMicro(mpg_addr_, mpg_words_.data(), uint32_t(mpg_words_.size() / 2));
        mpg_words_.clear();
        return kDone;
      }
      return moved ? kMoved : kWait;
    }
    case kDirect:
    case kDirecthl: {
      bool moved = false;
      // A partial quadword stays queued until the rest arrives. Take comes after the GIF has
      // accepted, so a refused quadword is still at the front for the next try.
      while (left_ > 0 && FifoWords() >= 4) {
        uint32_t qw[4];
        std::memcpy(qw, Front(), sizeof qw);
        if (!gif_->Accept(2, qw, FrontAddr())) {
          gif_wait_ = true;
          return moved ? kMoved : kWait;
        }
        gif_wait_ = false;
        Take(4);
        --left_;
        moved = true;
      }
      return left_ == 0 ? kDone : (moved ? kMoved : kWait);
    }
    default: return UnpackStep();
  }
}

// Gathers the next input vector of a format that does not fill whole words into `e`, through
// the bit accumulator. False when the FIFO runs dry first; what was taken is kept.
bool Vif::ReadBits(uint32_t e[4]) {
  const uint32_t bits = up_elem_bits_;
  while (up_elem_ < up_elem_count_) {
    // The elements handled here are 8 or 16 bits wide, so a 32-bit word always fits above what is
    // left in the 64-bit accumulator. For V3-16 the first vector takes two words and leaves 16
    // bits, which become the first element of the next.
    if (up_acc_bits_ < bits) {
      if (FifoWords() == 0) return false;
      up_acc_ |= uint64_t(Pop()) << up_acc_bits_;
      up_acc_bits_ += 32;
      --left_;
    }
    uint32_t v = uint32_t(bits == 32 ? up_acc_ : up_acc_ & ((1ull << bits) - 1));
    up_acc_ >>= bits;
    up_acc_bits_ -= bits;
    up_elems_[up_elem_++] = v;
  }
  up_elem_ = 0;
  if (up_format_ == kV4_5) {
    // The 5-bit fields move to the top of 8 bits and the single top bit becomes 0x80: 0x801f gives
    // 0xf8, 0, 0, 0x80.
    const uint32_t v = up_elems_[0];
    e[0] = (v & 0x1f) << 3;
    e[1] = ((v >> 5) & 0x1f) << 3;
    e[2] = ((v >> 10) & 0x1f) << 3;
    e[3] = ((v >> 15) & 1) << 7;
    return true;
  }
  for (uint32_t i = 0; i < 4; ++i) e[i] = 0;
  for (uint32_t i = 0; i < up_elem_count_; ++i) e[i] = Extend(up_elems_[i], bits, up_usn_);
  if (up_elem_count_ == 1) e[1] = e[2] = e[3] = e[0];  // S formats broadcast
  return true;
}

Vif::Progress Vif::UnpackStep() {
  const bool filling = r_.cl < r_.wl;
  const uint32_t written_before = up_written_, left_before = left_;
  auto stopped = [&] {
    // Both counters are needed: a filled vector is written without using a word, and ReadBits can
    // use a word without completing a vector.
    return up_written_ != written_before || left_ != left_before ? kMoved : kWait;
  };
  const WordFormat& format = kWordFormats[up_format_];
  // This takes as many whole vectors as are available, so if some are still missing afterwards,
  // the loop below finds too few words and stops. For word formats that loop does its real work
  // only while filling.
  if (format.words && !filling) UnpackWordFormat();
  while (up_written_ < up_total_) {
    uint32_t e[4] = {};
    // While filling, the vectors from place CL to WL - 1 of a cycle use no input. With CL 0 the
    // whole UNPACK is written without reading a word.
    const bool input = !filling || up_cycle_ < r_.cl;
    if (input && format.words) {
      if (FifoWords() < format.words) return stopped();
      format.read(Front(), up_usn_, e);
      Take(format.words);
      left_ -= format.words;
    } else if (input && !ReadBits(e)) {
      return stopped();
    }
    WriteVector(e, input);
    ++up_written_;
    r_.num = up_total_ - up_written_;
    NextVector();
  }
  // The data is padded to a whole word; what is left of the last word is dropped.
  up_acc_ = 0;
  up_acc_bits_ = 0;
  while (left_ > 0) {
    if (FifoWords() == 0) return stopped();
    Pop();
    --left_;
  }
  return kDone;
}

template <uint32_t kWords, Vif::ReadVector kRead, bool kUsn>
void Vif::UnpackWords() {
  // Relies on CL being at least WL, so that each vector written uses one input vector. A vector
  // that is only partly there is left at the front.
  const uint32_t n = std::min(up_total_ - up_written_, FifoWords() / kWords);
  if (n == 0) return;
  if (r_.mode != 0) {
    // Offset and difference modes add the row: element by element.
    const uint32_t* src = Front();
    for (uint32_t k = 0; k < n; ++k, src += kWords) {
      uint32_t e[4];
      kRead(src, kUsn, e);
      WriteVector(e, true);
      NextVector();
    }
  } else {
    // What the masks of the write cycle's rows (the fourth holds for the rest) make of each
    // element: the data where `take` is all ones, `fixed` (the row or the column register, 0
    // elsewhere) or, where `keep` is all ones, what the quadword holds.
    struct RowSelect {
      __m128i take, fixed, keep;
    };
    const uint32_t wl = r_.wl, skip = r_.cl > r_.wl ? r_.cl - r_.wl : 0;
    const uint32_t rows = std::min(wl, 4u);
    RowSelect sel[4];
    bool masked[4] = {};
    // The selections can be worked out once because mode 0 does not change the row or column
    // registers. If masking is off, the loop does not run, `masked` stays false and `sel` is not
    // read.
    for (uint32_t row = 0; up_masked_ && row < rows; ++row) {
      const uint32_t masks = (r_.mask >> (row * 8)) & 0xff;
      masked[row] = masks != 0;
      alignas(16) uint32_t take[4], fixed[4], keep[4];
      for (uint32_t e = 0; e < 4; ++e) {
        // A mask byte of 0xe4 gives the elements 0, 1, 2 and 3 in turn: data, row register, column
        // register, keep. The row register is chosen by element, the column register by the place
        // in the write cycle.
        const uint32_t m = (masks >> (2 * e)) & 3;
        take[e] = m == 0 ? ~0u : 0u;
        fixed[e] = m == 1 ? r_.row[e] : m == 2 ? r_.col[row] : 0u;
        keep[e] = m == 3 ? ~0u : 0u;
      }
      sel[row] = RowSelect{_mm_load_si128(reinterpret_cast<const __m128i*>(take)),
                           _mm_load_si128(reinterpret_cast<const __m128i*>(fixed)),
                           _mm_load_si128(reinterpret_cast<const __m128i*>(keep))};
    }
    uint8_t* const data = vu_->Data();
    // Wraps addresses past the end of data memory back to its start, which holds for a quadword
    // count that is a power of two.
    const uint32_t qmask = vu_->DataQwords() - 1;
    auto put = [&](const uint32_t* from, uint32_t q, uint32_t row) {
      __m128i* dst = reinterpret_cast<__m128i*>(data + (q & qmask) * 16);
      const __m128i v = ReadLanes<kRead, kUsn>(from);
      if (!masked[row]) {
        _mm_storeu_si128(dst, v);  // the elements land as they are
        return;
      }
      const RowSelect& s = sel[row];
      _mm_storeu_si128(dst, _mm_or_si128(_mm_or_si128(_mm_and_si128(v, s.take), s.fixed),
                                         _mm_and_si128(_mm_loadu_si128(dst), s.keep)));
    };
    // The place in the write cycle, kept here while the vectors go (the reads write memory).
    uint32_t q = up_q_, cycle = up_cycle_;
    const uint32_t* src = Front();
    if (wl == 1) {
      // One vector a cycle: every vector takes the first row, a stride of CL (or 1) apart.
      const uint32_t stride = 1 + skip;
      if (masked[0]) {
        for (uint32_t k = 0; k < n; ++k, src += kWords, q += stride) put(src, q, 0);
      } else {
        for (uint32_t k = 0; k < n; ++k, src += kWords, q += stride) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(data + (q & qmask) * 16),
                           ReadLanes<kRead, kUsn>(src));
        }
      }
    } else {
      // With CL 4, WL 2 and q at 0x10, the vectors go to 0x10, 0x11, 0x14, 0x15 and so on. The
      // cycle place is carried over from the last call, so a cycle may be split between two
      // batches of words.
      for (uint32_t k = 0; k < n; ++k, src += kWords) {
        put(src, q, std::min(cycle, 3u));
        ++q;
        if (++cycle == wl) {
          cycle = 0;
          q += skip;
        }
      }
    }
    up_q_ = q;
    up_cycle_ = cycle;
  }
  // Comes after the last read through `src`, as taking words gives up their place at the front.
  Take(n * kWords);
  left_ -= n * kWords;
  up_written_ += n;
  r_.num = up_total_ - up_written_;
}

// Turns the format and the zero-extension bit into template arguments, so the loop does not test
// them per vector. The 32-bit formats have nothing to extend and need one version each.
void Vif::UnpackWordFormat() {
  const bool usn = up_usn_;
  switch (up_format_) {
    case kS32: UnpackWords<1, ReadS32, false>(); break;
    case kV2_32: UnpackWords<2, ReadV2_32, false>(); break;
    case kV2_16:
      usn ? UnpackWords<1, ReadV2_16, true>() : UnpackWords<1, ReadV2_16, false>();
      break;
    case kV3_32: UnpackWords<3, ReadV3_32, false>(); break;
    case kV4_32: UnpackWords<4, ReadV4_32, false>(); break;
    case kV4_16:
      usn ? UnpackWords<2, ReadV4_16, true>() : UnpackWords<2, ReadV4_16, false>();
      break;
    case kV4_8: usn ? UnpackWords<1, ReadV4_8, true>() : UnpackWords<1, ReadV4_8, false>(); break;
    default: break;  // through the bit accumulator
  }
}

void Vif::MaskData(const uint32_t elems[4], uint32_t masks, uint32_t row, uint32_t* dst) const {
  uint32_t v[4];
  std::memcpy(v, elems, 16);
  // Leaves bit 2e set for each element e whose mask field is not 0. For masks 0x0c this is 0x04,
  // whose lowest bit is 2, so e is 1 and its field is 3: the old value is kept. `set &= set - 1`
  // then clears that bit.
  for (uint32_t set = (masks | masks >> 1) & 0x55; set; set &= set - 1) {
    const uint32_t e = uint32_t(std::countr_zero(set)) / 2;
    const uint32_t m = (masks >> (2 * e)) & 3;
    v[e] = m == 1 ? r_.row[e] : m == 2 ? r_.col[row] : dst[e];
  }
  std::memcpy(dst, v, 16);
}

void Vif::WriteVector(const uint32_t elems[4], bool have_data) {
  uint32_t* dst = vu_->Words(up_q_);
  // The mask register has four rows of 8 bits, so places past the third in a longer write cycle
  // share the last row and its column register.
  const uint32_t row = std::min(up_cycle_, 3u);
  const uint32_t masks = up_masked_ ? (r_.mask >> (row * 8)) & 0xff : 0;
  const uint32_t column = r_.col[row];
  if (have_data && r_.mode == 0) {
    MaskData(elems, masks, row, dst);  // the data, with the few masked elements replaced
    return;
  }
  for (uint32_t e = 0; e < 4; ++e) {
    const uint32_t m = (masks >> (2 * e)) & 3;
    if (m == 1 || (m == 0 && !have_data)) {
      dst[e] = r_.row[e];  // filled vectors take the row where no mask says otherwise
    } else if (m == 2) {
      dst[e] = column;
    } else if (m == 0) {
      uint32_t v = elems[e];
      if (r_.mode == 1) {
        v += r_.row[e];
      } else if (r_.mode == 2) {
        v += r_.row[e];
        // In mode 2 the sum goes back into the row register, so the data acts as differences: with
        // row 10, inputs 1, 2, 3 write 11, 13, 16. Masked elements and filled vectors leave the
        // register alone. Mode 3 matches neither branch and writes the data unchanged.
        r_.row[e] = v;
      }
      dst[e] = v;
    }  // 3: write-protected
  }
}

void Vif::Finish() {
  in_code_ = false;
  gif_wait_ = false;
  // Bit 0 of ERR masks the interrupt and the stall together. Otherwise kStatVis makes Stalled
  // true, and decoding rests until FBRST clears it or resets the unit.
  if ((code_ >> 31) && !(r_.err & 1)) {
    r_.stat |= kStatInt | kStatVis;
    dma::RaiseIntcCause(unit_ == 0 ? dma::kIntcVif0 : dma::kIntcVif1);
  }
}

uint32_t Vif::ReadRegister(uint32_t offset) const {
  switch (offset) {
    case 0x00: {
      // Only the lasting bits are stored in stat; busy, the GIF wait and the FIFO count are worked
      // out at each read. The count is in quadwords, rounded up, so 5 waiting words read as 2.
      uint32_t s = r_.stat & (kStatMrk | kStatDbf | kStatVss | kStatVfs | kStatVis | kStatInt);
      if (unit_ == 0) s &= ~kStatDbf;
      if (in_code_) s |= 1;
      if (gif_wait_) s |= kStatVgw;
      s |= std::min((FifoWords() + 3) / 4, 16u) << 24;
      return s;
    }
    case 0x10: return 0;
    case 0x20: return r_.err;
    case 0x30: return r_.mark;
    case 0x40: return r_.cl | r_.wl << 8;
    case 0x50: return r_.mode;
    case 0x60: return r_.num;
    case 0x70: return r_.mask;
    case 0x80: return r_.code;
    case 0x90: return r_.itops;
    case 0xa0: return unit_ == 1 ? r_.base : 0;
    case 0xb0: return unit_ == 1 ? r_.ofst : 0;
    case 0xc0: return unit_ == 1 ? r_.tops : 0;
    case 0xd0: return r_.itop;
    case 0xe0: return unit_ == 1 ? r_.top : 0;
    default:
      // The row and column registers lie 16 bytes apart, so 0x110 is row[1] and 0x150 is col[1];
      // offsets in between halt.
      if (offset >= 0x100 && offset < 0x140 && offset % 16 == 0) return r_.row[(offset - 0x100) / 16];
      if (offset >= 0x140 && offset < 0x180 && offset % 16 == 0) return r_.col[(offset - 0x140) / 16];
      platform::Halt("VIF%d: no register at 0x%08x", unit_,
                     (unit_ ? kVif1RegBase : kVif0RegBase) + offset);
  }
}

void Vif::WriteRegister(uint32_t offset, uint32_t value) {
  switch (offset) {
    case 0x00: return;  // only the direction bit is writable, and it is not used here
    case 0x10:
      if (value & 1) {
        Reset();
        return;
      }
      // The bits are applied in this order, so a value with both a stop bit and bit 3 ends up not
      // stopped. Clearing the stall does not decode by itself; the words waiting go on with the
      // next Process or Accept.
      if (value & 2) r_.stat |= kStatVfs;
      if (value & 4) r_.stat |= kStatVss;
      if (value & 8) r_.stat &= ~(kStatVss | kStatVfs | kStatVis | kStatInt | (3u << 12));
      return;
    case 0x20: r_.err = value & 7; return;
    case 0x30:
      r_.mark = value & 0xffff;
      r_.stat &= ~kStatMrk;
      return;
    default:
      platform::Halt("VIF%d: register 0x%08x cannot be written", unit_,
                     (unit_ ? kVif1RegBase : kVif0RegBase) + offset);
  }
}

// Each unit is built on the first call and then lives on. Both share the one GIF, though only VIF1
// accepts the codes that send it data.
Vif& Vif0() {
  static Vif unit(0, &vu::Vu0(), &gif::Unit());
  return unit;
}

Vif& Vif1() {
  static Vif unit(1, &vu::Vu1(), &gif::Unit());
  return unit;
}

}  // namespace vif

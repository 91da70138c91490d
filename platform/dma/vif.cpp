#include "platform/dma/vif.h"

#include <algorithm>

#include "platform/core/halt.h"
#include "platform/dma/dmac.h"
#include "platform/dma/gif.h"
#include "platform/dma/interrupts.h"
#include "platform/dma/vu.h"

namespace vif {
namespace {

constexpr size_t kFifoWords = 64;  // 16 quadwords

uint32_t Extend(uint32_t v, uint32_t bits, bool usn) {
  if (bits >= 32) return v;
  v &= (1u << bits) - 1;
  if (!usn && (v >> (bits - 1)) & 1) v |= ~((1u << bits) - 1);
  return v;
}

}  // namespace

Vif::Vif(int unit, vu::Vu* vu, gif::Gif* gif) : unit_(unit), vu_(vu), gif_(gif) {}

void Vif::Reset() {
  r_ = Registers{};
  fifo_.clear();
  in_code_ = false;
  code_ = code_addr_ = left_ = index_ = mpg_addr_ = 0;
  mpg_words_.clear();
  gif_wait_ = false;
  up_addr_ = up_total_ = up_written_ = up_elem_ = 0;
  up_acc_ = 0;
  up_acc_bits_ = 0;
}

bool Vif::AcceptTag(const uint32_t words[2], uint32_t addr) {
  if (fifo_.size() + 2 > kFifoWords) Process();
  if (fifo_.size() + 2 > kFifoWords) return false;
  fifo_.push_back(Word{words[0], addr + 8});
  fifo_.push_back(Word{words[1], addr + 12});
  Process();
  return true;
}

bool Vif::Accept(const uint32_t qw[4], uint32_t addr) {
  if (fifo_.size() + 4 > kFifoWords) Process();
  if (fifo_.size() + 4 > kFifoWords) return false;
  for (uint32_t i = 0; i < 4; ++i) fifo_.push_back(Word{qw[i], addr + 4 * i});
  Process();
  return true;
}

bool Vif::Process() {
  bool moved = false;
  while (!Stalled()) {
    if (!in_code_) {
      if (fifo_.empty()) break;
      uint32_t addr = fifo_.front().addr;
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

void Vif::Begin(uint32_t code, uint32_t addr) {
  in_code_ = true;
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
        if (r_.wl == 0) {
          platform::Halt("VIF%d: UNPACK 0x%08x at 0x%08x with write cycle length 0", unit_, code,
                         addr);
        }
        up_total_ = num ? num : 256;
        up_addr_ = imm & 0x3ff;
        if (unit_ == 1 && (imm & 0x8000)) up_addr_ += r_.tops;
        up_written_ = up_elem_ = 0;
        up_acc_ = 0;
        up_acc_bits_ = 0;
        uint32_t inputs = up_total_;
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
      if (fifo_.empty()) return kWait;
      r_.mask = Pop();
      return kDone;
    case kStrow:
    case kStcol: {
      bool moved = false;
      while (left_ > 0 && !fifo_.empty()) {
        uint32_t* dst = cmd == kStrow ? r_.row : r_.col;
        dst[4 - left_] = Pop();
        --left_;
        moved = true;
      }
      return left_ == 0 ? kDone : (moved ? kMoved : kWait);
    }
    case kMpg: {
      bool moved = false;
      while (left_ > 0 && !fifo_.empty()) {
        mpg_words_.push_back(Pop());
        --left_;
        moved = true;
      }
      if (left_ == 0) {
        vu_->UploadMicro(mpg_addr_, mpg_words_.data(), uint32_t(mpg_words_.size() / 2));
        mpg_words_.clear();
        return kDone;
      }
      return moved ? kMoved : kWait;
    }
    case kDirect:
    case kDirecthl: {
      bool moved = false;
      while (left_ > 0 && fifo_.size() >= 4) {
        uint32_t qw[4] = {fifo_[0].value, fifo_[1].value, fifo_[2].value, fifo_[3].value};
        if (!gif_->Accept(2, qw, fifo_[0].addr)) {
          gif_wait_ = true;
          return moved ? kMoved : kWait;
        }
        gif_wait_ = false;
        fifo_.erase(fifo_.begin(), fifo_.begin() + 4);
        --left_;
        moved = true;
      }
      return left_ == 0 ? kDone : (moved ? kMoved : kWait);
    }
    default: return UnpackStep();
  }
}

Vif::Progress Vif::UnpackStep() {
  const uint32_t cmd = (code_ >> 24) & 0x7f;
  const uint32_t fmt = cmd & 0xf;
  const uint32_t vn = fmt >> 2, vl = fmt & 3;
  const bool usn = (code_ >> 14) & 1;
  const uint32_t elem_bits = fmt == kV4_5 ? 16 : 32 >> vl;
  const uint32_t elem_count = fmt == kV4_5 ? 1 : vn + 1;
  bool moved = false;
  while (up_written_ < up_total_) {
    const uint32_t cycle = up_written_ % r_.wl;
    const bool input = r_.cl >= r_.wl || cycle < r_.cl;
    if (!input) {
      WriteVector(nullptr, false);
      ++up_written_;
      r_.num = up_total_ - up_written_;
      moved = true;
      continue;
    }
    while (up_elem_ < elem_count) {
      if (up_acc_bits_ < elem_bits) {
        if (fifo_.empty()) return moved ? kMoved : kWait;
        up_acc_ |= uint64_t(Pop()) << up_acc_bits_;
        up_acc_bits_ += 32;
        --left_;
        moved = true;
      }
      uint32_t v = uint32_t(elem_bits == 32 ? up_acc_ : up_acc_ & ((1ull << elem_bits) - 1));
      up_acc_ >>= elem_bits;
      up_acc_bits_ -= elem_bits;
      up_elems_[up_elem_++] = v;
    }
    uint32_t e[4];
    if (fmt == kV4_5) {
      uint32_t v = up_elems_[0];
      e[0] = (v & 0x1f) << 3;
      e[1] = ((v >> 5) & 0x1f) << 3;
      e[2] = ((v >> 10) & 0x1f) << 3;
      e[3] = ((v >> 15) & 1) << 7;
    } else {
      for (uint32_t i = 0; i < 4; ++i) e[i] = 0;
      for (uint32_t i = 0; i < elem_count; ++i) e[i] = Extend(up_elems_[i], elem_bits, usn);
      if (vn == 0) e[1] = e[2] = e[3] = e[0];  // S formats broadcast
    }
    WriteVector(e, true);
    up_elem_ = 0;
    ++up_written_;
    r_.num = up_total_ - up_written_;
    moved = true;
  }
  // The data is padded to a whole word; what is left of the last word is dropped.
  up_acc_ = 0;
  up_acc_bits_ = 0;
  while (left_ > 0) {
    if (fifo_.empty()) return moved ? kMoved : kWait;
    Pop();
    --left_;
  }
  return kDone;
}

void Vif::WriteVector(const uint32_t elems[4], bool have_data) {
  const uint32_t i = up_written_;
  const uint32_t cycle = i % r_.wl;
  uint32_t q = r_.cl >= r_.wl ? up_addr_ + (i / r_.wl) * r_.cl + cycle : up_addr_ + i;
  uint32_t* dst = vu_->Words(q);
  const bool masked = (code_ >> 28) & 1;
  const uint32_t row = std::min(cycle, 3u);
  for (uint32_t e = 0; e < 4; ++e) {
    uint32_t m = masked ? (r_.mask >> ((row * 4 + e) * 2)) & 3 : 0;
    if (m == 0 && !have_data) m = 1;  // filled vectors take the row where no mask says otherwise
    switch (m) {
      case 0: {
        uint32_t v = elems[e];
        if (r_.mode == 1) {
          v += r_.row[e];
        } else if (r_.mode == 2) {
          v += r_.row[e];
          r_.row[e] = v;
        }
        dst[e] = v;
        break;
      }
      case 1: dst[e] = r_.row[e]; break;
      case 2: dst[e] = r_.col[row]; break;
      default: break;  // write-protected
    }
  }
}

void Vif::Finish() {
  in_code_ = false;
  gif_wait_ = false;
  if ((code_ >> 31) && !(r_.err & 1)) {
    r_.stat |= kStatInt | kStatVis;
    dma::RaiseIntcCause(unit_ == 0 ? dma::kIntcVif0 : dma::kIntcVif1);
  }
}

uint32_t Vif::ReadRegister(uint32_t offset) const {
  switch (offset) {
    case 0x00: {
      uint32_t s = r_.stat & (kStatMrk | kStatDbf | kStatVss | kStatVfs | kStatVis | kStatInt);
      if (unit_ == 0) s &= ~kStatDbf;
      if (in_code_) s |= 1;
      if (gif_wait_) s |= kStatVgw;
      s |= uint32_t(std::min<size_t>((fifo_.size() + 3) / 4, 16)) << 24;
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

Vif& Vif0() {
  static Vif unit(0, &vu::Vu0(), &gif::Unit());
  return unit;
}

Vif& Vif1() {
  static Vif unit(1, &vu::Vu1(), &gif::Unit());
  return unit;
}

}  // namespace vif

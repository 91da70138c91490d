/*
 * Runs the picture command as a state machine between two DMA ports. Quadwords enter fifo_ through
 * InputPort, Scan moves their bytes into picture_ until a start code ends the coded picture, and
 * the decoder's result goes to out_, which OutputPort hands on. A command sets busy_ and Complete
 * clears it together with storing the result, so a program polls BUSY before it reads the result.
 * Pictures the decoder still holds are given out by later commands before more stream is read.
 */
#include "platform/ipu/ipu.h"

#include <cstring>

#include "platform/core/machine.h"

namespace ipu {
namespace {

bool IsPictureBoundary(uint8_t code) { return code == 0x00 || code == 0xb3 || code == 0xb8; }

}  // namespace

Unit::Unit() {
  input_.unit = this;
  output_.unit = this;
  decoder_ = std::make_unique<PictureDecoder>();
}

void Unit::Reset() {
  ClearFifo(0);
  busy_ = starved_ = ended_ = false;
  command_ = result_ = blocks_ = 0;
  picture_.clear();
  have_picture_ = false;
  out_.clear();
  out_pos_ = 0;
  decoder_ = std::make_unique<PictureDecoder>();
}

// Also clears ended_, which a reset through the control register leaves set; until then a picture
// command with nothing queued completes at once with kSequenceEnd.
void Unit::ResetPictures() {
  decoder_->Reset();
  ended_ = false;
  picture_.clear();
  have_picture_ = false;
}

bool Unit::InputPort::Accept(const uint32_t qw[4], uint32_t) {
  // Refusing a quadword here is what holds the stream back. Input is taken even with no command
  // running, so the FIFO can fill beforehand.
  if (unit->fifo_.size() >= kFifoQwords) return false;
  std::array<uint8_t, 16> bytes;
  std::memcpy(bytes.data(), qw, 16);
  unit->fifo_.push_back(bytes);
  return true;
}

bool Unit::OutputPort::Produce(uint32_t qw[4]) {
  if (unit->out_pos_ + 16 > unit->out_.size()) return false;
  std::memcpy(qw, unit->out_.data() + unit->out_pos_, 16);
  unit->out_pos_ += 16;
  if (unit->out_pos_ == unit->out_.size()) {
    unit->out_.clear();
    unit->out_pos_ = 0;
  }
  return true;
}

uint32_t Unit::ReadRegister(uint32_t addr) const {
  const uint32_t ifc = uint32_t(fifo_.size());
  switch (addr) {
    case kIpuCmd: return result_;
    case kIpuCtrl: {
      // The count is capped at 8 to fit its four-bit field: one macroblock of 1024 bytes is 64
      // quadwords but reads as 8.
      const size_t out_qw = (out_.size() - out_pos_) / 16;
      return ifc | uint32_t(out_qw > 8 ? 8 : out_qw) << kCtrlOfcShift | (ended_ ? kCtrlEcd : 0) |
             (busy_ ? kCtrlBusy : 0);
    }
    case kIpuBp: return bp_ | ifc << kBpIfcShift;
    case kIpuTop: {
      uint32_t v = 0;
      // Bytes the FIFO does not hold yet read as 0: with only 00 00 01 left, the register gives
      // 0x00000100.
      for (size_t k = 0; k < 4; ++k) v = v << 8 | (k < Available() ? Peek(k) : 0);
      return v;
    }
    default: return 0;
  }
}

void Unit::WriteRegister(uint32_t addr, uint32_t value) {
  if (addr == kIpuCtrl) {
    if (value & kCtrlReset) {
      ClearFifo(0);
      busy_ = starved_ = false;
      result_ = 0;
      picture_.clear();
      have_picture_ = false;
      out_.clear();
      out_pos_ = 0;
    }
    return;
  }
  // A command written while another runs is dropped, so the caller must wait for BUSY to clear.
  if (addr != kIpuCmd || busy_) return;
  command_ = value >> 28;
  switch (command_) {
    case kCmdBclr:
      ClearFifo(value & 0x7f);
      return;
    case kCmdPicture:
      blocks_ = value & 0xfff;
      busy_ = true;
      starved_ = false;
      out_.clear();
      out_pos_ = 0;
      // A picture left over from reordering or from the flush at the sequence end answers the
      // command without touching the stream.
      if (decoder_->HasPicture()) {
        Offer(decoder_->TakePicture());
      } else if (ended_) {
        Complete(kSequenceEnd);
      }
      return;
    default:
      return;  // the unit's other commands are not used on this machine
  }
}

void Unit::ClearFifo(uint32_t bp) {
  fifo_.clear();
  bp_ = bp;
}

size_t Unit::Available() const {
  const size_t bytes = fifo_.size() * 16;
  return bytes > bp_ / 8 ? bytes - bp_ / 8 : 0;
}

uint8_t Unit::Peek(size_t k) const {
  const size_t at = bp_ / 8 + k;
  return fifo_[at / 16][at % 16];
}

// Moves the bit pointer and drops used-up quadwords, keeping it below 128 while data remains. From
// bit 120, consuming 4 bytes gives 152, so one quadword goes and the pointer becomes 24.
void Unit::Consume(size_t n) {
  bp_ += uint32_t(n * 8);
  while (bp_ >= 128 && !fifo_.empty()) {
    fifo_.pop_front();
    bp_ -= 128;
  }
}

void Unit::Complete(uint32_t result) {
  result_ = result;
  busy_ = starved_ = false;
}

void Unit::Offer(DecodedPicture picture) {
  // The output has the size asked for, not the picture's: missing macroblocks stay zero and
  // surplus ones are cut off. The transfer length therefore depends on the command alone.
  out_.assign(size_t(blocks_) * 1024, 0);
  std::memcpy(out_.data(), picture.blocks.data(), std::min(out_.size(), picture.blocks.size()));
  out_pos_ = 0;
  Complete(kPictureOut | uint32_t(picture.width & 0xfff) << 8 |
           uint32_t(picture.height & 0xfff) << 20);
}

// Ends the coded picture and chooses the command's result. A picture ready for output comes first,
// then a decode failure, then the sequence end; if none applies the command stays busy and Scan
// goes on.
void Unit::FinishPicture(bool decoded) {
  picture_.clear();
  have_picture_ = false;
  if (decoder_->HasPicture()) {
    Offer(decoder_->TakePicture());
  } else if (!decoded) {
    Complete(kPictureError);
  } else if (ended_) {
    Complete(kSequenceEnd);
  }
  // Otherwise the decoder holds the picture back (reordering): reading goes on.
}

bool Unit::Scan() {
  bool moved = false;
  while (busy_) {
    // A start code takes four bytes, so nothing is consumed with fewer at hand; a code split
    // between two quadwords is thus still recognised.
    if (Available() < 4) {
      starved_ = true;
      return moved;
    }
    starved_ = false;
    moved = true;
    if (Peek(0) == 0 && Peek(1) == 0 && Peek(2) == 1) {
      const uint8_t code = Peek(3);
      if (code == 0xb7) {
        Consume(4);
        bool decoded = true;
        if (have_picture_) decoded = decoder_->Decode(picture_.data(), picture_.size());
        // No later picture can release those held for reordering, so they are flushed here. The
        // first answers this command and the others wait for the following ones.
        decoder_->Flush();
        ended_ = true;
        FinishPicture(decoded);
        if (busy_) Complete(kSequenceEnd);
        continue;
      }
      if (IsPictureBoundary(code) && have_picture_) {
        // The start code is left in the FIFO, because it belongs to the next picture. With
        // have_picture_ now false, the next pass stores it as that picture's beginning, and the
        // bit pointer still stands before it if the command has completed.
        FinishPicture(decoder_->Decode(picture_.data(), picture_.size()));
        continue;
      }
      if (code == 0x00) have_picture_ = true;
      for (size_t k = 0; k < 4; ++k) picture_.push_back(Peek(k));
      Consume(4);
      continue;
    }
    picture_.push_back(Peek(0));
    Consume(1);
    if (picture_.size() > kMaxPictureBytes) FinishPicture(false);
  }
  return moved;
}

bool Unit::Step() {
  if (!busy_ || command_ != kCmdPicture) return false;
  return Scan();
}

Unit& Get() {
  // Created once and never deleted, so the pointers given to the device list, the DMA controller
  // and the reset hook stay valid.
  static Unit* unit = [] {
    auto* u = new Unit();
    platform::AddDevice(u);
    dma::Dmac().Connect(dma::kToIpu, u->Input());
    dma::Dmac().Connect(dma::kFromIpu, u->Output());
    platform::AddResetHook([u] { u->Reset(); });
    return u;
  }();
  return *unit;
}

}  // namespace ipu

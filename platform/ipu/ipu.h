// The image processing unit: its command, control, bit-pointer and top registers, the input FIFO
// fed by the toIPU channel (4) and the output the fromIPU channel (3) takes, with an MPEG-2
// picture decoder behind them.
//
// What the unit does is the console's where the programs depend on it: the bitstream arrives by
// DMA in quadwords into an 8-quadword input FIFO; the unit consumes it byte by byte, so the FIFO
// count and the bit pointer tell exactly where it stands in the stream; a reset empties the FIFO
// and BCLR sets the bit pointer, so a saved position can be restored by restarting the DMA at the
// first quadword still in the FIFO. Decoding itself is done a picture at a time by this
// machine's own command (kCmdPicture): the unit reads the stream up to the next picture's start
// code, decodes it and offers the picture, colour-converted to RGBA32 macroblocks, to fromIPU.
// The decoder's reference pictures survive a unit reset; ResetPictures forgets them.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/core/hardware.h"
#include "platform/dma/dmac.h"
#include "platform/ipu/picture_decoder.h"

namespace ipu {

// Register addresses.
constexpr uint32_t kIpuCmd = 0x10002000;   // write: a command; read: the last command's result
constexpr uint32_t kIpuCtrl = 0x10002010;  // IFC 0-3, OFC 4-7, ECD 14, RST 30 (write), BUSY 31
constexpr uint32_t kIpuBp = 0x10002020;    // BP 0-6 (bits into the first FIFO quadword), IFC 8-11
constexpr uint32_t kIpuTop = 0x10002030;   // the next 32 bits of the stream, first byte highest

constexpr uint32_t kCtrlIfcMask = 0xf;
constexpr uint32_t kCtrlOfcShift = 4;
constexpr uint32_t kCtrlEcd = 1u << 14;
constexpr uint32_t kCtrlReset = 1u << 30;
constexpr uint32_t kCtrlBusy = 1u << 31;
constexpr uint32_t kBpIfcShift = 8;

// Commands, bits 28-31 of IPU_CMD.
constexpr uint32_t kCmdBclr = 0x0;     // clears the input FIFO; bit pointer := bits 0-6
constexpr uint32_t kCmdPicture = 0xa;  // decodes the next picture into bits 0-11 macroblocks

// The result of kCmdPicture (IPU_CMD read once BUSY is clear): bits 0-7 the status, bits 8-19
// the picture's width and bits 20-31 its height (status kPictureOut only).
constexpr uint32_t kPictureOut = 0;    // the macroblocks wait for fromIPU (count x 64 quadwords)
constexpr uint32_t kSequenceEnd = 1;   // the sequence end code was read and no picture is left
constexpr uint32_t kPictureError = 2;  // the data could not be decoded; no output

constexpr int kFifoQwords = 8;
constexpr size_t kMaxPictureBytes = 4u << 20;  // a "picture" longer than this is damaged data

class Unit : public platform::Device {
 public:
  Unit();

  uint32_t ReadRegister(uint32_t addr) const;
  void WriteRegister(uint32_t addr, uint32_t value);

  bool Step() override;

  // Forgets the decoder's queued and reference pictures and the end of the sequence.
  void ResetPictures();
  // True while a command runs and waits for more bitstream.
  bool Starved() const { return busy_ && starved_; }

  // The DMA ends of the unit.
  dma::Peripheral* Input() { return &input_; }
  dma::Peripheral* Output() { return &output_; }

  // The whole state back to power-on (a new run).
  void Reset();

 private:
  struct InputPort : dma::Peripheral {
    Unit* unit = nullptr;
    bool Accept(const uint32_t qw[4], uint32_t addr) override;
  };
  struct OutputPort : dma::Peripheral {
    Unit* unit = nullptr;
    bool Accept(const uint32_t*, uint32_t) override { return false; }
    bool Produce(uint32_t qw[4]) override;
  };

  size_t Available() const;  // bytes in the FIFO from the bit pointer on
  uint8_t Peek(size_t k) const;
  void Consume(size_t n);
  void ClearFifo(uint32_t bp);
  bool Scan();  // runs the picture command; true when anything moved
  void FinishPicture(bool decoded);
  void Offer(DecodedPicture picture);
  void Complete(uint32_t result);

  InputPort input_;
  OutputPort output_;
  std::deque<std::array<uint8_t, 16>> fifo_;
  uint32_t bp_ = 0;  // bits consumed of the first FIFO quadword
  bool busy_ = false;
  bool starved_ = false;
  bool ended_ = false;  // ECD: the sequence end code was read
  uint32_t command_ = 0;
  uint32_t result_ = 0;
  uint32_t blocks_ = 0;  // macroblocks asked for
  std::vector<uint8_t> picture_;  // the coded picture being read
  bool have_picture_ = false;     // its picture start code was read
  std::vector<uint8_t> out_;      // output waiting for fromIPU
  size_t out_pos_ = 0;
  std::unique_ptr<PictureDecoder> decoder_;
};

// The machine's unit: registered as a device and connected to channels 3 and 4 on first use.
Unit& Get();

}  // namespace ipu

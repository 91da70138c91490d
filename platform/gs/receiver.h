// What the GIF hands to the graphics synthesizer: general-register writes and image data.
//
// The GIF resolves every tag mode before it calls the receiver: PACKED registers arrive already
// converted to their register form (RGBAQ with the Q of the last ST, XYZF2/XYZ2 with the ADC bit
// turned into XYZF3/XYZ3, A+D as the addressed register), REGLIST words as they are, PRE/PRIM as a
// PRIM write, and IMAGE data as 64-bit words for the HWREG port in order. A receiver may take
// the PACKED loops of the vertex registers whole instead (PackedLoopsFor).
#pragma once

#include <cstddef>
#include <cstdint>

namespace gs {

// General register addresses of the GS (the A+D address space).
enum Reg : uint8_t {
  kPRIM = 0x00, kRGBAQ = 0x01, kST = 0x02, kUV = 0x03, kXYZF2 = 0x04, kXYZ2 = 0x05,
  kTEX0_1 = 0x06, kTEX0_2 = 0x07, kCLAMP_1 = 0x08, kCLAMP_2 = 0x09, kFOG = 0x0a,
  kXYZF3 = 0x0c, kXYZ3 = 0x0d, kTEX1_1 = 0x14, kTEX1_2 = 0x15, kTEX2_1 = 0x16, kTEX2_2 = 0x17,
  kXYOFFSET_1 = 0x18, kXYOFFSET_2 = 0x19, kPRMODECONT = 0x1a, kPRMODE = 0x1b, kTEXCLUT = 0x1c,
  kSCANMSK = 0x22, kMIPTBP1_1 = 0x34, kMIPTBP1_2 = 0x35, kMIPTBP2_1 = 0x36, kMIPTBP2_2 = 0x37,
  kTEXA = 0x3b, kFOGCOL = 0x3d, kTEXFLUSH = 0x3f, kSCISSOR_1 = 0x40, kSCISSOR_2 = 0x41,
  kALPHA_1 = 0x42, kALPHA_2 = 0x43, kDIMX = 0x44, kDTHE = 0x45, kCOLCLAMP = 0x46,
  kTEST_1 = 0x47, kTEST_2 = 0x48, kPABE = 0x49, kFBA_1 = 0x4a, kFBA_2 = 0x4b,
  kFRAME_1 = 0x4c, kFRAME_2 = 0x4d, kZBUF_1 = 0x4e, kZBUF_2 = 0x4f, kBITBLTBUF = 0x50,
  kTRXPOS = 0x51, kTRXREG = 0x52, kTRXDIR = 0x53, kHWREG = 0x54, kSIGNAL = 0x60,
  kFINISH = 0x61, kLABEL = 0x62,
};

class Receiver {
 public:
  virtual ~Receiver() = default;
  // One general-register write (address 0x00-0x7f; unknown addresses are ignored as on the GS).
  virtual void WriteRegister(uint8_t reg, uint64_t value) = 0;
  // Image data of an IMAGE-mode packet (or HWREG writes), `count` 64-bit words.
  virtual void WriteImage(const uint64_t* words, size_t count) = 0;

  // A routine that takes the writes to one register, for a caller that writes the same registers
  // again and again (the GIF's PACKED data): it asks once for each register and a write is then
  // one plain call, with the same effect as WriteRegister(reg, value). Receivers that offer no
  // routine of their own give ViaWriteRegister.
  using RegisterRoutine = void (*)(Receiver& rx, uint8_t reg, uint64_t value);
  virtual RegisterRoutine RoutineFor(uint8_t /*reg*/) { return ViaWriteRegister; }
  static void ViaWriteRegister(Receiver& rx, uint8_t reg, uint64_t value) {
    rx.WriteRegister(reg, value);
  }

  // A routine that takes whole loops of a PACKED tag at once (`loops` x `nreg` quadwords at
  // `data`, as the GIF reads them, by the tag's `descriptors`), for tags whose descriptors the
  // receiver knows: the effect is that of the loops' register writes in order, each quadword
  // turned into its register write as the gif:: Packed* helpers say. `q` is the path's Q, which
  // ST sets and RGBAQ carries; it is left as the loops leave it. Receivers give nullptr (the
  // default) for the tags they do not take so, and the GIF writes those register by register.
  using PackedLoops = void (*)(Receiver& rx, uint64_t descriptors, uint32_t nreg,
                               const uint32_t* data, uint32_t loops, float& q);
  virtual PackedLoops PackedLoopsFor(uint64_t /*descriptors*/, uint32_t /*nreg*/) {
    return nullptr;
  }
};

}  // namespace gs

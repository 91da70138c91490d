// The two vector units. VU0 is used in macro mode: its register file and its 4 KB data memory
// serve the main CPU's matrix code. VU1 runs microprograms: its 16 KB data memory is filled by
// VIF1, its 16 KB micro memory by MPG, and a microprogram is a native routine registered under
// the image of the program it stands for. MSCAL at an address runs the routine whose image,
// uploaded by MPG, occupies that address.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vu {

// CPU-side addresses of the vector units' memories.
constexpr uint32_t kVu0MicroAddr = 0x11000000;  // 4 KB
constexpr uint32_t kVu0DataAddr = 0x11004000;   // 4 KB
constexpr uint32_t kVu1MicroAddr = 0x11008000;  // 16 KB
constexpr uint32_t kVu1DataAddr = 0x1100c000;   // 16 KB

using Vector = std::array<float, 4>;  // x, y, z, w

class Vu;

// A native microprogram. `entry` is the MSCAL/MSCALF/MSCNT address in instruction units (8 bytes)
// relative to the first instruction of the routine's image.
using Microprogram = std::function<void(Vu& vu, uint32_t entry)>;

class Vu {
 public:
  Vu(int unit, uint32_t data_bytes, uint32_t micro_bytes);

  int unit() const { return unit_; }

  // ---- Data memory (quadword addresses wrap at the memory size, as the unit's own loads do;
  // the sizes are powers of two) ----
  uint8_t* Data() { return data_.data(); }
  uint32_t DataBytes() const { return uint32_t(data_.size()); }
  uint32_t DataQwords() const { return uint32_t(data_.size() / 16); }
  uint32_t* Words(uint32_t qaddr) {
    return reinterpret_cast<uint32_t*>(data_.data() + (qaddr & (DataQwords() - 1)) * 16);
  }
  float* Floats(uint32_t qaddr) {
    return reinterpret_cast<float*>(data_.data() + (qaddr & (DataQwords() - 1)) * 16);
  }

  // ---- Micro memory ----
  uint8_t* Micro() { return micro_.data(); }
  uint32_t MicroBytes() const { return uint32_t(micro_.size()); }
  // MPG: `count` 64-bit instructions at instruction address `addr` (wrapping at the end).
  void UploadMicro(uint32_t addr, const uint32_t* words, uint32_t count);

  // ---- Registers: vf0 reads (0, 0, 0, 1) and vi0 reads 0 whatever is written ----
  Vector Vf(int i) const { return vf_[i & 31]; }
  void SetVf(int i, const Vector& v) {
    if ((i & 31) != 0) vf_[i & 31] = v;
  }
  void SetVf(int i, float x, float y, float z, float w) { SetVf(i, Vector{x, y, z, w}); }
  uint16_t Vi(int i) const { return vi_[i & 15]; }
  void SetVi(int i, uint16_t v) {
    if ((i & 15) != 0) vi_[i & 15] = v;
  }

  // ---- What VIF sets when it starts the unit (VU1: TOP as well as ITOP) ----
  uint32_t Top() const { return top_; }
  uint32_t Itop() const { return itop_; }
  void SetTop(uint32_t top) { top_ = top; }
  void SetItop(uint32_t itop) { itop_ = itop; }

  // ---- Running microprograms ----
  // MSCAL/MSCALF: runs the routine whose image occupies instruction address `addr`. Halts when no
  // registered image is there.
  void Start(uint32_t addr);
  // MSCNT: continues at the address where the last program stopped (its continue address).
  void Continue();
  // Set by a routine before it returns: where MSCNT resumes (relative to the image, like `entry`).
  // A routine that sets nothing resumes at the entry it was started at.
  void SetContinue(uint32_t entry) { continue_rel_ = entry; }
  // The instruction address at which the running routine's image was found.
  uint32_t ProgramBase() const { return base_; }
  // XGKICK: sends the GIF packet at data quadword `qaddr` through PATH1 (VU1 only).
  void Xgkick(uint32_t qaddr);

  // Clears memories, registers and the resident-program cache.
  void Reset();

 private:
  struct Resident {
    uint32_t base;  // instruction address
    uint32_t size;  // bytes
    int program;    // index in the registry
  };
  void Resolve();

  int unit_;
  std::vector<uint8_t> data_;
  std::vector<uint8_t> micro_;
  std::array<Vector, 32> vf_{};
  std::array<uint16_t, 16> vi_{};
  uint32_t top_ = 0;
  uint32_t itop_ = 0;
  uint32_t base_ = 0;
  uint32_t continue_rel_ = 0;
  int current_ = -1;
  std::vector<uint32_t> mpg_starts_;  // instruction addresses where MPG uploads began
  uint64_t generation_ = 1;           // bumped at every MPG
  uint64_t resolved_generation_ = 0;
  std::vector<Resident> resident_;
};

Vu& Vu0();
Vu& Vu1();

// Registers `routine` as the native form of the microprogram whose image is the `size` bytes at
// `image` (the instructions MPG uploads, lower word first). `unit` is 0 or 1. Registering the same
// image again replaces its routine.
void RegisterMicroprogram(int unit, const void* image, uint32_t size, Microprogram routine,
                          const std::string& name);
// Forgets every registered microprogram (for tests).
void ClearMicroprograms();

// The host pointer for `size` bytes at a CPU-side vector-unit address (0x11000000-0x1100ffff);
// halts outside the four memories.
uint8_t* Translate(uint32_t addr, uint32_t size);

}  // namespace vu

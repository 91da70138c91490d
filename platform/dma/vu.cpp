/*
 * Runs native routines in place of vector unit microprograms by matching the bytes in micro memory
 * against registered images. Uploads and registrations each advance a generation counter, and
 * Start searches for resident images again only after one of them has moved. The routine whose
 * image covers the start address is then called, and Continue goes back through Start at the
 * recorded resume point. An image must be both registered and uploaded before a start at its
 * address, in either order.
 */
#include "platform/dma/vu.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/core/halt.h"
#include "platform/dma/gif.h"

namespace vu {
namespace {

struct Registered {
  int unit;
  std::vector<uint8_t> image;
  Microprogram routine;
  std::string name;
};

std::vector<Registered>& Registry() {
  static std::vector<Registered> registry;
  return registry;
}

// Bumped whenever the registry changes, so that every unit re-resolves its resident programs.
uint64_t g_registry_generation = 1;

}  // namespace

Vu::Vu(int unit, uint32_t data_bytes, uint32_t micro_bytes)
    : unit_(unit), data_(data_bytes), micro_(micro_bytes) {
  // Words and Floats wrap addresses by masking with the quadword count less one, which works only
  // for a power of two.
  if (!std::has_single_bit(data_bytes)) {
    platform::Halt("VU%d: data memory of %u bytes is not a power of two", unit, data_bytes);
  }
  Reset();
}

void Vu::Reset() {
  std::fill(data_.begin(), data_.end(), 0);
  std::fill(micro_.begin(), micro_.end(), 0);
  vf_.fill(Vector{0, 0, 0, 0});
  // SetVf ignores register 0, so its constant has to be put in place here.
  vf_[0] = Vector{0, 0, 0, 1};
  vi_.fill(0);
  top_ = itop_ = base_ = continue_rel_ = 0;
  current_ = -1;
  mpg_starts_.clear();
  ++generation_;
  resident_.clear();
}

void Vu::UploadMicro(uint32_t addr, const uint32_t* words, uint32_t count) {
  const uint32_t slots = MicroBytes() / 8;
  for (uint32_t i = 0; i < count; ++i) {
    // Each instruction wraps on its own: on VU1, with 2048 slots, four instructions sent to 2046
    // land in 2046, 2047, 0 and 1.
    std::memcpy(micro_.data() + ((addr + i) % slots) * 8, words + 2 * i, 8);
  }
  uint32_t start = addr % slots;
  if (std::find(mpg_starts_.begin(), mpg_starts_.end(), start) == mpg_starts_.end()) {
    mpg_starts_.push_back(start);
  }
  ++generation_;
}

// Finds which registered images lie in micro memory. An image counts only where an MPG upload
// began, which keeps the search to a handful of candidates.
void Vu::Resolve() {
  uint64_t gen = generation_ * 1000003u + g_registry_generation;
  if (gen == resolved_generation_) return;
  resolved_generation_ = gen;
  resident_.clear();
  const auto& registry = Registry();
  for (uint32_t start : mpg_starts_) {
    for (size_t p = 0; p < registry.size(); ++p) {
      const Registered& r = registry[p];
      if (r.unit != unit_ || r.image.empty()) continue;
      uint32_t at = start * 8;
      // An image must fit before the end of micro memory, so one whose upload wrapped around is
      // not found.
      if (at + r.image.size() > micro_.size()) continue;
      // Start addresses stay listed after their code is overwritten; this comparison is what drops
      // the stale ones.
      if (std::memcmp(micro_.data() + at, r.image.data(), r.image.size()) == 0) {
        resident_.push_back(Resident{start, uint32_t(r.image.size()), int(p)});
      }
    }
  }
}

void Vu::Start(uint32_t addr) {
  Resolve();
  uint32_t byte = (addr * 8) % MicroBytes();
  // Where images overlap, the first match wins: the earlier recorded upload address, then the
  // earlier registration.
  for (const Resident& r : resident_) {
    if (byte >= r.base * 8 && byte < r.base * 8 + r.size) {
      current_ = r.program;
      base_ = r.base;
      // With an image of 64 bytes at base 256, a start at 259 gives byte 2072, inside 2048 to
      // 2111, and entry 3.
      uint32_t entry = byte / 8 - r.base;
      // Set before the call, so that a SetContinue inside the routine overrides it.
      continue_rel_ = entry;
      Registry()[size_t(r.program)].routine(*this, entry);
      return;
    }
  }
  platform::Halt("VU%d: microprogram start at address 0x%x: no registered microprogram image "
                 "occupies that address",
                 unit_, addr);
}

void Vu::Continue() {
  if (current_ < 0) {
    platform::Halt("VU%d: MSCNT with no microprogram started before it", unit_);
  }
  Start(base_ + continue_rel_);
}

void Vu::Xgkick(uint32_t qaddr) {
  if (unit_ != 1) platform::Halt("VU%d: XGKICK exists on VU1 only", unit_);
  gif::Unit().Kick(*this, qaddr);
}

Vu& Vu0() {
  static Vu unit(0, 4096, 4096);
  return unit;
}

Vu& Vu1() {
  static Vu unit(1, 16384, 16384);
  return unit;
}

void RegisterMicroprogram(int unit, const void* image, uint32_t size, Microprogram routine,
                          const std::string& name) {
  if (unit != 0 && unit != 1) platform::Halt("RegisterMicroprogram: no VU%d", unit);
  if (size == 0 || size % 8 != 0) {
    platform::Halt("RegisterMicroprogram: image of \"%s\" is %u bytes, not whole instructions",
                   name.c_str(), size);
  }
  const auto* bytes = static_cast<const uint8_t*>(image);
  std::vector<uint8_t> copy(bytes, bytes + size);
  for (Registered& r : Registry()) {
    if (r.unit == unit && r.image == copy) {
      // Replaced in place, so the entry keeps its index and its turn in the search.
      r.routine = std::move(routine);
      r.name = name;
      ++g_registry_generation;
      return;
    }
  }
  Registry().push_back(Registered{unit, std::move(copy), std::move(routine), name});
  ++g_registry_generation;
}

void ClearMicroprograms() {
  Registry().clear();
  ++g_registry_generation;
}

uint8_t* Translate(uint32_t addr, uint32_t size) {
  struct Area {
    uint32_t base;
    Vu& (*unit)();
    bool data;
  };
  static const Area kAreas[] = {{kVu0MicroAddr, Vu0, false},
                                {kVu0DataAddr, Vu0, true},
                                {kVu1MicroAddr, Vu1, false},
                                {kVu1DataAddr, Vu1, true}};
  for (const Area& a : kAreas) {
    Vu& u = a.unit();
    uint32_t limit = a.data ? u.DataBytes() : u.MicroBytes();
    // Comparing the size with the room left avoids overflow in addr + size. At 0x11004ff0 16 bytes
    // fit exactly, and 17 halt.
    if (addr >= a.base && addr - a.base < limit && size <= limit - (addr - a.base)) {
      return (a.data ? u.Data() : u.Micro()) + (addr - a.base);
    }
  }
  platform::Halt("vector unit memory access at 0x%08x (%u bytes) is outside VU0/VU1 memory",
                 addr, size);
}

}  // namespace vu

// The data path from main memory to the GS: any bytes as a VIF code stream (VIF1 with VU1, or
// VIF0 with VU0), as GIF PATH3 packets, or laid in main memory and sent by DMA in chain or normal
// mode on the VIF1 or the GIF channel (or both at once, which makes the paths take turns).
//
// Input: byte 0 chooses the way (bits 0-2) and its options (bit 3: VIF tag transfer, bit 4: runs
// offered whole where the unit takes them), bytes 1-2 the quadword at which the GIF chain starts
// when both channels run, byte 3 the rasterizer's lane spans (bits 0-1: the CPU's choice, the
// baseline, AVX2, AVX-512 where the CPU has it); the rest is the data.
//
// What keeps an input bounded in time: a chain whose tags would never end (or that would move
// more than kMaxChainQwords) is not started; VU1's programs run a limited number of times per
// input; the drawing area (SCISSOR) and the transfer area (TRXREG) the GS is given are at most
// kSpan pixels on a side, so that a primitive or a local-to-local copy costs little whatever
// the data says. Their positions stay as the data gives them.
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/dma/gif.h"
#include "platform/dma/vif.h"
#include "platform/dma/vu.h"
#include "platform/gs/gs.h"
#include "platform/gs/raster_lanes.h"
#include "tests/fuzz/data_path_programs.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr uint32_t kLoadAddr = 0x00200000;
constexpr uint32_t kMaxTags = 4096;
constexpr uint32_t kMaxChainQwords = 1u << 16;
constexpr int kMaxProgramRuns = 32;
constexpr uint32_t kSpan = 32;

enum Way : uint8_t {
  kVif1Stream = 0, kVif0Stream = 1, kPath3Stream = 2, kVif1Chain = 3, kGifChain = 4,
  kBothChains = 5, kVif1Normal = 6, kGifNormal = 7,
};

// Stands between the GIF and the GS: every write reaches the GS as the GIF makes it (through the
// GS's own register and loop routines), but for the bounds on SCISSOR and TRXREG.
class BoundedGs final : public gs::Receiver {
 public:
  static uint64_t Bound(uint8_t reg, uint64_t v) {
    auto field = [&](int at, int bits) { return uint32_t(v >> at) & ((1u << bits) - 1); };
    auto put = [&](int at, int bits, uint32_t f) {
      const uint64_t mask = uint64_t((1u << bits) - 1) << at;
      v = (v & ~mask) | (uint64_t(f) << at & mask);
    };
    if (reg == gs::kSCISSOR_1 || reg == gs::kSCISSOR_2) {
      put(16, 11, std::min(field(16, 11), field(0, 11) + kSpan - 1));
      put(48, 11, std::min(field(48, 11), field(32, 11) + kSpan - 1));
    } else if (reg == gs::kTRXREG) {
      put(0, 12, std::min(field(0, 12), kSpan));
      put(32, 12, std::min(field(32, 12), kSpan));
    }
    return v;
  }

  void WriteRegister(uint8_t reg, uint64_t value) override {
    gs::Get().WriteRegister(reg, Bound(reg, value));
  }
  void WriteImage(const uint64_t* words, size_t count) override {
    gs::Get().WriteImage(words, count);
  }
  RegisterRoutine RoutineFor(uint8_t reg) override {
    routes_[reg] = gs::Get().RoutineFor(reg);
    return [](Receiver& rx, uint8_t r, uint64_t v) {
      static_cast<BoundedGs&>(rx).routes_[r](gs::Get(), r, Bound(r, v));
    };
  }
  PackedLoops PackedLoopsFor(uint64_t descriptors, uint32_t nreg) override {
    PackedLoops loops = gs::Get().PackedLoopsFor(descriptors, nreg);
    if (!loops) return nullptr;
    loops_[{descriptors, nreg}] = loops;
    return [](Receiver& rx, uint64_t d, uint32_t n, const uint32_t* data, uint32_t count,
              float& q) {
      static_cast<BoundedGs&>(rx).loops_.at({d, n})(gs::Get(), d, n, data, count, q);
    };
  }

 private:
  RegisterRoutine routes_[256] = {};
  std::map<std::pair<uint64_t, uint32_t>, PackedLoops> loops_;
};

BoundedGs g_gs;
int g_program_runs = 0;

void Setup() {
  auto kick = [](bool at_top) {
    return [at_top](vu::Vu& vu, uint32_t) {
      if (++g_program_runs > kMaxProgramRuns) return;
      vu.Xgkick(at_top ? vu.Top() : vu.Itop());
    };
  };
  vu::RegisterMicroprogram(1, fuzz::kKickItopImage, sizeof fuzz::kKickItopImage, kick(false),
                           "kick at ITOP");
  vu::RegisterMicroprogram(1, fuzz::kKickTopImage, sizeof fuzz::kKickTopImage, kick(true),
                           "kick at TOP");
  gif::Unit().SetReceiver(&g_gs);
  gif::SetReceiverIdleHook(nullptr);
}

// The 16 bytes of a DMA tag as the controller reads them, or null where its read would halt.
const uint32_t* TagAt(uint32_t addr) { return reinterpret_cast<const uint32_t*>(dma::QwordAt(addr)); }

// Whether the source chain from `tadr` ends (or halts) within the bounds, following its tags
// the way the controller does. Nothing the path does writes main memory or the scratchpad, so
// the tags read now are the tags the transfer reads.
bool ChainEnds(uint32_t tadr) {
  uint32_t asr[2] = {}, asp = 0;
  uint64_t moved = 0;
  for (uint32_t n = 0; n < kMaxTags; ++n) {
    const uint32_t* w = TagAt(tadr);
    if (!w) return true;  // the controller halts here
    const uint32_t qwc = w[0] & 0xffff, id = (w[0] >> 28) & 7, addr = w[1];
    const uint32_t next = tadr + 16;
    moved += qwc;
    if (moved > kMaxChainQwords) return false;
    switch (id) {
      case dma::kRefe: case dma::kEnd: return true;
      case dma::kCnt: tadr = next + 16 * qwc; break;
      case dma::kNext: tadr = addr; break;
      case dma::kRef: case dma::kRefs: tadr = next; break;
      case dma::kCall:
        if (asp >= 2) return true;  // halts
        asr[asp++] = next + 16 * qwc;
        tadr = addr;
        break;
      default:  // kRet
        if (asp == 0) return true;
        tadr = asr[--asp];
        break;
    }
  }
  return false;
}

void StartChannel(int id, uint32_t chcr, uint32_t madr, uint32_t qwc, uint32_t tadr) {
  dma::Controller& d = dma::Dmac();
  const uint32_t base = dma::kChannelBase[id];
  d.WriteRegister(base + dma::kMadr, madr);
  d.WriteRegister(base + dma::kQwc, qwc);
  d.WriteRegister(base + dma::kTadr, tadr);
  d.WriteRegister(base + dma::kChcr, chcr | dma::kChcrStr);
}

void RunDma() {
  for (int i = 0; i < 64 && dma::Dmac().Step(); ++i) {
  }
}

// Offers the quadwords to a VIF's FIFO (or to PATH3) until they are all taken or the unit
// stops taking them.
void Stream(Way way, bool runs, const uint32_t* qws, uint32_t count) {
  vif::Vif& v = way == kVif0Stream ? vif::Vif0() : vif::Vif1();
  const uint32_t addr = vif::kVif1FifoAddr;
  for (uint32_t i = 0; i < count;) {
    const uint32_t* qw = qws + 4 * i;
    if (way == kPath3Stream) {
      if (runs) {
        if (const uint32_t n = gif::Unit().AcceptRun(3, qw, count - i, addr)) {
          i += n;
          continue;
        }
      }
      if (!gif::Unit().Accept(3, qw, addr)) return;
      ++i;
      continue;
    }
    if (runs) {
      if (const uint32_t n = v.AcceptRun(qw, count - i, addr + 16 * i)) {
        i += n;
        continue;
      }
    }
    if (!v.Accept(qw, addr + 16 * i)) {
      v.Process();
      if (!v.Accept(qw, addr + 16 * i)) return;
    }
    ++i;
  }
  if (way != kPath3Stream) v.Process();
}

void Run(const uint8_t* data, size_t size) {
  dma::ResetHardware();
  gs::Gs& gs = gs::Get();
  gs.PowerOn();
  if (const uint32_t lanes = data[3] & 3u) {
    gs::pipeline::ForceLanes(gs::pipeline::LaneSet(lanes - 1));
  } else {
    gs::pipeline::ForceBaselineLanes(false);
  }
  g_program_runs = 0;
  const Way way = Way(data[0] & 7);
  const bool tte = (data[0] >> 3) & 1, runs = (data[0] >> 4) & 1;
  const uint32_t gif_start = uint32_t(data[1]) | uint32_t(data[2]) << 8;
  const uint8_t* body = data + 4;
  const size_t bytes = size - 4;
  const uint32_t qwords = uint32_t((bytes + 15) / 16);
  uint8_t* mem = ee::Translate(kLoadAddr, qwords * 16 + 16);
  std::memcpy(mem, body, bytes);
  const auto* qws = reinterpret_cast<const uint32_t*>(mem);

  constexpr uint32_t kChain = 1u << dma::kChcrModShift;
  const uint32_t vif_chcr = dma::kChcrDir | kChain | (tte ? dma::kChcrTte : 0);
  switch (way) {
    case kVif1Stream:
    case kVif0Stream:
    case kPath3Stream: Stream(way, runs, qws, qwords); break;
    case kVif1Chain:
      if (!ChainEnds(kLoadAddr)) return;
      StartChannel(dma::kVif1, vif_chcr, 0, 0, kLoadAddr);
      break;
    case kGifChain:
      if (!ChainEnds(kLoadAddr)) return;
      StartChannel(dma::kGif, dma::kChcrDir | kChain, 0, 0, kLoadAddr);
      break;
    case kBothChains: {
      const uint32_t at = kLoadAddr + 16 * gif_start;
      if (!ChainEnds(kLoadAddr) || !ChainEnds(at)) return;
      StartChannel(dma::kVif1, vif_chcr, 0, 0, kLoadAddr);
      StartChannel(dma::kGif, dma::kChcrDir | kChain, 0, 0, at);
      break;
    }
    case kVif1Normal: StartChannel(dma::kVif1, dma::kChcrDir, kLoadAddr, qwords, 0); break;
    case kGifNormal: StartChannel(dma::kGif, dma::kChcrDir, kLoadAddr, qwords, 0); break;
  }
  RunDma();
  // What a local-to-host transfer left pending, as the reverse path would read it.
  uint64_t words[64];
  for (int i = 0; i < 64 && gs.ReadImage(words, 64) != 0; ++i) {
  }
  // Everything queued drawn.
  (void)gs.memory();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput || size < 4) return 0;
  static const bool ready = (Setup(), true);
  (void)ready;
  fuzz::Begin();
  fuzz::Guard([&] { Run(data, size); });
  return 0;
}

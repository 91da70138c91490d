// The graphics synthesizer: general registers of both drawing contexts, the privileged
// registers, 4 MB local memory, image transfers in all three directions, the vertex queue and a
// software rasterizer with the GS's pixel pipeline.
//
// One GS exists per machine (`gs::Get()`). The GIF hands it register writes and image data
// through the `Receiver` interface; the main CPU reaches the privileged registers through
// ReadPrivileged/WritePrivileged by their addresses (0x12000000..) or through `priv()` by name.
// It is a platform::Device: at each vertical-blank start it toggles CSR FIELD (interlaced
// modes) and raises VSINT. Drawing happens at once when a vertex kicks a primitive, so the GS is
// idle whenever nobody is writing to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/hardware.h"
#include "platform/gs/local_memory.h"
#include "platform/gs/receiver.h"
#include "platform/gs/regs.h"

namespace gs {

// The privileged registers, by name.
struct PrivRegs {
  uint64_t pmode = 0, smode1 = 0, smode2 = 0, srfsh = 0, synch1 = 0, synch2 = 0, syncv = 0;
  uint64_t dispfb1 = 0, display1 = 0, dispfb2 = 0, display2 = 0;
  uint64_t extbuf = 0, extdata = 0, extwrite = 0, bgcolor = 0;
  uint64_t csr = 0;  // event bits 0-4 and FIELD/NFIELD; the read value adds FIFO, REV and ID
  uint64_t imr = 0x7f00, busdir = 0, siglblid = 0;
};

// The registers of one drawing context.
struct ContextRegs {
  uint64_t tex0 = 0, clamp = 0, tex1 = 0, tex2 = 0, xyoffset = 0, miptbp1 = 0, miptbp2 = 0;
  uint64_t scissor = 0, alpha = 0, test = 0, fba = 0, frame = 0, zbuf = 0;
};

// The general registers that are not per context.
struct GeneralRegs {
  uint64_t prim = 0, rgbaq = 0, st = 0, uv = 0, fog = 0, prmodecont = 1, prmode = 0;
  uint64_t texclut = 0, scanmsk = 0, texa = 0, fogcol = 0, dimx = 0, dthe = 0, colclamp = 0;
  uint64_t pabe = 0, bitbltbuf = 0, trxpos = 0, trxreg = 0, trxdir = 3, label = 0;
  ContextRegs ctx[2];
};

// A vertex as the kick takes it: position in 12.4 window coordinates (XYOFFSET subtracted),
// depth, fog, colour and texture coordinates.
struct Vertex {
  int32_t x = 0, y = 0;
  uint32_t z = 0;
  uint8_t f = 0;
  uint8_t r = 0, g = 0, b = 0, a = 0;
  float s = 0, t = 0, q = 1;
  uint32_t u = 0, v = 0;  // 10.4 texel coordinates
};

struct RasterState;
struct BlockRange;
class BandDrawer;
class TextureCache;

class Gs final : public Receiver, public platform::Device {
 public:
  Gs();
  ~Gs() override;

  // Power-on state: registers cleared, memory zeroed, CLUT cleared, no transfer.
  void PowerOn();
  // The CSR reset bit: registers, queue and transfers reset; memory kept.
  void SoftReset();

  // Receiver.
  void WriteRegister(uint8_t reg, uint64_t value) override;
  void WriteImage(const uint64_t* words, size_t count) override;
  // The vertex registers (RGBAQ, ST, UV, FOG, XYZ*) as routines of their own; the rest through
  // WriteRegister.
  RegisterRoutine RoutineFor(uint8_t reg) override;
  // PACKED loops of the vertex registers only, whole: a vertex made straight from its quadwords.
  PackedLoops PackedLoopsFor(uint64_t descriptors, uint32_t nreg) override;

  // Device: vertical-blank start toggles FIELD (interlaced) and raises VSINT.
  void VBlank(bool start) override;

  // Privileged registers by address (unknown addresses read 0 and ignore writes).
  uint64_t ReadPrivileged(uint32_t addr) const;
  void WritePrivileged(uint32_t addr, uint64_t value);
  const PrivRegs& priv() const { return priv_; }
  PrivRegs& priv() { return priv_; }
  const GeneralRegs& regs() const { return regs_; }

  // CSR FIELD: 0 while the even field is displayed, 1 for the odd one.
  int Field() const { return (priv_.csr & kCsrField) ? 1 : 0; }
  // Vertical-blank starts seen since power-on.
  uint64_t VBlankCount() const { return vblanks_; }

  // Local memory, with every primitive drawn so far in it. Whoever takes it may write anywhere
  // in it until the next register write; writes later through a kept reference are not seen
  // (nor safe while drawing is queued): take it again.
  LocalMemory& memory() {
    Join();
    ++mem_writes_;  // whoever holds it may write
    WrittenAnywhere();
    return mem_;
  }
  const LocalMemory& memory() const {
    Join();
    return mem_;
  }

  // Whether primitives wait in the batch, not drawn into memory yet (memory() draws them). For
  // tests.
  bool Queued() const;

  // Local-to-host transfer (TRXDIR 1): the next `count` 64-bit words of the pending read, as the
  // GIF's reverse path delivers them. Returns the number of words produced (0 when none pends).
  size_t ReadImage(uint64_t* words, size_t count);
  // Words still to come of the pending local-to-host transfer.
  size_t PendingReadWords() const;

  // The GS interrupt (SIGNAL, FINISH, VSINT events whose IMR bit is clear). Set by whoever
  // assembles the machine; without one, events only set their CSR bits.
  void SetInterruptHandler(std::function<void()> handler) { interrupt_ = std::move(handler); }

  // The CLUT buffer (512 halfwords: a 32-bit entry k keeps its low half at k, its high half at
  // k + 256). For tests.
  const uint16_t* clut() const { return clut_; }

  // For tests: draws every primitive with `drawer` instead of the rasterizer (nullptr: the
  // rasterizer again).
  using Drawer = void (*)(Gs& gs, uint64_t prim_attributes, uint32_t type, const Vertex* v);
  void SetDrawer(Drawer drawer) { drawer_ = drawer; }

 private:
  friend class ReferenceRasterizer;
  // Waits until the drawing threads have drawn everything queued.
  void Join() const;
  void DecodeState(uint64_t attrs);
  void TakeTexture();
  // Queues the vertex WriteVertex made at queue_[queued_] and draws what it completes.
  void Kick(bool draw);
  void WriteVertex(uint8_t reg, uint64_t v);  // XYZF2, XYZF3, XYZ2 or XYZ3
  // The primitive attributes (PrimAttributes) and the window offset of the context they choose,
  // taken again whenever a register they come from is written.
  void TakeOffset();
  void TakePacked(uint32_t desc, const uint32_t* qw, float& q);
  template <uint32_t... kDesc>
  static void TakeLoops(Receiver& rx, uint64_t descriptors, uint32_t nreg, const uint32_t* data,
                        uint32_t loops, float& q);
  static void TakeAnyLoops(Receiver& rx, uint64_t descriptors, uint32_t nreg,
                           const uint32_t* data, uint32_t loops, float& q);
  void DrawPrimitive(uint32_t type, const Vertex* v);
  void StartTransfer();
  void TransferLocalToLocal();
  void LoadClut(uint64_t tex0);
  // Every write into local memory is told here first: `blocks` written now, or written by the
  // drawing of a state from now on (anywhere: by whoever took memory()). The flat textures and
  // the CLUT load made from there are then no longer known to hold.
  void Written(const BlockRange& blocks);
  void WrittenAnywhere();
  void Event(uint64_t bit, uint64_t mask_bit);
  uint64_t PrimAttributes() const;

  LocalMemory mem_;
  PrivRegs priv_;
  GeneralRegs regs_;
  uint16_t clut_[512] = {};
  uint32_t cbp0_ = 0, cbp1_ = 0;
  Vertex queue_[3];
  int queued_ = 0;
  uint64_t attrs_ = 0;                   // TakeOffset
  int32_t offset_x_ = 0, offset_y_ = 0;  // TakeOffset
  uint64_t vblanks_ = 0;
  std::function<void()> interrupt_;
  Drawer drawer_ = nullptr;
  // The drawing state, decoded again when a register it comes from changed.
  std::shared_ptr<RasterState> state_;  // shared with the batch of the drawing threads
  uint64_t state_attrs_ = 0;
  bool state_dirty_ = true;
  // What the last decode read (the attributes, the registers DecodeRasterState takes and how
  // often the CLUT buffer changed before it): a decode from the same values keeps that state,
  // its flat texture and its place in the batch.
  struct DecodeInputs {
    uint64_t attrs = 0;
    ContextRegs ctx;
    uint64_t pabe = 0, colclamp = 0, dthe = 0, dimx = 0, scanmsk = 0, fogcol = 0, texa = 0;
    uint64_t clut_changes = 0;
  };
  DecodeInputs decoded_;
  bool decoded_valid_ = false;
  uint64_t clut_changes_ = 0;
  std::unique_ptr<BandDrawer> bands_;
  // Flat textures, and when the state last took one: at which decode, after how many writes
  // into memory other than drawing (a state takes its texture again after either changed).
  std::unique_ptr<TextureCache> textures_;
  uint64_t decodes_ = 0, mem_writes_ = 0;
  uint64_t texture_decode_ = ~uint64_t{0}, texture_writes_ = 0;
  // The last CLUT load that was made (its fields and the blocks it read), and whether the CLUT
  // buffer still holds what it left: no write has reached those blocks since, nor another load.
  struct ClutLoad {
    uint64_t key = 0;
    uint32_t first = 0, count = 0;  // the blocks
    bool holds = false;
  } last_clut_;

  // Pending host<->local transfer.
  struct Transfer {
    bool active = false;
    int dir = 3;
    uint32_t bp = 0, bw = 0, psm = 0;
    uint32_t x0 = 0, y0 = 0, w = 0, h = 0;
    uint32_t x = 0, y = 0;  // next pixel, relative
    int bpp = 0;
    uint32_t blocks = 0;  // host-to-local: the blocks it writes, from bp
    std::vector<uint8_t> partial;  // bytes of a pixel split across words
  } xfer_;
};

// The machine's GS (created at first use and registered as a device).
Gs& Get();

// Host threads that draw (1, the default: the writer's thread draws; the environment's
// GS_DRAW_THREADS sets another count for a run). Primitives are queued in a batch, and the
// threads draw it in chunks of rows before anything else reads or writes local memory and at
// every vertical-blank start, so the pictures are the same bit for bit whatever the count. Taken
// at each primitive; 1 to kMaxDrawThreads.
constexpr int kMaxDrawThreads = 64;
void SetDrawThreads(int threads);
int DrawThreads();

}  // namespace gs

#include "platform/gs/gs.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/core/kernel.h"
#include "platform/gs/address_tables.h"
#include "platform/gs/band_drawing.h"
#include "platform/gs/gif_tag.h"
#include "platform/gs/raster.h"
#include "platform/gs/texture_cache.h"

namespace gs {

namespace {
// The bits UV and FOG keep (XYZF2 and XYZF3 set FOG too).
constexpr uint64_t kUvBits = 0x3fff3fff;
constexpr uint64_t kFogBits = uint64_t{0xff} << 56;
}  // namespace

Gs::Gs()
    : state_(std::make_shared<RasterState>()),
      bands_(std::make_unique<BandDrawer>(mem_)),
      textures_(std::make_unique<TextureCache>()) {
  PowerOn();
}

void Gs::Join() const { bands_->Flush(); }
bool Gs::Queued() const { return !bands_->Empty(); }
Gs::~Gs() = default;

void Gs::PowerOn() {
  Join();
  mem_.Clear();
  ++mem_writes_;
  textures_->Clear();
  last_clut_.holds = false;
  priv_ = PrivRegs{};
  vblanks_ = 0;
  SoftReset();
}

void Gs::SoftReset() {
  regs_ = GeneralRegs{};
  std::memset(clut_, 0, sizeof(clut_));
  ++clut_changes_;
  decoded_valid_ = false;
  last_clut_.holds = false;
  cbp0_ = cbp1_ = 0;
  queued_ = 0;
  xfer_ = Transfer{};
  // Events and masks go back to their reset values; the field and the display set-up stay.
  priv_.csr &= (kCsrField | kCsrNField);
  priv_.imr = 0x7f00;
  priv_.siglblid = 0;
  priv_.busdir = 0;
  state_dirty_ = true;
  TakeOffset();
}

void Gs::TakeOffset() {
  attrs_ = PrimAttributes();
  const ContextRegs& c = regs_.ctx[(attrs_ >> 9) & 1];
  offset_x_ = static_cast<int32_t>(Bits(c.xyoffset, 0, 16));
  offset_y_ = static_cast<int32_t>(Bits(c.xyoffset, 32, 16));
}

void Gs::Event(uint64_t bit, uint64_t mask_bit) {
  bool was = (priv_.csr & bit) != 0;
  priv_.csr |= bit;
  if (!was && !(priv_.imr & mask_bit) && interrupt_) interrupt_();
}

void Gs::VBlank(bool start) {
  if (!start) return;
  // A field's drawing is in memory when the next field starts: queued drawing never gathers
  // over many fields into one long wait.
  Join();
  ++vblanks_;
  priv_.csr ^= kCsrField;
  priv_.csr = (priv_.csr & ~kCsrNField) | ((priv_.csr & kCsrField) ? kCsrNField : 0);
  Event(kCsrVsInt, kImrVsMsk);
}

uint64_t Gs::ReadPrivileged(uint32_t addr) const {
  switch (addr) {
    case kPMODE: return priv_.pmode;
    case kSMODE1: return priv_.smode1;
    case kSMODE2: return priv_.smode2;
    case kSRFSH: return priv_.srfsh;
    case kSYNCH1: return priv_.synch1;
    case kSYNCH2: return priv_.synch2;
    case kSYNCV: return priv_.syncv;
    case kDISPFB1: return priv_.dispfb1;
    case kDISPLAY1: return priv_.display1;
    case kDISPFB2: return priv_.dispfb2;
    case kDISPLAY2: return priv_.display2;
    case kEXTBUF: return priv_.extbuf;
    case kEXTDATA: return priv_.extdata;
    case kEXTWRITE: return priv_.extwrite;
    case kBGCOLOR: return priv_.bgcolor;
    // FIFO empty, revision 0x1b, id 0x55 (fixed read-only fields).
    case kCSR: return priv_.csr | uint64_t{1} << 14 | uint64_t{0x1b} << 16 | uint64_t{0x55} << 24;
    case kIMR: return priv_.imr;
    case kBUSDIR: return priv_.busdir;
    case kSIGLBLID: return priv_.siglblid;
    default: return 0;
  }
}

void Gs::WritePrivileged(uint32_t addr, uint64_t v) {
  switch (addr) {
    case kPMODE: priv_.pmode = v; break;
    case kSMODE1: priv_.smode1 = v; break;
    case kSMODE2: priv_.smode2 = v; break;
    case kSRFSH: priv_.srfsh = v; break;
    case kSYNCH1: priv_.synch1 = v; break;
    case kSYNCH2: priv_.synch2 = v; break;
    case kSYNCV: priv_.syncv = v; break;
    case kDISPFB1: priv_.dispfb1 = v; break;
    case kDISPLAY1: priv_.display1 = v; break;
    case kDISPFB2: priv_.dispfb2 = v; break;
    case kDISPLAY2: priv_.display2 = v; break;
    case kEXTBUF: priv_.extbuf = v; break;
    case kEXTDATA: priv_.extdata = v; break;
    case kEXTWRITE: priv_.extwrite = v; break;
    case kBGCOLOR: priv_.bgcolor = v; break;
    case kCSR:
      // Event bits are cleared by writing 1; the reset bit resets the GS.
      priv_.csr &= ~(v & 0x1f);
      if (v & kCsrReset) SoftReset();
      break;
    case kIMR: priv_.imr = v & 0x7f00; break;
    case kBUSDIR: priv_.busdir = v & 1; break;
    case kSIGLBLID: priv_.siglblid = v; break;
    default: break;
  }
}

uint64_t Gs::PrimAttributes() const {
  // PRMODECONT AC=1: attributes from PRIM, else from PRMODE.
  uint64_t src = (regs_.prmodecont & 1) ? regs_.prim : regs_.prmode;
  return (src & 0x7f8) | (regs_.prim & 7);
}

[[gnu::always_inline]] inline void Gs::Kick(bool draw) {
  uint32_t type = regs_.prim & 7;
  ++queued_;
  auto fire = [&](int need) {
    if (queued_ < need) return false;
    if (draw) DrawPrimitive(type, queue_);
    return true;
  };
  switch (type) {
    case kPoint: if (fire(1)) queued_ = 0; break;
    case kLine: case kSprite: if (fire(2)) queued_ = 0; break;
    case kLineStrip:
      if (fire(2)) { queue_[0] = queue_[1]; queued_ = 1; }
      break;
    case kTriangle: if (fire(3)) queued_ = 0; break;
    case kTriangleStrip:
      if (fire(3)) { queue_[0] = queue_[1]; queue_[1] = queue_[2]; queued_ = 2; }
      break;
    case kTriangleFan:
      if (fire(3)) { queue_[1] = queue_[2]; queued_ = 2; }
      break;
    default: queued_ = 0; break;  // type 7 is reserved: nothing is drawn
  }
}

// Inline: a vertex from the GIF's register routines and loops costs no call of its own.
[[gnu::always_inline]] inline void Gs::WriteVertex(uint8_t reg, uint64_t v) {
  Vertex& vx = queue_[queued_];  // every field is written below
  vx.x = static_cast<int32_t>(Bits(v, 0, 16)) - offset_x_;
  vx.y = static_cast<int32_t>(Bits(v, 16, 16)) - offset_y_;
  if (reg == kXYZF2 || reg == kXYZF3) {
    vx.z = Bits(v, 32, 24);
    regs_.fog = v & kFogBits;
  } else {
    vx.z = static_cast<uint32_t>(v >> 32);
  }
  vx.f = static_cast<uint8_t>(regs_.fog >> 56);
  const uint64_t rgbaq = regs_.rgbaq, uv = regs_.uv;
  // R, G, B, A lie one after another as RGBAQ holds them, as do S and T.
  static_assert(offsetof(Vertex, g) == offsetof(Vertex, r) + 1 &&
                offsetof(Vertex, b) == offsetof(Vertex, r) + 2 &&
                offsetof(Vertex, a) == offsetof(Vertex, r) + 3 &&
                offsetof(Vertex, t) == offsetof(Vertex, s) + 4);
  const uint32_t rgba = static_cast<uint32_t>(rgbaq);
  std::memcpy(reinterpret_cast<unsigned char*>(&vx) + offsetof(Vertex, r), &rgba, 4);
  vx.q = std::bit_cast<float>(static_cast<uint32_t>(rgbaq >> 32));
  std::memcpy(reinterpret_cast<unsigned char*>(&vx) + offsetof(Vertex, s), &regs_.st, 8);
  vx.u = Bits(uv, 0, 14);
  vx.v = Bits(uv, 16, 14);
  Kick(reg == kXYZF2 || reg == kXYZ2);
}

void Gs::WriteRegister(uint8_t reg, uint64_t v) {
  // One switch: every register but the vertex data, PRIM, XYOFFSET, transfers and events can
  // change how primitives draw, and its case marks the state; PRIM's attributes are compared at
  // the kick, TEX0 and TEX2 mark it only when they change it.
  auto dirty = [this] { state_dirty_ = true; };
  switch (reg) {
    case kPRIM: regs_.prim = v & 0x7ff; queued_ = 0; TakeOffset(); break;
    case kRGBAQ: regs_.rgbaq = v; break;
    case kST: regs_.st = v; break;
    case kUV: regs_.uv = v & kUvBits; break;
    case kFOG: regs_.fog = v & kFogBits; break;
    case kXYZF2: case kXYZF3: case kXYZ2: case kXYZ3: WriteVertex(reg, v); break;
    case kTEX0_1: case kTEX0_2: {
      int i = reg - kTEX0_1;
      if (regs_.ctx[i].tex0 != v) state_dirty_ = true;
      regs_.ctx[i].tex0 = v;
      LoadClut(v);
      break;
    }
    case kTEX2_1: case kTEX2_2: {
      // TEX2 replaces the format and CLUT fields of TEX0 (bits 20-25 and 37-63).
      int i = reg - kTEX2_1;
      constexpr uint64_t kMask = (uint64_t{0x3f} << 20) | (~uint64_t{0} << 37);
      const uint64_t tex0 = (regs_.ctx[i].tex0 & ~kMask) | (v & kMask);
      if (regs_.ctx[i].tex0 != tex0 || regs_.ctx[i].tex2 != v) state_dirty_ = true;
      regs_.ctx[i].tex2 = v;
      regs_.ctx[i].tex0 = tex0;
      LoadClut(tex0);
      break;
    }
    case kCLAMP_1: case kCLAMP_2: dirty(); regs_.ctx[reg - kCLAMP_1].clamp = v; break;
    case kTEX1_1: case kTEX1_2: dirty(); regs_.ctx[reg - kTEX1_1].tex1 = v; break;
    case kXYOFFSET_1: case kXYOFFSET_2:
      regs_.ctx[reg - kXYOFFSET_1].xyoffset = v;
      TakeOffset();
      break;
    case kPRMODECONT: dirty(); regs_.prmodecont = v & 1; TakeOffset(); break;
    case kPRMODE: dirty(); regs_.prmode = v & 0x7f8; TakeOffset(); break;
    case kTEXCLUT: dirty(); regs_.texclut = v; break;
    case kSCANMSK: dirty(); regs_.scanmsk = v & 3; break;
    case kMIPTBP1_1: case kMIPTBP1_2: dirty(); regs_.ctx[reg - kMIPTBP1_1].miptbp1 = v; break;
    case kMIPTBP2_1: case kMIPTBP2_2: dirty(); regs_.ctx[reg - kMIPTBP2_1].miptbp2 = v; break;
    case kTEXA: dirty(); regs_.texa = v; break;
    case kFOGCOL: dirty(); regs_.fogcol = v & 0xffffff; break;
    case kTEXFLUSH: break;
    case kSCISSOR_1: case kSCISSOR_2: dirty(); regs_.ctx[reg - kSCISSOR_1].scissor = v; break;
    case kALPHA_1: case kALPHA_2: dirty(); regs_.ctx[reg - kALPHA_1].alpha = v; break;
    case kDIMX: dirty(); regs_.dimx = v; break;
    case kDTHE: dirty(); regs_.dthe = v & 1; break;
    case kCOLCLAMP: dirty(); regs_.colclamp = v & 1; break;
    case kTEST_1: case kTEST_2: dirty(); regs_.ctx[reg - kTEST_1].test = v; break;
    case kPABE: dirty(); regs_.pabe = v & 1; break;
    case kFBA_1: case kFBA_2: dirty(); regs_.ctx[reg - kFBA_1].fba = v & 1; break;
    case kFRAME_1: case kFRAME_2: dirty(); regs_.ctx[reg - kFRAME_1].frame = v; break;
    case kZBUF_1: case kZBUF_2: dirty(); regs_.ctx[reg - kZBUF_1].zbuf = v; break;
    case kBITBLTBUF: regs_.bitbltbuf = v; break;
    case kTRXPOS: regs_.trxpos = v; break;
    case kTRXREG: regs_.trxreg = v; break;
    case kTRXDIR: dirty(); regs_.trxdir = v & 3; StartTransfer(); break;
    case kHWREG: WriteImage(&v, 1); break;
    case kSIGNAL: {
      uint32_t id = static_cast<uint32_t>(v), mask = static_cast<uint32_t>(v >> 32);
      uint32_t sig = static_cast<uint32_t>(priv_.siglblid);
      sig = (sig & ~mask) | (id & mask);
      priv_.siglblid = (priv_.siglblid & ~uint64_t{0xffffffff}) | sig;
      Event(kCsrSignal, kImrSigMsk);
      break;
    }
    case kFINISH: Event(kCsrFinish, kImrFinishMsk); break;
    case kLABEL: {
      uint32_t id = static_cast<uint32_t>(v), mask = static_cast<uint32_t>(v >> 32);
      uint32_t lbl = static_cast<uint32_t>(priv_.siglblid >> 32);
      lbl = (lbl & ~mask) | (id & mask);
      priv_.siglblid = (priv_.siglblid & 0xffffffff) | uint64_t{lbl} << 32;
      regs_.label = v;
      break;
    }
    default: dirty(); break;  // unknown addresses are ignored, as on the GS
  }
}

// One PACKED quadword of a vertex register, as the GIF would write it (see PackedLoopsFor).
[[gnu::always_inline]] inline void Gs::TakePacked(uint32_t desc, const uint32_t* qw, float& q) {
  switch (desc) {
    case gif::kDescRgbaq: regs_.rgbaq = gif::PackedRgbaq(qw, q); break;
    case gif::kDescSt:
      q = gif::PackedQ(qw);
      regs_.st = gif::PackedLo(qw);
      break;
    case gif::kDescUv: regs_.uv = gif::PackedUv(qw) & kUvBits; break;
    case gif::kDescFog: regs_.fog = gif::PackedFog(qw) & kFogBits; break;
    case gif::kDescXyzf2: WriteVertex(gif::PackedAdc(qw) ? kXYZF3 : kXYZF2, gif::PackedXyzf(qw)); break;
    case gif::kDescXyz2: WriteVertex(gif::PackedAdc(qw) ? kXYZ3 : kXYZ2, gif::PackedXyz(qw)); break;
    case gif::kDescXyzf3: WriteVertex(kXYZF3, gif::PackedXyzf(qw)); break;
    case gif::kDescXyz3: WriteVertex(kXYZ3, gif::PackedXyz(qw)); break;
    default: break;  // PackedLoopsFor takes no other descriptor
  }
}

template <uint32_t... kDesc>
void Gs::TakeLoops(Receiver& rx, uint64_t, uint32_t, const uint32_t* data, uint32_t loops,
                   float& q) {
  Gs& gs = static_cast<Gs&>(rx);
  for (uint32_t i = 0; i < loops; ++i) {
    const uint32_t* qw = data;
    ((gs.TakePacked(kDesc, qw, q), qw += 4), ...);
    data = qw;
  }
}

void Gs::TakeAnyLoops(Receiver& rx, uint64_t descriptors, uint32_t nreg, const uint32_t* data,
                      uint32_t loops, float& q) {
  Gs& gs = static_cast<Gs&>(rx);
  for (uint32_t i = 0; i < loops; ++i) {
    for (uint32_t r = 0; r < nreg; ++r, data += 4) {
      gs.TakePacked(uint32_t(descriptors >> (4 * r)) & 15, data, q);
    }
  }
}

Receiver::PackedLoops Gs::PackedLoopsFor(uint64_t descriptors, uint32_t nreg) {
  // Loops of the vertex registers only (none of them changes the draw state); the lists the
  // render libraries send most (triangles, sprites) by their own routines.
  const uint64_t list = nreg >= 16 ? descriptors : descriptors & ((uint64_t{1} << (4 * nreg)) - 1);
  for (uint32_t r = 0; r < nreg; ++r) {
    switch ((list >> (4 * r)) & 15) {
      case gif::kDescRgbaq: case gif::kDescSt: case gif::kDescUv: case gif::kDescFog:
      case gif::kDescXyzf2: case gif::kDescXyz2: case gif::kDescXyzf3: case gif::kDescXyz3:
        break;
      default: return nullptr;
    }
  }
  using gif::RegList;
  if (nreg == 4 && list == RegList({gif::kDescSt, gif::kDescRgbaq, gif::kDescFog, gif::kDescXyz2})) {
    return TakeLoops<gif::kDescSt, gif::kDescRgbaq, gif::kDescFog, gif::kDescXyz2>;
  }
  if (nreg == 3 && list == RegList({gif::kDescSt, gif::kDescRgbaq, gif::kDescXyzf2})) {
    return TakeLoops<gif::kDescSt, gif::kDescRgbaq, gif::kDescXyzf2>;
  }
  if (nreg == 5 && list == RegList({gif::kDescRgbaq, gif::kDescSt, gif::kDescXyzf2,
                                    gif::kDescSt, gif::kDescXyzf2})) {
    return TakeLoops<gif::kDescRgbaq, gif::kDescSt, gif::kDescXyzf2, gif::kDescSt,
                     gif::kDescXyzf2>;
  }
  if (nreg == 9 && list == RegList({gif::kDescRgbaq, gif::kDescSt, gif::kDescXyz2, gif::kDescSt,
                                    gif::kDescXyz2, gif::kDescSt, gif::kDescXyz2, gif::kDescSt,
                                    gif::kDescXyz2})) {
    return TakeLoops<gif::kDescRgbaq, gif::kDescSt, gif::kDescXyz2, gif::kDescSt, gif::kDescXyz2,
                     gif::kDescSt, gif::kDescXyz2, gif::kDescSt, gif::kDescXyz2>;
  }
  return TakeAnyLoops;
}

Receiver::RegisterRoutine Gs::RoutineFor(uint8_t reg) {
  // The same effect as WriteRegister's cases for these registers (none changes the draw state).
  switch (reg) {
    case kRGBAQ:
      return [](Receiver& rx, uint8_t, uint64_t v) { static_cast<Gs&>(rx).regs_.rgbaq = v; };
    case kST:
      return [](Receiver& rx, uint8_t, uint64_t v) { static_cast<Gs&>(rx).regs_.st = v; };
    case kUV:
      return [](Receiver& rx, uint8_t, uint64_t v) { static_cast<Gs&>(rx).regs_.uv = v & kUvBits; };
    case kFOG:
      return [](Receiver& rx, uint8_t, uint64_t v) {
        static_cast<Gs&>(rx).regs_.fog = v & kFogBits;
      };
    case kXYZF2: case kXYZF3: case kXYZ2: case kXYZ3:
      return [](Receiver& rx, uint8_t r, uint64_t v) { static_cast<Gs&>(rx).WriteVertex(r, v); };
    default: return ViaWriteRegister;
  }
}

void Gs::DecodeState(uint64_t attrs) {
  // (Every field a plain 64-bit word: compared as bytes.)
  static_assert(sizeof(DecodeInputs) == sizeof(ContextRegs) + sizeof(uint64_t) * 9);
  DecodeInputs in;
  in.attrs = attrs;
  in.ctx = regs_.ctx[(attrs >> 9) & 1];
  in.pabe = regs_.pabe;
  in.colclamp = regs_.colclamp;
  in.dthe = regs_.dthe;
  in.dimx = regs_.dimx;
  in.scanmsk = regs_.scanmsk;
  in.fogcol = regs_.fogcol;
  in.texa = regs_.texa;
  in.clut_changes = clut_changes_;
  state_attrs_ = attrs;
  state_dirty_ = false;
  // The registers written again as they were (as libraries do for every object): the same
  // state. (No other state drew since it was decoded, or that one would have been the last.)
  if (decoded_valid_ && std::memcmp(&in, &decoded_, sizeof in) == 0) return;
  decoded_ = in;
  decoded_valid_ = true;
  // The batch keeps the states it draws with; a new one is made when the old one is queued.
  if (state_.use_count() > 1) state_ = std::make_shared<RasterState>();
  DecodeRasterState(regs_, attrs, clut_, state_.get());
  // What the state draws into, from its first primitive on.
  Written(FrameBlocks(*state_));
  Written(DepthBlocks(*state_));
  ++decodes_;
}

void Gs::DrawPrimitive(uint32_t type, const Vertex* v) {
  const uint64_t attrs = attrs_;
  if (drawer_) {
    Join();
    WrittenAnywhere();
    ++mem_writes_;  // the state drawn next takes its texture again
    drawer_(*this, attrs, type, v);
    return;
  }
  if (state_dirty_ || attrs != state_attrs_) DecodeState(attrs);
  if (texture_decode_ != decodes_ || texture_writes_ != mem_writes_) TakeTexture();
  int threads = DrawThreads();
  if (bands_->Add(state_, type, v, threads)) return;
  Join();
  gs::DrawPrimitive(*state_, mem_, type, v, 0, 2047);
}

void Gs::Written(const BlockRange& blocks) {
  textures_->Written(blocks);
  if (BlocksOverlap(blocks, BlockRange{last_clut_.first, last_clut_.count})) last_clut_.holds = false;
}

void Gs::WrittenAnywhere() {
  textures_->WrittenAnywhere();
  last_clut_.holds = false;
}

void Gs::TakeTexture() {
  // (The state is not queued yet: a state is queued after it took its texture, and anything
  // that writes memory but drawing draws the queue first.)
  const FlatTexture* t = nullptr;
  const BlockRange source = TextureCache::SourceOf(*state_);
  if (source.count != 0) {
    if (bands_->Writes(source)) Join();  // the texture as the queued drawing leaves it
    t = textures_->Get(*state_, mem_.bytes(), bands_->Empty());
    if (!t) {
      Join();  // queued drawing may read the arrays that making this one changes
      t = textures_->Get(*state_, mem_.bytes(), true);
    }
  }
  TakeFlatTexture(state_.get(), t ? t->texels.data() : nullptr, t ? t->width : 0);
  texture_decode_ = decodes_;
  texture_writes_ = mem_writes_;
}

// ---- CLUT loading -------------------------------------------------------------------------

void Gs::LoadClut(uint64_t tex0) {
  uint32_t psm = Bits(tex0, 20, 6);
  uint32_t cbp = Bits(tex0, 37, 14), cpsm = Bits(tex0, 51, 4), csm = Bits(tex0, 55, 1);
  uint32_t csa = Bits(tex0, 56, 5), cld = Bits(tex0, 61, 3);
  bool load = false;
  switch (cld) {
    case 1: load = true; break;
    case 2: load = true; cbp0_ = cbp; break;
    case 3: load = true; cbp1_ = cbp; break;
    case 4: load = cbp != cbp0_; cbp0_ = cbp; break;
    case 5: load = cbp != cbp1_; cbp1_ = cbp; break;
    default: break;
  }
  if (!load) return;
  int entries;
  if (psm == kPSMT8 || psm == kPSMT8H) entries = 256;
  else if (psm == kPSMT4 || psm == kPSMT4HL || psm == kPSMT4HH) entries = 16;
  else return;
  bool c32 = cpsm == kPSMCT32 || cpsm == kPSMCT24;
  uint32_t cpsm_full = cpsm == 0xa ? kPSMCT16S : (c32 ? kPSMCT32 : kPSMCT16);
  // Queued drawing reads the palettes its states took, not the CLUT buffer: it is drawn first
  // only when it draws into the entries' blocks.
  const BlockRange source =
      csm == 0 ? BlockRange{cbp, BufferBlocks(cpsm_full, 1, 15, 15)}
               : BlockRange{cbp, BufferBlocks(cpsm_full, Bits(regs_.texclut, 0, 6),
                                              Bits(regs_.texclut, 6, 6) * 16 + uint32_t(entries) - 1,
                                              Bits(regs_.texclut, 12, 10))};
  // What decides the entries a load puts where (CSM2: TEXCLUT's fields too). A load of the same
  // entries from the same blocks, written by nobody since the last load, leaves the buffer as it
  // is; the state drawn last may still draw into them without being decoded again, so a load
  // into its buffers is made.
  const uint64_t key = uint64_t{cbp} | uint64_t{cpsm_full} << 14 | uint64_t{csm} << 20 |
                       uint64_t{csa} << 21 | uint64_t{entries == 256} << 26 |
                       (csm ? (regs_.texclut & 0x3fffff) << 27 : 0);
  if (last_clut_.holds && last_clut_.key == key && !BlocksOverlap(source, FrameBlocks(*state_)) &&
      !BlocksOverlap(source, DepthBlocks(*state_)))
    return;
  if (bands_->Writes(source)) Join();
  // The entries through the format's address table; a load that leaves every entry as it was
  // (the same bytes into the same place) changes no state.
  const AddressTable& table = *AddressTableFor(cpsm_full);
  bool changed = false;
  auto put = [&](uint32_t at, uint32_t value) {
    const uint16_t v = static_cast<uint16_t>(value);
    changed |= clut_[at] != v;
    clut_[at] = v;
  };
  for (int i = 0; i < entries; ++i) {
    uint32_t x, y, bw = 1, bp = cbp;
    if (csm == 0) {
      // CSM1: the palette is a 16 x 16 (or 8 x 2) image; in the 256-entry one, bits 3 and 4
      // of the index are exchanged (8 x 2 groups laid out in rows of two).
      if (entries == 256) {
        x = (i & 7) | ((i >> 1) & 8);
        y = ((i >> 3) & 1) | ((i >> 4) & 0xe);
      } else {
        x = i & 7;
        y = i >> 3;
      }
    } else {
      // CSM2: a row of entries at (COU x 16, COV) of a buffer CBW x 64 wide.
      bw = Bits(regs_.texclut, 0, 6);
      x = Bits(regs_.texclut, 6, 6) * 16 + i;
      y = Bits(regs_.texclut, 12, 10);
    }
    const uint32_t a = table.Addr(bp, bw, x, y);
    if (c32) {
      uint32_t value = mem_.Word(a);
      uint32_t off = ((csa & 15) * 16 + i) & 0xff;
      put(off, value);
      put(off + 256, value >> 16);
    } else {
      put((csa * 16 + i) & 0x1ff, mem_.Half(a));
    }
  }
  if (changed) {
    state_dirty_ = true;  // the palette of indexed textures
    ++clut_changes_;
  }
  last_clut_ = ClutLoad{key, source.first, source.count, true};
}

// ---- Transfers ----------------------------------------------------------------------------

void Gs::StartTransfer() {
  Join();
  xfer_ = Transfer{};
  int dir = static_cast<int>(regs_.trxdir & 3);
  if (dir == 3) return;
  if (dir == 2) {
    TransferLocalToLocal();
    return;
  }
  uint64_t b = regs_.bitbltbuf;
  xfer_.dir = dir;
  if (dir == 0) {
    xfer_.bp = Bits(b, 32, 14); xfer_.bw = Bits(b, 48, 6); xfer_.psm = Bits(b, 56, 6);
    xfer_.x0 = Bits(regs_.trxpos, 32, 11); xfer_.y0 = Bits(regs_.trxpos, 48, 11);
  } else {
    xfer_.bp = Bits(b, 0, 14); xfer_.bw = Bits(b, 16, 6); xfer_.psm = Bits(b, 24, 6);
    xfer_.x0 = Bits(regs_.trxpos, 0, 11); xfer_.y0 = Bits(regs_.trxpos, 16, 11);
  }
  xfer_.w = Bits(regs_.trxreg, 0, 12);
  xfer_.h = Bits(regs_.trxreg, 32, 12);
  xfer_.bpp = BitsPerPixel(xfer_.psm);
  // (Coordinates wrap at 2048: the blocks up to the buffer's far corner hold every pixel.)
  xfer_.blocks = BufferBlocks(xfer_.psm, xfer_.bw, xfer_.x0 + xfer_.w - 1, xfer_.y0 + xfer_.h - 1);
  xfer_.active = xfer_.bpp != 0 && xfer_.w != 0 && xfer_.h != 0;
}

void Gs::WriteImage(const uint64_t* words, size_t count) {
  if (!xfer_.active || xfer_.dir != 0) return;  // data without a transfer is dropped
  Join();
  ++mem_writes_;
  Written(BlockRange{xfer_.bp, xfer_.blocks});
  Transfer& t = xfer_;
  auto put = [&](uint32_t value) {
    mem_.WritePixel(t.psm, t.bp, t.bw, t.x0 + t.x, t.y0 + t.y, value);
    if (++t.x == t.w) {
      t.x = 0;
      if (++t.y == t.h) t.active = false;
    }
  };
  int bytes_per_pixel = t.bpp / 8;
  for (size_t i = 0; i < count && t.active; ++i) {
    uint64_t w = words[i];
    for (int k = 0; k < 8 && t.active; ++k) {
      uint8_t byte = static_cast<uint8_t>(w >> (8 * k));
      if (t.bpp == 4) {
        put(byte & 0xf);
        if (t.active) put(byte >> 4);
        continue;
      }
      t.partial.push_back(byte);
      if (static_cast<int>(t.partial.size()) == bytes_per_pixel) {
        uint32_t value = 0;
        for (int j = 0; j < bytes_per_pixel; ++j) value |= uint32_t{t.partial[j]} << (8 * j);
        t.partial.clear();
        put(value);
      }
    }
  }
}

size_t Gs::PendingReadWords() const {
  if (xfer_.dir != 1) return 0;
  uint64_t left = xfer_.active
      ? uint64_t{xfer_.w} * xfer_.h - (uint64_t{xfer_.y} * xfer_.w + xfer_.x) : 0;
  return static_cast<size_t>((left * xfer_.bpp + xfer_.partial.size() * 8 + 63) / 64);
}

size_t Gs::ReadImage(uint64_t* words, size_t count) {
  Join();
  Transfer& t = xfer_;
  // Pixels are packed into a byte stream (24-bit pixels straddle words; 4-bit pixels fill a
  // byte low nibble first); `partial` holds bytes made but not yet delivered.
  auto next_pixel = [&]() {
    uint32_t value = mem_.ReadPixel(t.psm, t.bp, t.bw, t.x0 + t.x, t.y0 + t.y);
    if (++t.x == t.w) {
      t.x = 0;
      if (++t.y == t.h) t.active = false;
    }
    return value;
  };
  auto fill = [&]() {
    if (t.bpp == 4) {
      uint32_t lo = next_pixel();
      uint32_t hi = t.active ? next_pixel() : 0;
      t.partial.push_back(static_cast<uint8_t>((lo & 0xf) | (hi & 0xf) << 4));
      return;
    }
    uint32_t value = next_pixel();
    for (int j = 0; j < t.bpp / 8; ++j) t.partial.push_back(static_cast<uint8_t>(value >> (8 * j)));
  };
  size_t produced = 0;
  while (produced < count && t.dir == 1 && (t.active || !t.partial.empty())) {
    while (t.partial.size() < 8 && t.active) fill();
    uint64_t word = 0;
    size_t n = std::min<size_t>(8, t.partial.size());
    for (size_t j = 0; j < n; ++j) word |= uint64_t{t.partial[j]} << (8 * j);
    t.partial.erase(t.partial.begin(), t.partial.begin() + static_cast<std::ptrdiff_t>(n));
    words[produced++] = word;
  }
  return produced;
}

void Gs::TransferLocalToLocal() {
  uint64_t b = regs_.bitbltbuf;
  uint32_t sbp = Bits(b, 0, 14), sbw = Bits(b, 16, 6), spsm = Bits(b, 24, 6);
  uint32_t dbp = Bits(b, 32, 14), dbw = Bits(b, 48, 6), dpsm = Bits(b, 56, 6);
  uint32_t sx = Bits(regs_.trxpos, 0, 11), sy = Bits(regs_.trxpos, 16, 11);
  uint32_t dx = Bits(regs_.trxpos, 32, 11), dy = Bits(regs_.trxpos, 48, 11);
  uint32_t dir = Bits(regs_.trxpos, 59, 2);
  uint32_t w = Bits(regs_.trxreg, 0, 12), h = Bits(regs_.trxreg, 32, 12);
  if (!IsKnownPsm(spsm) || !IsKnownPsm(dpsm)) return;
  ++mem_writes_;
  if (w != 0 && h != 0) Written(BlockRange{dbp, BufferBlocks(dpsm, dbw, dx + w - 1, dy + h - 1)});
  // DIR: bit 0 runs the rows from the bottom, bit 1 the columns from the right, so that
  // overlapping areas copy as the hardware copies them.
  for (uint32_t j = 0; j < h; ++j) {
    uint32_t yy = (dir & 1) ? h - 1 - j : j;
    for (uint32_t i = 0; i < w; ++i) {
      uint32_t xx = (dir & 2) ? w - 1 - i : i;
      uint32_t value = mem_.ReadPixel(spsm, sbp, sbw, sx + xx, sy + yy);
      mem_.WritePixel(dpsm, dbp, dbw, dx + xx, dy + yy, value);
    }
  }
}

namespace {
// GS_DRAW_THREADS in the environment sets the count a run starts with.
int InitialDrawThreads() {
  const char* text = std::getenv("GS_DRAW_THREADS");
  int n = text ? std::atoi(text) : 1;
  return std::clamp(n, 1, kMaxDrawThreads);
}
std::atomic<int> g_draw_threads{InitialDrawThreads()};
}  // namespace

void SetDrawThreads(int threads) { g_draw_threads = std::clamp(threads, 1, kMaxDrawThreads); }
int DrawThreads() { return g_draw_threads; }

Gs& Get() {
  static Gs* gs = [] {
    Gs* g = new Gs();
    platform::AddDevice(g);
    g->SetInterruptHandler([] { ee::RaiseIntc(ee::kIntcGs); });
    return g;
  }();
  return *gs;
}

}  // namespace gs

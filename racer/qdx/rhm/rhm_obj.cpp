/*
 * Builds a VU1 object chain from a primitive set and refreshes the data that changes from draw to
 * draw. RhmObject_Create checks the set and lets BuildChain record the chain, in which
 * RhmObject_Build cuts the elements into batches and uploads them through RhmObject_PutRange. The
 * batch cursors live in the global RhmBatch, set just before the batches are built, so two
 * creations must not overlap. The chain refers to the working block while the code writes to
 * staging, which is why the palette can be filled in after the chain is built. RhmObject_Draw
 * rewrites matrices and flags in staging, then appends the finished chain.
 */
#include "racer/qdx/rhm/rhm_obj.h"

#include <cstring>

#include "platform/core/memory.h"
#include "platform/dav/object_chain.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_gif.h"
#include "racer/qdx/rhm/rhm_tex.h"
#include "racer/qdx/rhm/rhm_vu1.h"

// inCursor is the VU1 address of the next upload. The output pair is never used as an address
// here; it limits how many vertices a batch may produce.
RhmBatching RhmBatch = {};

namespace {


// Copies the bits instead of converting the value: 1.0f gives 0x3F800000.
uint32_t F2U(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// The casts come before the shifts because shifting a 32-bit value by 32 is undefined.
RhmQw Words(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return RhmQw{uint64_t(a) | uint64_t(b) << 32, uint64_t(c) | uint64_t(d) << 32};
}

RhmQw Floats(const RhmVec4& v) { return Words(F2U(v.x), F2U(v.y), F2U(v.z), F2U(v.w)); }

void PutMatrix(RhmQw* at, const RhmMatrix& m) {
  for (int i = 0; i < 4; ++i) at[i] = Floats(m.row[i]);
}

// Takes the whole amount or nothing: on failure cursor and room keep their values, so the caller
// can simply give up.
bool Reserve(uint32_t& cursor, uint32_t& room, uint32_t amount) {
  if (room < amount) return false;
  cursor += amount;
  room -= amount;
  return true;
}

int Vu1Ref(uint32_t vu1, const RhmQw* q, uint32_t n) { return dav::ObjectVu1Ref(vu1, q, n); }

// The object's DMA chain, once the record is set up: open the chain and split VU1 memory into
// two buffers; reference the working matrices, eye, depth, clip, parameter and view-screen
// blocks (and the palette for kind 4) into VU1; the PRMODECONT-off GIF packet; the register
// templates; the batch sizes; start the microprogram; the elements in batches; flush; the
// PRMODECONT-on packet; close the chain. 0, or 1 when a part of it failed.
int BuildChain(RhmObject* o, RhmPrim* set) {
  const RhmPrimKind k = RhmPrim_Kind(set->kind);
  if (dav::BeginObjectChain() != 0) return 1;
  const uint32_t half = (1024 - k.base) / 2;
  dav::ObjectDoubleBuffer(k.base, half);  // its result does not count
  const RhmQw* w = o->working;
  if (Vu1Ref(kRhmVu1LocalWorld, w + kRhmObjMatrices, 8) || Vu1Ref(kRhmVu1WorldScreen, w + 8, 4) ||
      Vu1Ref(kRhmVu1WorldView, w + 12, 4) || Vu1Ref(kRhmVu1Eye, w + kRhmObjEye, 1) ||
      Vu1Ref(kRhmVu1Depth, w + kRhmObjDepth, 1) || Vu1Ref(kRhmVu1Clip, w + kRhmObjClip, 1) ||
      Vu1Ref(kRhmVu1Param, w + kRhmObjParam, 1) ||
      Vu1Ref(kRhmVu1ViewScreen, w + kRhmObjViewScreen, 4)) {
    return 1;
  }
  // 96 quadwords are 32 matrices of 3 quadwords, the layout RhmObject_Create writes.
  if (set->kind == 4 && Vu1Ref(kRhmVu1Palette, w + kRhmObjPalette, 96)) return 1;

  RhmQw* st = o->staging;
  st[kRhmObjPrmode0] = RhmGif_AdTag(1);
  st[kRhmObjPrmode0 + 1] = RhmGif_Reg(0, gs::kPRMODECONT);
  if (dav::ObjectGifRef(w + kRhmObjPrmode0, 2)) return 1;

  // The register templates the microprogram puts in front of its output: two A+D writes, then
  // the vertex registers of one loop (ST, RGBAQ, XYZF2; or RGBAQ and two of ST, XYZF2).
  st[kRhmObjTemplates] = RhmGif_Tag(gif::MakeAdTag(1, 2, false));
  // The register counts 3 and 5 equal outputQwords in RhmPrim_Kind, by which RhmObject_Build
  // divides the output room, so both must change together.
  st[kRhmObjTemplates + 1] =
      set->kind == 0 || set->kind == 4
          ? RhmGif_Tag(gif::MakeTag(0, false, false, 0, gif::kPacked, 3,
                                    gif::RegList({gif::kDescSt, gif::kDescRgbaq, gif::kDescXyzf2})))
          : RhmGif_Tag(gif::MakeTag(0, false, false, 0, gif::kPacked, 5,
                                    gif::RegList({gif::kDescRgbaq, gif::kDescSt, gif::kDescXyzf2,
                                                  gif::kDescSt, gif::kDescXyzf2})));
  if (Vu1Ref(kRhmVu1RegTemplate, w + kRhmObjTemplates, 2)) return 1;

  // Five ninths of a buffer go to output, and the rounding loss goes to input. Kind 0 has base
  // 120, so half is 452, output is 5 * 50 = 250 and input is 202.
  const uint32_t output = 5 * (half / 9);
  const uint32_t input = half - output;
  RhmBatch = RhmBatching{0, input, input, output, 0, input, input, output};
  st[kRhmObjInput] = RhmQw{input, 0};
  // Kinds 5 and 6 share their buffers and templates: 11 x tells the programs their element size.
  if (set->kind == 5 || set->kind == 6) st[kRhmObjInput + 1] = RhmQw{k.elementQwords, 0};
  if (Vu1Ref(kRhmVu1InputSize, w + kRhmObjInput, 2)) return 1;

  if (dav::ObjectMscal(0) || dav::ObjectMscnt()) return 1;
  if (RhmObject_Build(set, 1) != 0) return 1;
  if (dav::ObjectFlush()) return 1;

  // With PRMODECONT at 1 the GS takes drawing attributes from PRIM again, which the packet lists
  // rely on when they put texture and blend bits there.
  st[kRhmObjPrmode1] = RhmGif_AdTag(1);
  st[kRhmObjPrmode1 + 1] = RhmGif_Reg(1, gs::kPRMODECONT);
  if (dav::ObjectGifRef(w + kRhmObjPrmode1, 2)) return 1;
  return dav::EndObjectChain(&o->chain);
}

}  // namespace

// Count fills the bits below 15 and the end flag is bit 15, so count must stay under 32768: 48
// vertices with end set give 0x8030. Either pointer may be null.
void RhmObject_MakeGifTag(RhmQw* tag, RhmQw* word, uint8_t primType, int32_t count, int32_t end) {
  if (tag) *tag = Words(uint32_t(count) | uint32_t(end ? 1 : 0) << 15, primType, 0, 0);
  if (word) *word = Words(8, 0, 0, 0);
}

int32_t RhmObject_PutFirstElement(RhmPrim* set) { return RhmObject_PutRange(set, 0, 1, 0); }

// Reserves input room only; the caller accounts for the output. A count of 0 uploads nothing but
// still starts the program when kick is set. The elements go in through the same reference call as
// the working block, so the set has to outlive the object.
int32_t RhmObject_PutRange(RhmPrim* set, int32_t first, int32_t count, int32_t kick) {
  const RhmPrimKind k = RhmPrim_Kind(set->kind);
  const uint32_t at = RhmBatch.inCursor;
  if (count > 0) {
    if (!Reserve(RhmBatch.inCursor, RhmBatch.inRoom, k.elementQwords * uint32_t(count))) return 1;
    if (dav::ObjectVu1Ref(at, set->elements + size_t(first) * k.elementBytes,
                          k.elementQwords * uint32_t(count)) != 0) {
      return 1;
    }
  }
  if (kick && dav::ObjectMscnt() != 0) return 1;
  return 0;
}

// Sends the elements in batches that fit both areas. A kind 0 triangle strip of 100 has room for
// 50, cut to 48 by the granularity: it sends elements 0-47, 46-93 and 92-99, repeating two at each
// seam so that no triangle is lost. An empty set makes no batch and succeeds.
int32_t RhmObject_Build(RhmPrim* set, int32_t kick) {
  const RhmPrimKind k = RhmPrim_Kind(set->kind);
  const uint32_t gran = RhmPrim_Granularity(set->primType);
  const uint32_t overlap = RhmPrim_Overlap(set->primType);
  const bool fan = set->primType == 5;
  uint32_t s = 0, r = uint32_t(set->count);
  bool first = true;
  while (r != 0) {
    // Tested first because the unsigned subtractions below would wrap around.
    if (RhmBatch.inRoom < 2 || RhmBatch.outRoom < 3) return 1;
    const uint32_t nIn = (RhmBatch.inRoom - 2) / k.elementQwords;
    const uint32_t nOut = (RhmBatch.outRoom - 3) / k.outputQwords;
    uint32_t n = nIn < nOut ? nIn : nOut;
    n -= n % gran;
    // A batch must get further than the elements it repeats, or the build would not end.
    if (n <= overlap + (fan ? 1 : 0)) return 1;
    const bool again = fan && !first;
    uint32_t b = n < r ? n : r;
    // A continued fan sends its centre again, so the vertices still to go are one more than r.
    if (again) b = n < r + 1 ? n : r + 1;
    if (dav::ObjectBeginBatch() != 0) return 1;
    alignas(16) RhmQw header[2];
    RhmObject_MakeGifTag(&header[0], &header[1], set->primType, int32_t(b), kick);
    const uint32_t at = RhmBatch.inCursor;
    if (!Reserve(RhmBatch.inCursor, RhmBatch.inRoom, 2) ||
        !Reserve(RhmBatch.outCursor, RhmBatch.outRoom, 3)) {
      return 1;
    }
    if (dav::ObjectOpenBlock(at) || dav::ObjectFillBlock(&header[0]) ||
        dav::ObjectFillBlock(&header[1]) || dav::ObjectCloseBlock()) {
      return 1;
    }
    if (again) {
      if (RhmObject_PutFirstElement(set) != 0) return 1;
      // RhmObject_PutFirstElement reserved input only, so the centre's output is taken here; b
      // then counts just the elements that follow it.
      if (!Reserve(RhmBatch.outCursor, RhmBatch.outRoom, 4)) return 1;
      b -= 1;
    }
    if (RhmObject_PutRange(set, int32_t(s), int32_t(b), kick) != 0) return 1;
    if (!Reserve(RhmBatch.outCursor, RhmBatch.outRoom, 4 * b)) return 1;
    if (dav::ObjectEndBatch() != 0) return 1;
    // Stepping back by the overlap makes the next batch start with the vertices it shares with
    // this one. The last batch has b equal to r and must not step back, or r would not reach 0.
    if (b != r) b -= overlap;
    // A kicked batch hands its data to the program, so the next one starts with empty areas.
    // Without kick, batches follow one another in the remaining room.
    if (kick) {
      RhmBatch.inCursor = RhmBatch.inCursor0;
      RhmBatch.inRoom = RhmBatch.inRoom0;
      RhmBatch.outCursor = RhmBatch.outCursor0;
      RhmBatch.outRoom = RhmBatch.outRoom0;
    }
    r -= b;
    s += b;
    first = false;
  }
  return 0;
}

int32_t RhmObject_Create(RhmObject** out, RhmPrim* set) {
  if (!out || !set) return QDX_ERR_BAD_ARG;
  if (RhmPrim_Kind(set->kind).elementBytes == 0 || set->primType > 6 || set->count < 0 ||
      (set->count > 0 && !set->elements)) {
    return QDX_ERR_BAD_ARG;
  }
  auto* o = static_cast<RhmObject*>(ee::Memalign(16, sizeof(RhmObject)));
  if (!o) return QDX_ERR_NO_MEMORY;
  std::memset(o, 0, sizeof(RhmObject));
  o->set = set;
  o->blocks = RhmObjectBlocks{o->working, o->staging};
  // Starts with the shading and blend bits set; RhmObject_Draw replaces both.
  o->staging[kRhmObjDepth] = Words(0, 0, 0x48, 0);
  RhmVu1_Setup();
  if (BuildChain(o, set) != 0) {
    // The chain may be half recorded and refers to memory inside the object, so it is dropped
    // before the object is freed.
    dav::AbandonObjectChain();
    ee::Free(o);
    return QDX_ERR_OBJECT_BUILD;
  }
  // Only 32 palette entries fit the block; a set may hold up to 64.
  int32_t n = set->matrixCount;
  if (n > kRhmObjectPaletteMax) n = kRhmObjectPaletteMax;
  // This copy happens once, at creation: later changes to the set's palette do not reach the
  // object.
  for (int32_t i = 0; i < n; ++i) {
    const RhmMatrix& m = set->palette[i];
    RhmQw* q = o->staging + kRhmObjPalette + 3 * i;
    // Each quadword takes x, y, z of one row and one component of the translation in w, so a
    // translation of (5, 6, 7) is spread over q[0].w, q[1].w and q[2].w. The fourth column is
    // dropped.
    q[0] = Floats(RhmVec4{m.row[0].x, m.row[0].y, m.row[0].z, m.row[3].x});
    q[1] = Floats(RhmVec4{m.row[1].x, m.row[1].y, m.row[1].z, m.row[3].y});
    q[2] = Floats(RhmVec4{m.row[2].x, m.row[2].y, m.row[2].z, m.row[3].z});
  }
  *out = o;
  return QDX_OK;
}

int32_t RhmObject_Free(RhmObject* object) {
  if (!object) return QDX_OK;
  // Released before the memory goes, since the chain refers to the object's working block.
  if (dav::ReleaseObjectChain(object->chain) != 0) return QDX_ERR_LOAD;
  ee::Free(object);
  return QDX_OK;
}

// Staging holds one set of matrices, so drawing the same object again before the frame end
// overwrites those of the earlier draw.
int32_t RhmObject_Draw(RhmObject* object) {
  if (!object) return QDX_ERR_BAD_ARG;
  const RhmRenderState& s = RhmState;
  RhmQw* st = object->staging;
  PutMatrix(st + kRhmObjMatrices, s.objectWorld);
  PutMatrix(st + kRhmObjMatrices + 4, s.normal);
  PutMatrix(st + kRhmObjWorldScreen, s.worldScreen);
  PutMatrix(st + kRhmObjWorldView, s.worldView);
  PutMatrix(st + kRhmObjViewScreen, s.viewScreen);
  st[kRhmObjEye] = Floats(s.camera.row[3]);
  const RhmProjection& p = s.projection;
  st[kRhmObjClip] = Floats(RhmVec4{p.clipX, p.clipY, p.depthMiddle, p.depthHalfRange});
  // Subtracted as unsigned so that extreme range ends cannot overflow a signed value.
  const int32_t range = int32_t(uint32_t(s.depthEnd) - uint32_t(s.depthStart));
  // Clears bits 3 to 6 and sets them again from the current state; other bits of the word are
  // kept.
  uint32_t flags = uint32_t(st[kRhmObjDepth].hi) & ~0x78u;
  if (RhmTexBound.texture) flags |= 0x10;
  if (s.fog) flags |= 0x20;
  if (s.alphaBlend) flags |= 0x40;
  if (s.shading) flags |= 0x08;
  st[kRhmObjDepth] = Words(F2U(1.0f / float(range)), F2U(float(s.depthStart)), flags, 0);
  if (dav::AppendObjectChain(object->chain) != 0) return QDX_ERR_DMA;
  return RhmFrame_Queue(&object->blocks);
}

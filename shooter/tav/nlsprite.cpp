/*
 * Builds GIF packets on the CPU for textured sprites, vertex strips and a full-screen afterimage,
 * and sends them through the DMA ring. A sprite is first bound to a texture row, which fills its
 * TEX0 and upload record; nlMdlPut then either hands it to the depth-sorted put list or draws it
 * at once. Sprites and strips take their depth from the same key function as the put list, so both
 * agree on what is nearer. The afterimage draws the other frame buffer over the current one as a
 * single strip, between two nlSceneBegin calls that switch depth writes off and on again.
 */
#include "shooter/tav/nlsprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/dma/gif.h"
#include "platform/dma/vif.h"
#include "platform/gs/gif_tag.h"
#include "platform/gs/receiver.h"
#include "platform/gs/regs.h"
#include "shooter/tav/nldma.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"
#include "shooter/tav/nlview.h"

TavBlur g_tavBlur;

namespace {

uint32_t F(float v) { return __builtin_bit_cast(uint32_t, v); }

// The GS window offset of the default environment, in pixels.
void ScreenOffset(float* x, float* y) {
  // XYOFFSET holds both offsets as 12.4 fixed point, X in the low half and Y in the high half,
  // hence the division by 16.
  uint64_t o = nlEnvGetDefault()->db.draw[0].xyoffset.value;
  *x = float(gs::Bits(o, 0, 16)) / 16.0f;
  *y = float(gs::Bits(o, 32, 16)) / 16.0f;
}

// Only 32-bit texels, or 8 and 4-bit indices with a 32-bit palette (CPSM 0), count as having
// graded alpha; other formats leave the sprite opaque unless its own alpha or blend says
// otherwise.
bool CarriesAlpha(uint64_t tex0) {
  uint32_t psm = gs::Bits(tex0, 20, 6), cpsm = gs::Bits(tex0, 51, 4);
  return psm == gs::kPSMCT32 || ((psm == gs::kPSMT8 || psm == gs::kPSMT4) && cpsm == 0);
}

// The negated test also sends NaN to 0, and the upper limit is checked before the conversion
// because an out-of-range float to integer cast is undefined.
uint32_t ClampByte(float v) {
  if (!(v > 0)) return 0;
  return v >= 255 ? 255u : uint32_t(v);
}

void PutQw(uint32_t* w, uint64_t lo, uint64_t hi) {
  std::memcpy(w, &lo, 8);
  std::memcpy(w + 2, &hi, 8);
}
void PutQw(uint32_t* w, const gif::Tag& tag) { PutQw(w, tag.lo, tag.hi); }

}  // namespace

// The shift brings the 32-bit sort key down to 28 bits, so the value for distances of 0 or less
// lies above every key. NaN takes that early return too.
uint32_t nlSprDepth(float distance) {
  if (!(distance > 0)) return 0xffffffffu;  // in front of everything, without dividing
  return nlObjPutSpriteKey(distance) >> 4;
}

// Used both to choose between sorting and direct drawing and to set the blend bit in
// nlMdlDrawDirect, so the two decisions stay in step.
bool nlMdlIsTranslucent(const TavSprite& s) {
  if (s.alpha < 1.0f || s.blend == 2) return true;
  return s.blend != 0 && s.blend != 4 && CarriesAlpha(s.tex0);
}

void nlMdlPut(TavSprite* sprite) {
  if (nlMdlIsTranslucent(*sprite)) nlMdlPutSorted(sprite, 0);
  else nlMdlDraw(sprite);
}

void nlMdlDraw(TavSprite* sprite) { nlMdlDrawDirect(sprite, g_tavColour.rowA); }

void nlMdlDrawDirect(TavSprite* s, const float* colour) {
  // Colour and alpha.
  uint32_t r = 0x80, g = 0x80, b = 0x80;
  // A GS colour of 0x80 leaves the texel unchanged. The multiplier flag wins over the colour word
  // when both are set: 1.0 gives 128, and 2.0 gives 256, which is held at 255.
  if (s->flags & kTavSprColourMul) {
    r = ClampByte(colour[0] * 128.0f);
    g = ClampByte(colour[1] * 128.0f);
    b = ClampByte(colour[2] * 128.0f);
  } else if (s->flags & kTavSprColourWord) {
    r = (s->colour >> 16) & 0xff;
    g = (s->colour >> 8) & 0xff;
    b = s->colour & 0xff;
  }
  // std::clamp passes NaN through, so it is caught first. Alpha 1.0 becomes 128, which the GS
  // blends as fully opaque, and 0.5 becomes 64.
  float a = std::isnan(s->alpha) ? 0.0f : std::clamp(s->alpha, 0.0f, 1.0f);
  uint32_t a8 = uint32_t(128.0f * a);

  // Corners about the anchor: top left, top right, bottom left, bottom right.
  const float wd = float(1u << gs::Bits(s->tex0, 26, 4)) * s->scaleW;
  // The size comes from the texture's log2 fields in TEX0: TW 6 with scaleW 1.5 gives 64 x 1.5 =
  // 96 pixels. With horizontal anchor 2 the corners then run from -48 to 48; anchor values 0 and 1
  // both keep the left edge on the anchor.
  const float ht = float(1u << gs::Bits(s->tex0, 30, 4)) * s->scaleH;
  float x0 = 0, y0 = 0;
  switch (s->flags & kTavSprAnchorX) {
    case 2: x0 = -wd / 2; break;
    case 3: x0 = -wd; break;
    default: break;
  }
  switch ((s->flags & kTavSprAnchorY) >> 2) {
    case 2: y0 = -ht / 2; break;
    case 3: y0 = -ht; break;
    default: break;
  }
  float cx[4] = {x0, x0 + wd, x0, x0 + wd}, cy[4] = {y0, y0, y0 + ht, y0 + ht};
  // The corners are still relative to the anchor here, so the sprite turns about its anchor point.
  // The rotation has to come before the viewport scale, or unequal kx and ky would skew the shape.
  if (s->rotation != 0 && !(s->flags & kTavSprShort)) {
    float sn, cs;
    nlSinCos(s->rotation, &sn, &cs);
    for (int i = 0; i < 4; ++i) {
      float dx = cx[i], dy = cy[i];
      cx[i] = dx * cs - dy * sn;
      cy[i] = dx * sn + dy * cs;
    }
  }
  float offx, offy, orgx, orgy;
  ScreenOffset(&offx, &offy);
  nlScreenGetOrigin(&orgx, &orgy);
  const float kx = g_tavViewport.width / 640.0f, ky = g_tavViewport.height / 448.0f;
  const uint32_t z = nlSprDepth(s->depth);

  // Texture coordinates.
  float u0 = s->uLeft, u1 = s->uRight, v0 = s->vTop, v1 = s->vBottom;
  if (s->flags & kTavSprMirrorU) std::swap(u0, u1);
  if (s->flags & kTavSprMirrorV) std::swap(v0, v1);
  // The record's v runs upwards while the GS reads rows downwards, so vTop 1 becomes T 0. The
  // mirror flags swap the edges before this.
  const float su[4] = {u0, u1, u0, u1}, tv[4] = {1 - v0, 1 - v0, 1 - v1, 1 - v1};

  // Registers.
  const bool blended = nlMdlIsTranslucent(*s) || (s->flags & kTavSprAdditive);
  // The additive equation is Cs x As + Cd; the other is the usual mix (Cs - Cd) x As + Cd.
  uint64_t alphaReg = (s->flags & kTavSprAdditive) ? gs::MakeAlpha(0, 2, 0, 1, 0)
                                                   : gs::MakeAlpha(0, 1, 0, 1, 0);
  uint32_t ztst = (s->flags >> kTavSprZTestShift) & 3;
  // Z test 0 would mean NEVER on the GS, so an unset field is read as 3, GREATER.
  if (ztst == 0) ztst = 3;
  uint64_t test;
  // Colour only uses an alpha test that fails for every pixel with the fail action "frame buffer
  // only", so depth is left alone. Otherwise a nonzero blend drops pixels of alpha 0, which keeps
  // their depth from being written, and blend 0 switches the alpha test off.
  if (s->flags & kTavSprColourOnly) test = gs::MakeTest(1, 0, 0, 1, 0, 0, 1, ztst);
  else if (s->blend != 0) test = gs::MakeTest(1, 7, 0, 0, 0, 0, 1, ztst);
  else test = gs::MakeTest(0, 0, 0, 0, 0, 0, 1, ztst);
  uint64_t tex1 = (s->flags & kTavSprBilinear) ? gs::MakeTex1(0, 0, 1, 1, 0) : 0;
  uint64_t texa = gs::MakeTexa(0x80, true, 0x80);  // AEM: black 16-bit texels clear

  // Staging: the upload group when the image is not in place, then the packet.
  nlDmaWaitSpr();
  // Counts the A+D tag, seven registers, the strip tag, and nine quadwords of colour and vertices:
  // 18 in all. The DMA tag is extra and is added wherever the size is used. Change this sum
  // together with the packet below.
  const uint32_t packetQw = 1 + 7 + 1 + 9;
  uint32_t* base = nlDmaSprWords(kTavUploadEntriesPal + 1 + packetQw);
  uint32_t at = nlDmaGetSprBuf();
  if ((s->texFlags & kTavSprTexUpload) && s->record && nlTexCheckUpload(s->record))
    at = nlTexAddUpload(at, s->record, (s->texFlags & kTavSprTexPalette) ? 1 : 0);
  // The address returned by nlTexAddUpload has moved past any upload group; its byte distance from
  // the buffer start, divided by 4, gives the word index of the sprite packet.
  uint32_t* w = base + (at - nlDmaGetSprBuf()) / 4;
  // The two VIF codes sit in the upper half of the DMA tag and reach the VIF because nlGraphInit
  // turns on tag transfer for the channel.
  w[0] = uint32_t(dma::MakeTag(dma::kCnt, packetQw, 0));
  w[1] = 0;
  w[2] = vif::Code(vif::kNop);
  w[3] = vif::Code(vif::kDirecthl, 0, packetQw);
  uint32_t* p = w + 4;
  PutQw(p, gif::MakeAdTag(7, 1, false));
  const uint64_t ad[7][2] = {{alphaReg, gs::kALPHA_1}, {(s->flags & kTavSprPabe) ? 1u : 0u, gs::kPABE},
                             {texa, gs::kTEXA},        {test, gs::kTEST_1},
                             {gs::MakeClamp(1, 1), gs::kCLAMP_1}, {tex1, gs::kTEX1_1},
                             {s->tex0, gs::kTEX0_1}};
  for (int i = 0; i < 7; ++i) PutQw(p + 4 + 4 * i, ad[i][0], ad[i][1]);
  p += 32;
  uint64_t prim = gs::MakePrim(gs::kTriangleStrip, false, true, false, blended, false, false, false);
  constexpr uint64_t regs =
      gif::RegList({gif::kDescRgbaq, gif::kDescSt, gif::kDescXyz2, gif::kDescSt, gif::kDescXyz2,
                    gif::kDescSt, gif::kDescXyz2, gif::kDescSt, gif::kDescXyz2});
  // One loop of nine registers carries the whole strip: the colour once, as shading is flat, then
  // four pairs of ST and XYZ2.
  PutQw(p, gif::MakeTag(1, true, true, uint32_t(prim), gif::kPacked, 9, regs));
  p += 4;
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a8;
  p += 4;
  for (int i = 0; i < 4; ++i) {
    p[0] = F(su[i]);
    p[1] = F(tv[i]);
    p[2] = F(1.0f);
    p[3] = 0;
    float sx = (s->x + cx[i]) * kx + offx + orgx;
    float sy = (s->y + cy[i]) * ky + offy + orgy;
    // Coordinates go out in sixteenths of a pixel, less one sixteenth: 2048.5 becomes 32776 and is
    // sent as 32775.
    p[4] = uint32_t(int32_t(std::lround(sx * 16.0f)) - 1) & 0xffff;
    p[5] = uint32_t(int32_t(std::lround(sy * 16.0f)) - 1) & 0xffff;
    p[6] = z;
    p[7] = 0;
    p += 8;
  }
  nlDmaSendMFifo((at - nlDmaGetSprBuf()) / 16 + 1 + packetQw);

  if (s->texFlags & kTavSprTexFunction) {
    s->tex0 &= ~(uint64_t(7) << 61);  // later draws keep the loaded palette
    s->texFlags &= ~kTavSprTexFunction;
  }
}

// ---- texture binding -------------------------------------------------------------------------

void nlMdlFillTexture(TavSprite* rec, uint32_t gsBase, const TavTexEntry* row, int functionIndex,
                      uint32_t packRecord) {
  (void)functionIndex;  // no texture-function table is registered
  // TEX0 addresses memory in blocks of 256 bytes. With a pack record the image is expected at the
  // base block itself and the row's own offset is ignored, but the palette keeps its offset.
  const uint32_t gsBlock = gsBase / 256;
  uint32_t tbp = packRecord ? gsBlock : gsBlock + row->blockOffset;
  rec->texFlags &= ~(kTavSprTexUpload | kTavSprTexPalette);
  if (packRecord) {
    rec->texFlags |= kTavSprTexUpload;
    rec->record = packRecord;
  }
  uint32_t cbp = 0, cpsm = 0;
  // Reads the following row, so the table must end with a terminator row even when only one image
  // is bound.
  if (row->paletteFlag == 1 && !nlTexIsEndRow(row[1])) {
    // The palette keeps the place its row gives.
    cbp = gsBlock + row[1].blockOffset;
    cpsm = uint32_t(row[1].format);
    rec->texFlags |= kTavSprTexPalette;
  }
  // CLD 1: the palette is loaded with the first draw.
  rec->tex0 = gs::MakeTex0(tbp, uint32_t(row->bufferWidth), uint32_t(row->format) & 0x3f,
                           uint32_t(row->log2Width), uint32_t(row->log2Height), 1, 0, cbp, cpsm, 0,
                           0, 1);
}

void nlMdlBindTexture(TavSprite* rec, uint32_t gsBase, const TavTexEntry* row, int functionIndex,
                      uint32_t packRecord) {
  nlMdlFillTexture(rec, gsBase, row, functionIndex, packRecord);
}

void nlMdlBindTexturesEx(void* records, uint32_t stride, int rowGivesIndex, uint32_t gsBase,
                         const TavTexEntry* table, const int* functions, void* pack) {
  auto* bytes = static_cast<uint8_t*>(records);
  const uint32_t packAddr = pack ? ee::AddrOf(pack) : 0;
  uint32_t next = 0;
  for (uint32_t i = 0; table[i].format != -1; ++i) {
    const TavTexEntry& row = table[i];
    uint32_t index = rowGivesIndex ? row.recordIndex : next++;
    // Upload records are numbered by table row, palette rows included, whatever index the sprite
    // gets. For image, palette, image with running numbers, sprites 0 and 1 take upload records 0
    // and 2.
    uint32_t rec = packAddr ? packAddr + kTavPackRecords + kTavRecordSize * i : 0;
    nlMdlFillTexture(reinterpret_cast<TavSprite*>(bytes + size_t(index) * stride), gsBase, &row,
                     functions ? functions[i] : -1, rec);
    // Steps over the palette row just used, but not over the terminator, which the loop condition
    // still has to see.
    if (row.paletteFlag == 1 && table[i + 1].format != -1) ++i;
  }
}

void nlMdlBindTextures(TavSprite* records, uint32_t gsBase, const TavTexEntry* table,
                       const int* functions, void* pack) {
  nlMdlBindTexturesEx(records, sizeof(TavSprite), 1, gsBase, table, functions, pack);
}

// ---- strips ----------------------------------------------------------------------------------

void nlDrawStrip(const TavStrip* strip) {
  // NLOOP in a GIF tag has 15 bits, so vertices beyond 32767 are dropped.
  const uint32_t n = std::min<uint32_t>(strip->count, 0x7fff);
  if (n == 0) return;
  const bool fst = (strip->prim >> 8) & 1;
  const uint64_t prim = (uint64_t(strip->prim) & ~uint64_t(7)) | gs::kTriangleStrip;
  float offx, offy;
  ScreenOffset(&offx, &offy);
  const uint64_t regs = gif::RegList({fst ? gif::kDescUv : gif::kDescSt, gif::kDescRgbaq,
                                      gif::kDescXyz2});
  const uint32_t cap = g_tavMFifo.sprSize / 16;
  uint32_t done = 0;
  bool first = true;
  while (done < n) {
    // Each vertex takes three quadwords, besides the DMA tag and, in the first piece, the GIF tag.
    // A buffer of 256 quadwords holds 84 vertices at first and 85 afterwards. The buffer must hold
    // at least five quadwords, or the loop cannot advance.
    uint32_t room = (cap - 1 - (first ? 1 : 0)) / 3;
    uint32_t count = std::min(room, n - done);
    uint32_t qw = count * 3 + (first ? 1 : 0);
    nlDmaWaitSpr();
    uint32_t* w = nlDmaSprWords(qw + 1);
    w[0] = uint32_t(dma::MakeTag(dma::kCnt, qw, 0));
    w[1] = 0;
    w[2] = vif::Code(vif::kNop);
    w[3] = vif::Code(vif::kDirecthl, 0, qw);
    uint32_t* p = w + 4;
    if (first) {
      // This tag announces all n vertices, and later pieces carry bare vertex data that continues
      // it, so no other GIF data may be sent between the pieces.
      PutQw(p, gif::MakeTag(n, true, true, uint32_t(prim), gif::kPacked, 3, regs));
      p += 4;
    }
    for (uint32_t i = 0; i < count; ++i) {
      const TavStripVertex& v = strip->vertices[done + i];
      if (fst) {
        p[0] = uint32_t(std::lround(v.u * 16.0f)) & 0x3fff;
        p[1] = uint32_t(std::lround(v.v * 16.0f)) & 0x3fff;
        p[2] = p[3] = 0;
      } else {
        p[0] = F(v.u);
        p[1] = F(v.v);
        p[2] = F(1.0f);
        p[3] = 0;
      }
      p[4] = v.rgba & 0xff;
      p[5] = (v.rgba >> 8) & 0xff;
      p[6] = (v.rgba >> 16) & 0xff;
      p[7] = v.rgba >> 24;
      // Unlike sprites, strip vertices are already in drawing pixels: neither the viewport scale
      // nor the screen origin is applied.
      p[8] = uint32_t(std::lround((v.x + offx) * 16.0f)) & 0xffff;
      p[9] = uint32_t(std::lround((v.y + offy) * 16.0f)) & 0xffff;
      p[10] = v.z > 0 ? nlObjPutSpriteKey(v.z) >> 4 : 0xffffffffu;
      p[11] = 0;
      p += 12;
    }
    nlDmaSendMFifo(qw + 1);
    done += count;
    first = false;
  }
}

// ---- afterimage ------------------------------------------------------------------------------

void nlBlurInit() {
  float w, h;
  nlScreenGetSize(&w, &h);
  // Needs the screen size and field factor, so nlGraphInit has to run first. For 640 x 448 the
  // centre is 320, 224, or 320, 112 when the field factor is 2.
  g_tavBlur = TavBlur{0x60, 1.0f, 0, w / 2, h / 2 / float(nlSysFieldFactor()), 0, 0, 0};
}

void nlBlurSetAlpha(int alpha) { g_tavBlur.alpha = uint32_t(alpha) & 0xff; }

void nlBlurSendRegs(int context, const void* regs) {
  const auto* b = static_cast<const uint8_t*>(regs);
  auto q = [&](uint32_t off) {
    uint64_t v;
    std::memcpy(&v, b + off, 8);
    return v;
  };
  const bool two = context != 0;
  TavAdWrite w[7] = {
      {q(0x60), two ? gs::kTEX0_2 : gs::kTEX0_1},       {q(0x68), two ? gs::kTEX1_2 : gs::kTEX1_1},
      {q(0x70), two ? gs::kALPHA_2 : gs::kALPHA_1},     {q(0x80), two ? gs::kTEST_2 : gs::kTEST_1},
      {q(0x88), two ? gs::kMIPTBP1_2 : gs::kMIPTBP1_1}, {q(0x90), two ? gs::kMIPTBP2_2 : gs::kMIPTBP2_1},
      {q(0xa0), two ? gs::kCLAMP_2 : gs::kCLAMP_1}};
  nlDmaSendAd(w, 7);
}

void nlBlurDraw() {
  // ALPHA's A, B, C and D of the three blends.
  static constexpr uint32_t kBlend[3][4] = {{0, 1, 2, 1}, {1, 2, 2, 0}, {0, 2, 2, 1}};
  bool started = nlDmaEnterRing();
  nlSceneBegin(nullptr, 1);
  // The number after the current frame selects the other buffer when double buffering is on; with
  // a single buffer it gives the same one.
  const uint64_t frame = nlEnvGetOtherFrame(nlSysGetFrame());
  const uint32_t fbp = gs::Bits(frame, 0, 9), fbw = gs::Bits(frame, 16, 6),
                 psm = gs::Bits(frame, 24, 6);
  const float ff = float(nlSysFieldFactor());
  float sw, sh;
  nlScreenGetSize(&sw, &sh);
  const float w = sw, h = sh / ff;
  alignas(16) uint8_t rec[0xb0] = {};
  auto put = [&](uint32_t off, uint64_t v) { std::memcpy(rec + off, &v, 8); };
  // FRAME counts in 8192-byte pages and TEX0 in 256-byte blocks, hence the factor 32. Log2 sizes
  // of 10 give a 1024 x 1024 texture, large enough for the whole screen.
  put(0x60, gs::MakeTex0(fbp * 32, fbw, psm, 10, 10, 0, 0));
  put(0x68, 0);
  uint32_t idx = uint32_t(std::clamp(g_tavBlur.blendIndex, 0, 2));
  // The three rows mix the old image with the new, add the new to a scaled current picture, or add
  // a scaled old image. The factor is alpha / 128, so the initial 0x60 makes row 0 show 75% old
  // image.
  put(0x70, gs::MakeAlpha(kBlend[idx][0], kBlend[idx][1], kBlend[idx][2], kBlend[idx][3],
                          uint32_t(g_tavBlur.alpha)));
  put(0x80, gs::MakeTest(0, 0, 0, 0, 0, 0, 1, 1));
  put(0xa0, 0);
  nlBlurSendRegs(0, rec);
  const uint64_t dthe = nlEnvGetDefault()->db.draw[0].dthe.value;
  if (dthe) nlGsSetDither(0);

  // One strip covering the screen: corners about the centre with the scale and rotation.
  float sn = 0, cs = 1;
  if (g_tavBlur.rotation) nlSinCos(g_tavBlur.rotation, &sn, &cs);
  const float yo = ff > 1 ? 0.25f : 0.5f;
  TavStripVertex v[4];
  const float px[4] = {0, w, 0, w}, py[4] = {0, 0, h, h};
  for (int i = 0; i < 4; ++i) {
    // Only the positions are scaled, not the texture coordinates, so a scale above 1 enlarges the
    // old image: with centre 320 and scale 1.05 the left edge moves from 0 to -16.
    float dx = (px[i] - g_tavBlur.centreX) * g_tavBlur.scale;
    float dy = (py[i] - g_tavBlur.centreY) * g_tavBlur.scale;
    float x = g_tavBlur.centreX + dx * cs - dy * sn + g_tavBlur.offsetX;
    float y = g_tavBlur.centreY + dx * sn + dy * cs + g_tavBlur.offsetY;
    v[i] = TavStripVertex{0x80808080u, x, y, 0, px[i] + 0.5f, py[i] + yo};
  }
  TavStrip strip{uint32_t(gs::MakePrim(gs::kTriangleStrip, false, true, false, true, false, true,
                                       false)),
                 4, v};
  nlDrawStrip(&strip);
  // Allows depth writes again. It also leaves the default environment and its full viewport in
  // force, so a caller drawing elsewhere must begin its own scene again.
  nlSceneBegin(nullptr, 0);
  if (dthe) nlGsSetDither(int(dthe));
  nlDmaLeaveRing(started);
}

/*
 * Breaks UTF-16 strings into lines, draws each glyph as a sprite, and prints debug text with a
 * built-in font. nlTextDraw drives the first half: line by line it asks nlTextLayoutLine for the
 * end and width, shifts the line by the box's mode, and passes a sprite per visible glyph to
 * nlMdlDrawDirect. While it runs, g_tavTextState holds a copy of the box, and the earlier state is
 * put back at the end. The debug half keeps its cursor in g_tavSysFont; nlSysFontInit must upload
 * the font before nlSysFontPrint draws with it.
 */
#include "shooter/tav/nltext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gs/graph.h"
#include "platform/gs/regs.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlsys.h"

TavTextBox g_tavTextState;
uint32_t g_tavTextFrameWord;
TavSysFont g_tavSysFont = {8, 8, 0, 0, 0, 0};

// Characters that may not begin a line, closing brackets and small kana among them. InTable
// searches by halving, so a new code must go in at its sorted place, and the count 84 must change
// here, in the header and in BreakAllowed together.
const uint16_t kTavNoLineStart[84] = {
    0x0021, 0x0025, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D, 0x00A2,
    0x00B0, 0x2019, 0x201D, 0x2030, 0x2032, 0x2033, 0x2103, 0x3001, 0x3002, 0x3005, 0x3009,
    0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063,
    0x3083, 0x3085, 0x3087, 0x308E, 0x309B, 0x309C, 0x309D, 0x309E, 0x30A1, 0x30A3, 0x30A5,
    0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC,
    0x30FD, 0x30FE, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D,
    0xFF5D, 0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF67, 0xFF68, 0xFF69, 0xFF6A, 0xFF6B, 0xFF6C,
    0xFF6D, 0xFF6E, 0xFF6F, 0xFF70, 0xFF9E, 0xFF9F, 0xFFE0};
const uint16_t kTavNoLineEnd[22] = {0x0024, 0x0028, 0x005B, 0x005C, 0x007B, 0x00A3,
                                    0x00A5, 0x2018, 0x201C, 0x3008, 0x300A, 0x300C,
                                    0x300E, 0x3010, 0x3014, 0xFF04, 0xFF08, 0xFF3B,
                                    0xFF5B, 0xFF62, 0xFFE1, 0xFFE5};

namespace {

bool InTable(const uint16_t* table, size_t n, uint16_t c) {
  return std::binary_search(table, table + n, c);
}
bool IsLetter(uint16_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xFF21 && c <= 0xFF3A) ||
         (c >= 0xFF41 && c <= 0xFF5A);
}
bool IsDigit(uint16_t c) { return (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19); }
bool IsLatinLetter(uint16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The character code at p: the unit itself, or in glyph-index mode the glyph row's code.
uint16_t CodeAt(int mode, const TavFont* font, const uint16_t* p) {
  if (mode == 1) return *p;
  if (*p == 0xff00) return 0xff00;
  if (!font || *p >= font->count) return 0;
  return font->glyphs[*p].code;
}

// Letters hold together and digits hold together, but the two are tested apart: "ab" and "12" stay
// whole, while a split inside "a1" is allowed. Code 0, which CodeAt gives for an index outside the
// font, matches none of these rules.
bool BreakAllowed(uint16_t earlier, uint16_t later) {
  if (InTable(kTavNoLineStart, 84, later)) return false;
  if (InTable(kTavNoLineEnd, 22, earlier)) return false;
  if (IsLetter(earlier) && IsLetter(later)) return false;
  if (IsDigit(earlier) && IsDigit(later)) return false;
  return true;
}

uint32_t Length(const uint16_t* s) {
  uint32_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

void nlTextGetState(TavTextBox* box, int withColour) {
  float c[3];
  // The struct copy below overwrites the colour too, so the caller's is set aside and put back
  // when withColour is 0.
  std::memcpy(c, box->colour, sizeof c);
  *box = g_tavTextState;
  if (!withColour) std::memcpy(box->colour, c, sizeof c);
}

void nlTextSetState(const TavTextBox* box, int withColour) {
  float c[3];
  std::memcpy(c, g_tavTextState.colour, sizeof c);
  g_tavTextState = *box;
  if (!withColour) std::memcpy(g_tavTextState.colour, c, sizeof c);
}

void nlTextFrameReset() { g_tavTextFrameWord = 0; }
void nlTextFrameSet() { g_tavTextFrameWord = 1; }

const uint16_t* nlTextPrevChar(int mode, const uint16_t* p, const uint16_t* start) {
  if (p <= start) return start;
  if (mode != 1) {
    // A 0xff00 unit opens a five-unit group, so from just behind the group the step goes back over
    // all five units.
    if (p - start >= 5 && p[-5] == 0xff00) return p - 5;
    return p - 1;
  }
  // A markup group ^X( ... ) counts as one character when p follows its closing parenthesis.
  if (p[-1] == ')') {
    // Scans left for the opening parenthesis, allowing up to 25 units between the two. For
    // "^C(12)" with p at 6, n = 2 finds '(' at index 2 and the result is index 0. The test against
    // start comes before the reads so that open[-2] stays inside the string.
    for (int n = 0; n <= 25; ++n) {
      const uint16_t* open = p - 2 - n;
      if (open - 2 < start) break;
      if (*open == '(' && IsLatinLetter(open[-1]) && open[-2] == '^') return open - 2;
    }
  }
  return p - 1;
}

// Walks back from position and returns how many characters to step back to reach an allowed break:
// 0 means position itself will do, -1 that the line has none. For "ab cd" with position on 'd',
// the pair c-d is refused and space-c accepted, which gives 1. The start of the line is never
// offered as a break.
int nlTextCanBreak(int mode, const TavFont* font, const uint16_t* lineStart,
                   const uint16_t* position) {
  int moved = 0;
  for (const uint16_t* p = position; p > lineStart; ++moved) {
    const uint16_t* e = nlTextPrevChar(mode, p, lineStart);
    if (BreakAllowed(CodeAt(mode, font, e), CodeAt(mode, font, p))) return moved;
    p = e;
  }
  return -1;
}

int nlTextCmpGlyph(const void* key, const void* row) {
  return int(*static_cast<const uint16_t*>(key)) - int(static_cast<const TavGlyph*>(row)->code);
}
int nlTextCmpGlyphAlt(const void* key, const void* row) {
  return int(*static_cast<const uint16_t*>(key)) - int(static_cast<const TavGlyph*>(row)->code2);
}

// Both columns are tried for the code before the fallback is tried at all. The second search needs
// code2 to rise in the same row order as code.
const TavGlyph* nlTextFindGlyph(const TavFont* font, uint16_t code, uint16_t fallback) {
  if (!font || !font->glyphs || font->count == 0) return nullptr;
  for (uint16_t c : {code, fallback}) {
    const void* g = std::bsearch(&c, font->glyphs, font->count, sizeof(TavGlyph), nlTextCmpGlyph);
    if (!g) g = std::bsearch(&c, font->glyphs, font->count, sizeof(TavGlyph), nlTextCmpGlyphAlt);
    if (g) return static_cast<const TavGlyph*>(g);
  }
  return nullptr;
}

const uint16_t* nlTextLayoutLine(const TavTextBox* box, const uint16_t* start, float* lineWidth) {
  float x = 0;
  const uint16_t* p = start;
  while (*p && *p != '\n') {
    const TavGlyph* g = nlTextFindGlyph(box->font, *p, box->fallback);
    float adv = (g ? float(g->advance) : 0.0f) * box->scaleX + box->spacing;
    // The p > start test keeps at least one character on a line, however narrow the box, so
    // nlTextDraw's loop moves on. With 10-pixel advances and a width of 45, "ab cd" overflows at
    // 'd', steps back one, and ends before 'c'.
    if (box->width > 0 && x + adv > box->width && p > start) {
      int back = nlTextCanBreak(1, box->font, start, p);
      if (back >= 0) {
        const uint16_t* end = p;
        for (int i = 0; i < back; ++i) end = nlTextPrevChar(1, end, start);
        if (end > start) p = end;
      }
      break;
    }
    x += adv;
    ++p;
  }
  if (lineWidth) {
    // The width is summed afresh because stepping back may have dropped characters already counted
    // in x. It includes the spacing after the last glyph.
    float w = 0;
    for (const uint16_t* q = start; q < p; ++q) {
      const TavGlyph* g = nlTextFindGlyph(box->font, *q, box->fallback);
      w += (g ? float(g->advance) : 0.0f) * box->scaleX + box->spacing;
    }
    *lineWidth = w;
  }
  return p;
}

void nlTextDraw(const TavTextBox* box) {
  if (!box || !box->text || !box->font) return;
  if (box->mode == 2 && !g_tavTextFrameWord) return;
  TavTextBox saved;
  nlTextGetState(&saved, 1);
  nlTextSetState(box, 1);
  float colour[3] = {box->colour[0], box->colour[1], box->colour[2]};
  // TEX0 holds the texture's sides as powers of two, so a field of 7 means 128 texels. The height
  // field crosses bit 32 and has to be taken from the 64-bit value.
  const uint32_t texW = 1u << gs::Bits(box->font->tex0, 26, 4);
  const uint32_t texH = 1u << gs::Bits(box->font->tex0, 30, 4);
  float y = box->y;
  const uint16_t* p = box->text;
  const uint16_t* end = p + Length(p);
  while (p < end) {
    float width;
    const uint16_t* lineEnd = nlTextLayoutLine(box, p, &width);
    float x = box->x;
    // In a box 100 wide, a line of 60 starts 20 in when centred and 40 in when set right. With a
    // width of 0, the line is centred on x or ends at x.
    if (box->mode == 1) x += (box->width - width) / 2;
    else if (box->mode == 3) x += box->width - width;
    float lineHeight = 0;
    for (const uint16_t* q = p; q < lineEnd; ++q) {
      const TavGlyph* g = nlTextFindGlyph(box->font, *q, box->fallback);
      if (!g) continue;
      // A glyph without an area, such as a blank, draws nothing but still moves x on.
      if (g->width && g->height) {
        TavSprite s{};
        s.tex0 = box->font->tex0;
        s.record = box->font->record;
        s.texFlags = box->font->texFlags;
        s.x = x + float(g->offsetX) * box->scaleX;
        s.y = y + float(g->offsetY) * box->scaleY;
        s.scaleW = float(g->width) * box->scaleX / float(texW);
        s.scaleH = float(g->height) * box->scaleY / float(texH);
        s.uLeft = float(g->u) / float(texW);
        s.uRight = float(g->u + g->width) / float(texW);
        // V runs upward from the bottom of the texture: texel row 32 of 128 gives 0.75.
        s.vTop = 1.0f - float(g->v) / float(texH);
        s.vBottom = 1.0f - float(g->v + g->height) / float(texH);
        s.alpha = 1.0f;
        s.blend = 1;
        s.flags = kTavSprColourMul;
        nlMdlDrawDirect(&s, colour);
      }
      x += float(g->advance) * box->scaleX + box->spacing;
      lineHeight = std::max(lineHeight, float(g->height) * box->scaleY);
    }
    y += lineHeight + box->lineSpacing;
    // Tested after the line is drawn, so the line that reaches the limit still appears whole. With
    // 20 pixels a line and a height of 40, two lines are drawn.
    if (box->height > 0 && y - box->y >= box->height) break;
    // Skipping the newline here is what moves p on when a line is empty and lineEnd equals p.
    p = lineEnd;
    while (p < end && (*p == '\n' || *p == ' ')) ++p;
  }
  nlTextSetState(&saved, 1);
}

// ---- built-in font -----------------------------------------------------------------------------

void nlSysFontInit() {
  // The palette: 16 colours of 16 bits as an 8 x 2 image; entry 0 clear, the others white.
  alignas(16) uint16_t pal[16];
  pal[0] = 0;
  for (int i = 1; i < 16; ++i) pal[i] = 0xffff;
  gs::LoadImage(kTavSysFontBlock, 1, gs::kPSMCT16, 0, 0, 8, 2, pal);
  // 128 glyphs, 16 a row, from line 8 of a 128-pixel-wide 4-bit area.
  alignas(16) static uint8_t image[128 * 64 / 2];
  std::memset(image, 0, sizeof image);
  for (int c = 0; c < 128; ++c)
    for (int r = 0; r < 8; ++r)
      for (int b = 0; b < 8; ++b) {
        if (!(kTavSysFontBits[c][r] & (0x80 >> b))) continue;
        // Code 65 falls in column 1 of row 4, so its top left pixel is (8, 32). Even pixels take
        // the low half of the byte, odd ones the high half.
        int x = (c % 16) * 8 + b, y = (c / 16) * 8 + r;
        int i = y * 128 + x;
        image[i / 2] |= uint8_t(1u << ((i & 1) * 4));
      }
  gs::LoadImage(kTavSysFontBlock, 2, gs::kPSMT4, 0, 8, 128, 64, image);
  // XYOFFSET counts sixteenths of a pixel, hence the division. The cursor includes this offset,
  // and nlSysFontPrint takes it off again.
  const uint64_t o = nlEnvGetDefault()->db.draw[0].xyoffset.value;
  g_tavSysFont = TavSysFont{8, 8 * nlSysFieldFactor(), int(gs::Bits(o, 0, 16) / 16),
                            int(gs::Bits(o, 32, 16) / 16), 0, 0};
}

void nlSysFontSetCell(int width, int height) {
  g_tavSysFont.cellWidth = width;
  g_tavSysFont.cellHeight = height * nlSysFieldFactor();
}

void nlSysFontLocate(int column, int row) {
  const uint64_t o = nlEnvGetDefault()->db.draw[0].xyoffset.value;
  const int offx = int(gs::Bits(o, 0, 16) / 16), offy = int(gs::Bits(o, 32, 16) / 16);
  g_tavSysFont.x = g_tavSysFont.cellWidth * column + offx;
  if (g_tavSysFont.lock) {
    float w, h;
    nlScreenGetSize(&w, &h);
    // With lock set, rows count up from the bottom: on a 448-line screen with 8-pixel cells, row 0
    // starts at 440 before the offset.
    g_tavSysFont.y = int(h) - g_tavSysFont.cellHeight * (row + 1) + offy;
  } else {
    g_tavSysFont.y = g_tavSysFont.cellHeight * row + offy;
  }
}

void nlSysFontSetFlag() { g_tavSysFont.flags |= 1; }

void nlSysFontPrint(const char* text, uint32_t colour) {
  const uint64_t o = nlEnvGetDefault()->db.draw[0].xyoffset.value;
  const int offx = int(gs::Bits(o, 0, 16) / 16), offy = int(gs::Bits(o, 32, 16) / 16);
  const uint64_t tex0 = gs::MakeTex0(kTavSysFontBlock, 2, gs::kPSMT4, 7, 7, 1, 0, kTavSysFontBlock,
                                     gs::kPSMCT16, 0, 0, 1);
  const float cw = float(g_tavSysFont.cellWidth), ch = float(g_tavSysFont.cellHeight);
  for (const char* p = text; *p; ++p) {
    // The mask keeps the index within the 128 glyphs. Control characters get no special treatment;
    // a newline takes a cell like the rest.
    const int c = *p & 0x7f;
    TavSprite s{};
    s.tex0 = tex0;
    s.x = float(g_tavSysFont.x - offx);
    s.y = float(g_tavSysFont.y - offy);
    s.depth = 0;
    s.scaleW = cw / 128.0f;
    s.scaleH = ch / 128.0f;
    s.uLeft = float((c % 16) * 8) / 128.0f;
    s.uRight = float((c % 16) * 8 + 8) / 128.0f;
    s.vTop = 1.0f - float(8 + (c / 16) * 8) / 128.0f;
    s.vBottom = 1.0f - float(16 + (c / 16) * 8) / 128.0f;
    s.alpha = 1.0f;
    s.blend = 1;  // the clear palette entry is not drawn
    s.flags = kTavSprColourWord;
    s.colour = colour;
    nlMdlDraw(&s);
    g_tavSysFont.x += g_tavSysFont.cellWidth;
  }
}

// The racer's memory-card icon data: the title that icon.sys shows and the icon model
// "orin.ico". PLACEHOLDER content (the picture, the geometry and the title text are ours); the
// sizes and the model's header are fixed.
#pragma once

#include <cstdint>

constexpr int kIconTitleBytes = 68;
constexpr int kIconTitleLine2 = 32;  // byte offset of the title's second line
constexpr int kIconModelBytes = 33688;

// The title field of icon.sys: two lines of full-width Shift-JIS characters, the second at
// byte 32, zero-padded.
extern const uint8_t kIconTitle[kIconTitleBytes];

// The icon model, 33,688 bytes: a 20-byte header (0x10000, 1 shape, texture type 7, 1.0f,
// 36 vertices), the 36 vertex records, a one-frame animation, and a 128 x 128 texture of 16-bit
// pixels at the end. Built once on first use; the same bytes every run.
const uint8_t* IconModel_Data();

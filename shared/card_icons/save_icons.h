// The two icon files of the memory-card save set: the icon description "icon.sys" (964 bytes)
// and the icon model "orin.ico" (33,688 bytes), written to the card byte for byte.
#pragma once

#include <cstdint>

constexpr uint32_t kIconSysSize = 964;
constexpr uint32_t kIconModelSize = 33688;

// The icon description template.
const uint8_t* IconSysTemplate();
// The icon model.
const uint8_t* IconModel();

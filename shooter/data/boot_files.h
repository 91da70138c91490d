// The files the shooter's start-up loads from the disc before its resident assets: the I/O
// processor's replacement image and the I/O modules, in their load order.
#pragma once

extern const char kIopImagePath[];
constexpr int kIopModules = 13;
// The module files under "cdrom0:\MODULES\", loaded one by one with ";1" after the name.
extern const char* const IopModuleNames[kIopModules];
// Loaded later by the pad start-up.
extern const char kPadModulePath[];

// The car packs and the effect pack: directories, pack names and the names of their entries.
// The car models and the effects load by these names, and the sample-disc writer lays out the
// packs by them. "%02d" in a name is the car model 0..4.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kCarFileModels = 5;
constexpr int32_t kCarFileLiveries = 9;  // 0..7 and the extra livery "0E"
constexpr int32_t kCarFileWheels = 4;

extern const char kCarDir[];         // "cdrom0:\ZEPT\DATA\CAR"
extern const char kCarEffectDir[];   // "cdrom0:\ZEPT\DATA\EFFECT"
extern const char kCarEffectPackName[];  // "EFFECT.PAC"

// The pack a car's files come from.
enum CarPackKind : int32_t {
  kCarPackPlayer = 0,    // "CAR%02d.PAC": a player car of a one-screen race
  kCarPackComputer = 1,  // "CARE%02d.PAC": a computer or driverless car
  kCarPackSplit = 2,     // "DIVCAR%02d.PAC": every car of the split-screen race
};

// The single files of a car model.
enum CarFileId : int32_t {
  kCarFileBody = 0,              // "CAR%02d.BIN"
  kCarFileCockpit,               // "CAR%02d_DR.BIN"
  kCarFileBodyReflection,        // "CAR%02dRF.BIN"
  kCarFileCockpitReflection,     // "CAR%02dRFD.BIN"
  kCarFileBodyZone,              // "CAR%02dSH.BIN"
  kCarFileCockpitZone,           // "CAR%02dSHD.BIN"
  kCarFileBrakeLights,           // "CAR%02dTL.BIN"
  kCarFileSteeringWheel,         // "CAR%02dTE.BIN"
  kCarFileNeedle,                // "CAR%02dHA.BIN"
  kCarFileShadow,                // "CAR%02dKG.BIN"
  kCarFileShadowSplit,           // "CAR%02dKG2.BIN"
  kCarFileCount,
};

// Wheel suffixes of "CAR%02d_%s.BIN", wheels 0..3.
extern const char* const CarWheelSuffixes[kCarFileWheels];  // "FL", "FR", "RL", "RR"
// Level letters of the far models, levels 0..2.
extern const char* const CarLodLetters[3];                 // "A", "B", "C"

// Each writes the name into `out` (size `n`) and returns `out`.
char* CarPackName(char* out, size_t n, int32_t model, int32_t pack);
char* CarFileName(char* out, size_t n, int32_t model, int32_t file);
char* CarWheelFileName(char* out, size_t n, int32_t model, int32_t wheel);
// "LOD%s%02d.BIN" (split screen) or, for a computer car, "ELOD%s%02d.BIN".
char* CarLodFileName(char* out, size_t n, int32_t model, int32_t level, bool computer);
// Models 0..3: "FORM%02d.TM2" for liveries 0..7, "FORM0E.TM2" for livery 8; model 4 the same
// with "FORMEX".
char* CarLiveryFileName(char* out, size_t n, int32_t model, int32_t livery);

// The effect kinds' model name stems, kinds 0..8.
inline constexpr const char* kCarEffectNames[9] = {"fi", "sm", "rubssp", "rubssp", "ku",
                                                   "sd", "sp", "spe", "sm"};
// The effect model a kind loads for a side ("%s%02d.BIN"): kind 0 has one per side (00, 01),
// kind 8 side 0 takes "01", every other kind side 0 "00". Null (out untouched) for a side that
// loads no model of its own.
char* CarEffectFileName(char* out, size_t n, int32_t kind, int32_t side);

/*
 * Builds the racer's boot-time disc files in memory and adds them to the disc tree. Pictures are
 * painted by per-texel functions handed to RacerPicture, effect banks are synthesised from lists
 * of tone frequencies, and music streams are encoded from generated left and right phrases. The
 * module path list is built separately, so the paths can be had without adding any files.
 */
#include "tools/mkdisc/racer_files.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "racer/core/pause.h"
#include "racer/core/sound_bgm.h"
#include "racer/data/boot_files.h"
#include "tools/mkdisc/shooter_sound.h"
#include "tools/music/music_writer.h"
#include "tools/sound/sound_files.h"

namespace mkdisc {

namespace {

// The effect banks' program counts, as the banks' position ranges give them.
constexpr int kBankPrograms[3] = {3, 43, 16};
constexpr double kEffectSeconds = 0.2;

std::string Upper(std::string s) {
  // The cast matters: toupper is undefined for negative values, which a plain char may hold.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The right and bottom edges are exclusive, so x == r.u + r.width is already outside.
bool Inside(const RhmTexRect& r, uint32_t x, uint32_t y) {
  return int(x) >= r.u && int(x) < r.u + r.width && int(y) >= r.v && int(y) < r.v + r.height;
}

// The pause menu: light item plates and a yellow cursor on a dark grey sheet.
std::vector<uint8_t> PausePicture() {
  return RacerPicture(256, 128, [](uint32_t x, uint32_t y) -> uint32_t {
    // The first match wins, so the cursor's colour takes precedence wherever its rectangle
    // overlaps an item's.
    if (Inside(kPauseCursorTexels, x, y)) return 0x80008080u;
    for (const RhmTexRect& r : kPauseItemTexels)
      if (Inside(r, x, y)) return 0x80707070u;
    return 0x80202020u;
  });
}

// The boot logo: a white band with a yellow line under it on dark blue.
std::vector<uint8_t> LogoPicture() {
  return RacerPicture(512, 256, [](uint32_t, uint32_t y) -> uint32_t {
    if (y >= 96 && y < 144) return 0x80808080u;
    if (y >= 152 && y < 156) return 0x80008080u;
    return 0x80401008u;
  });
}

// The attract race's banner (its texels 0-255 x 0-63): a light-rimmed blue plate with a white
// band across its middle.
std::vector<uint8_t> DemoBannerPicture() {
  return RacerPicture(256, 64, [](uint32_t x, uint32_t y) -> uint32_t {
    if (x < 4 || x >= 252 || y < 4 || y >= 60) return 0x80707070u;
    if (y >= 26 && y < 38 && x >= 24 && x < 232) return 0x80808080u;
    return 0x80601010u;
  });
}

std::vector<uint8_t> Text(const std::string& name) {
  const std::string text = name + ": sample-disc stand-in; the machine runs its own code for this file.\n";
  return {text.begin(), text.end()};
}

}  // namespace

std::vector<std::string> RacerModulePaths() {
  std::vector<std::string> paths = {DiscPathOf(kRacerIopImagePath)};
  // A one-letter file name is added for the conversion and cut off again, leaving the directory as
  // a prefix; the converted path must still end in that letter.
  const std::string dir = DiscPathOf(std::string(kRacerModuleDir) + "X");
  const std::string base = dir.substr(0, dir.size() - 1);
  for (const char* name : RacerPlatformModuleNames) paths.push_back(base + Upper(name));
  for (const char* name : RacerSoundModuleNames) paths.push_back(base + Upper(name));
  return paths;
}

void AddRacerBootFiles(DiscTree* tree) {
  for (const std::string& path : RacerModulePaths()) tree->Add(path, Text(SplitDiscPath(path).back()));
  for (int b = 0; b < 3; ++b) {
    std::vector<double> tones;
    for (int n = 0; n < kBankPrograms[b]; ++n)
      tones.push_back(440.0 * std::pow(2.0, (-12 + 3 * (n % 12) + 7 * b) / 12.0));
    const soundfiles::SeBankFiles bank =
        soundfiles::MakeSeBank(tones, uint32_t(kEffectSeconds * kStreamRate));
    const std::string base = "ZEPT\\SOUND\\SE0" + std::to_string(b);
    tree->Add(base + ".HD", bank.header);
    tree->Add(base + ".BD", bank.body);
  }
  const std::vector<Phrase> phrases = TunePhrases(kTunes, kBgmTracks);
  for (int t = 0; t < kBgmTracks; ++t) {
    char name[48];
    // File numbers start at 1 while phrases are indexed from 0, so t = 0 gives ZP01S.IVB.
    std::snprintf(name, sizeof name, "ZEPT\\SOUND\\IVB\\ZP%02dS.IVB", t + 1);
    const Phrase& p = phrases[size_t(t)];
    tree->Add(name, music::MakeIvb(p.left, p.right, kStreamRate));
  }
  tree->Add("ZEPT\\DATA\\PAUSE.TM2", PausePicture());
  tree->Add("ZEPT\\DATA\\LUMORA.TM2", LogoPicture());
  tree->Add("ZEPT\\DATA\\SYUHEN\\SELECT.TM2", DemoBannerPicture());
}

}  // namespace mkdisc

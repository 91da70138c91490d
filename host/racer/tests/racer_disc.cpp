/*
 * Assembles the tests' disc from generated contents: the module files share one four-byte ELF
 * magic, while the sound banks, pause picture and card pack come from the tools' own writers.
 */
#include "host/racer/tests/racer_disc.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "racer/data/boot_files.h"
#include "tools/mkdisc/racer_card.h"
#include "tools/sound/sound_files.h"
#include "tools/tim2/tim2_writer.h"

namespace racertest {

srvtest::Disc RacerDisc(const std::string& tag) {
  srvtest::Disc disc(tag);
  const std::vector<uint8_t> module = {0x7f, 'E', 'L', 'F'};
  disc.Add("ZEPT/MODULES/IOPRP280.IMG", {'I', 'O', 'P', 'R', 'P'});
  for (const char* name : RacerPlatformModuleNames) {
    std::string upper = name;
    // The cast matters because toupper is undefined for negative values, which a plain char can
    // hold.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    disc.Add("ZEPT/MODULES/" + upper, module);
  }
  for (const char* m : {"SDRDRV.IRX", "CDVDSTM.IRX"}) disc.Add(std::string("ZEPT/MODULES/") + m, module);
  const int programs[3] = {3, 43, 16};
  for (int b = 0; b < 3; ++b) {
    // One equal tone per program, so b = 1 gives 43 tones, stored as the pair SE01.HD and SE01.BD.
    std::vector<double> tones(size_t(programs[b]), 440.0);
    soundfiles::SeBankFiles f = soundfiles::MakeSeBank(tones, 480);
    disc.Add("ZEPT/SOUND/SE0" + std::to_string(b) + ".HD", f.header);
    disc.Add("ZEPT/SOUND/SE0" + std::to_string(b) + ".BD", f.body);
  }
  tools::tim2::Picture pause;
  pause.width = 16;
  pause.height = 16;
  // The single level must match the size set above: 16 by 16 pixels of four bytes, 1024 bytes.
  pause.levels.push_back(std::vector<uint8_t>(16 * 16 * 4, 0x40));
  disc.Add("ZEPT/DATA/PAUSE.TM2", tools::tim2::WritePicture(pause));
  disc.Add("ZEPT/DATA/SYUHEN/MC_A.PAC", mkdisc::CardPack());
  return disc;
}

}  // namespace racertest

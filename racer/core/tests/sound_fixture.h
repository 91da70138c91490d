// The racer's sound client on a machine with voicesrv: a disc holding the sound modules, the
// three effect banks and music streams whose blocks carry their own position, and a frame step
// that runs the sound service as the main loop does.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "iop/voicesrv/tests/server_fixture.h"
#include "iop/voicesrv/tests/voicesrv_client.h"
#include "platform/gs/graph.h"
#include "racer/core/sound.h"
#include "racer/core/sound_bgm.h"
#include "racer/core/sound_se.h"
#include "tools/sound/sound_files.h"

namespace sndtest {

// The option values at their boot value 3 for every test; a test may put its own in place.
class SoundLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SoundLinks.bgm_volume = [] { return kSoundOptionDefault; };
    SoundLinks.se_volume = [] { return kSoundOptionDefault; };
  }
  void TearDown() override { SoundLinks = {}; }
};

// Effect banks SE00 (3 programs), SE01 (43), SE02 (16): one-shot tones of 0.1 s.
inline void AddBanks(srvtest::Disc& disc) {
  const int programs[3] = {3, 43, 16};
  for (int b = 0; b < 3; ++b) {
    std::vector<double> tones(size_t(programs[b]));
    for (size_t i = 0; i < tones.size(); ++i) tones[i] = 300.0 + 20.0 * double(i) + 100.0 * b;
    soundfiles::SeBankFiles f = soundfiles::MakeSeBank(tones, 4800);
    std::string base = "ZEPT/SOUND/SE0" + std::to_string(b);
    disc.Add(base + ".HD", f.header);
    disc.Add(base + ".BD", f.body);
  }
}

// A disc with every module the client loads, the banks, and the given files.
inline srvtest::Disc MakeDisc(const std::string& tag, const std::map<std::string, std::vector<uint8_t>>& files = {}) {
  srvtest::Disc disc(tag, files);
  for (const char* m : {"SDRDRV.IRX", "CDVDSTM.IRX"}) disc.Add(std::string("ZEPT/MODULES/") + m, {0x7f, 'E', 'L', 'F'});
  AddBanks(disc);
  return disc;
}

// One frame of the main loop's sound service.
inline void Frame() {
  Sound_Update();
  gs::SyncV(0);
}

// Runs frames until `done` holds, at most `limit`: the frames it took, or -1.
template <class F>
int FramesUntil(F done, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return i;
    Frame();
  }
  return done() ? limit : -1;
}

}  // namespace sndtest

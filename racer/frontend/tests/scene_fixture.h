// The front-end tests' machine: clean memory, the GS and the framework's DMA and GS memory, the
// RHM texture manager, a fake disc for the packs, and the three top-level modes wired to the
// scene manager the way the program wires them (the front-end mode enters and leaves the current
// scene, the race mode adds the scene process). Scene routines and the sound services are
// recorders that write into one trace.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "racer/core/modectrl.h"
#include "racer/core/settings.h"
#include "racer/core/task.h"
#include "racer/frontend/mCF_PackLoad.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_ModelLayer.h"
#include "racer/qdx/qdx_core.h"
#include "racer/qdx/rhm/tests/rhm_fixture.h"
#include "racer/qdx/tests/fake_disc.h"
#include "tools/qdx/pac_writer.h"
#include "tools/tim2/tim2_writer.h"

namespace scenetest {

// What happened, in order: "i6" scene 6 init, "u6:1" its update with the fade-active flag 1,
// "x6" its exit, "d6" its draw, "play:<path>", "stop", "enter0", "leave1", ...
extern std::vector<std::string> g_trace;
// The result that the next update of each scene returns (-1 by default).
extern int g_results[kSceneCount];
extern bool g_music_idle;

std::vector<std::string> Since(size_t mark);
bool Has(const std::vector<std::string>& trace, const std::string& item);

// The different names of the texture sets and of the set lists.
std::vector<std::string> MenuPackNames();
std::vector<std::string> RacePackNames();

// A small 32-bit TIM2 picture.
std::vector<uint8_t> Picture();

class SceneTest : public rhmtest::RhmTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A pack on the fake disc holding the given entries (textures get a picture, models a few bytes).
  void PutPack(const char* path, const std::vector<std::string>& names);
  // The disc's front-end packs with every texture and model the sets and texture sets name.
  void PutStandardPacks();
  // Runs the mode manager once (a pending mode change, then the mode's update).
  void RunMode() { ModeCtrl_Run(); }
  // Scene updates until the switch that is pending has happened (at most 40).
  int UpdateUntilSwitched();
  // Enters scene n as the front-end task's scene, after boot.
  void EnterMenu(myCF_SceneId scene, int play_mode);

  qdxtest::FakeDisc* disc_ = nullptr;
  myCF_SceneRow saved_[kSceneCount];
};

}  // namespace scenetest

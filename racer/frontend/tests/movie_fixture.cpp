/*
 * Runs a test body on the emulated console's main thread, with a temporary disc mounted for as
 * long as the run lasts. Both runners put their work in one shared static slot that a plain entry
 * function calls, so runs must follow each other and not overlap. The movie runner also resets the
 * drawing globals, swaps the link tables for quiet ones and samples the display at each vertical
 * blank while the movie's mode runs. Those samples and the captured mix go back to the caller,
 * with the scene and mode reached.
 */
#include "racer/frontend/tests/movie_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/links.h"
#include "platform/dav/gs_service.h"
#include "platform/disc/drive.h"
#include "platform/gs/display.h"
#include "platform/gs/gs.h"
#include "platform/sif/modules.h"
#include "platform/sif/rpc.h"
#include "platform/sound/modules.h"
#include "platform/sound/sdr.h"
#include "platform/spu/spu.h"
#include "platform/system/console.h"
#include "racer/core/modectrl.h"
#include "racer/core/sound.h"
#include "racer/frontend/MovieDisplay.h"
#include "racer/frontend/MoviePlayer.h"
#include "racer/frontend/SceneFlow.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/qdx/qdx_core.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_sys.h"

namespace movietest {
namespace {

namespace fs = std::filesystem;

// The run takes a plain function pointer, which can't carry captures, so the closure waits here
// for Entry. It refers to locals of the runner and is cleared once the run has returned.
std::function<void()>& Body() {
  static std::function<void()> body;
  return body;
}
void Entry(int, char**) { Body()(); }

int32_t Idle() { return 1; }
int MusicOption() { return kSoundOptionDefault; }

// The manager's links for the switch to mode select: quiet sound, an idle music stream.
myCF_ManagerLinkTable QuietManagerLinks() {
  myCF_ManagerLinkTable links;
  links.load_se_set = platform::DoNothing{};
  links.flush_sound = platform::DoNothing{};
  links.stop_sound = platform::DoNothing{};
  links.music_idle = Idle;
  links.play_music = platform::DoNothing{};
  links.sound_service = platform::DoNothing{};
  links.wait_vblank = platform::DoNothing{};
  return links;
}

// Tests red and green only, the two low bytes of 0xAABBGGRR; blue may have any value.
bool Bright(uint32_t rgba) { return (rgba & 0xff) > 128 && ((rgba >> 8) & 0xff) > 128; }
bool Dark(uint32_t rgba) { return (rgba & 0xff) < 8 && ((rgba >> 8) & 0xff) < 8 && ((rgba >> 16) & 0xff) < 8; }

Field Sample(const gs::Image& image, int parity) {
  Field f{};
  f.parity = parity;
  f.hash = gs::HashImage(image);
  f.left = image.Pixel(160, 300);
  f.right = image.Pixel(480, 300);
  f.black = Dark(f.left) && Dark(f.right);
  int index = 0;
  for (int k = 0; k < 8; ++k) {
    // Eight points, 80 pixels apart from x = 40 to x = 600, each give one bit, leftmost lowest:
    // bright points at 40 and 200 alone give 1 + 4 = 5.
    const uint32_t p = image.Pixel(40 + 80 * k, 48);
    f.black = f.black && Dark(p);
    if (Bright(p)) index |= 1 << k;
  }
  // A picture shows the warm half on the left.
  const bool warm = (f.left & 0xff) > 120 && ((f.left >> 16) & 0xff) < 90;
  // Index 0 has no bright point, just like a black screen; the warm left half is what tells
  // picture 0 from no picture.
  f.picture = warm ? index : -1;
  return f;
}

void LoadSoundModules() {
  sceSifInitRpc(0);
  // Repeats until the load returns a non-negative value, so the driver is not asked for before the
  // library is in.
  while (sceSifLoadModule("cdrom0:\\ZEPT\\MODULES\\LIBSD.IRX;1", 0, nullptr) < 0) {
  }
  while (sceSifLoadModule("cdrom0:\\ZEPT\\MODULES\\SDRDRV.IRX;1", 0, nullptr) < 0) {
  }
  sceSdRemoteInit();
  sceSdRemote(1, kSdrInit, 0);
}

// A disc directory with the sound modules and, when given, the movie; removed with the object.
struct TempDisc {
  fs::path root;
  std::string error;
  explicit TempDisc(const std::vector<uint8_t>* movie) {
    // The process id keeps test processes running side by side apart. Within one process the path
    // is the same each time, so one object must be gone before the next is made.
    root = fs::temp_directory_path() / ("racer_movie_" + std::to_string(::getpid()));
    fs::create_directories(root / "ZEPT" / "MODULES");
    for (const char* m : {"LIBSD.IRX", "SDRDRV.IRX"}) std::ofstream(root / "ZEPT" / "MODULES" / m) << "irx";
    if (movie) {
      fs::create_directories(root / "ZEPT" / "DATA" / "ZPEDM");
      std::ofstream out(root / "ZEPT" / "DATA" / "ZPEDM" / "ZPEDM.PSS", std::ios::binary);
      out.write(reinterpret_cast<const char*>(movie->data()), std::streamsize(movie->size()));
    }
    sound::RegisterModules();
    // A failed mount doesn't throw: a non-empty error is the only sign of it, hence the fallback
    // text. Both runners check it before starting the machine.
    if (!disc::Mount(root.string(), &error) && error.empty()) error = "mount failed";
  }
  ~TempDisc() {
    disc::Unmount();
    fs::remove_all(root);
  }
};

}  // namespace

// Fields without a picture are skipped and don't break a repeat: 0, 0, -1, 0, 1 gives 0, 1. A
// picture that comes back after another one is listed again.
std::vector<int> PicturesShown(const std::vector<Field>& fields) {
  std::vector<int> out;
  for (const Field& f : fields)
    if (f.picture >= 0 && (out.empty() || out.back() != f.picture)) out.push_back(f.picture);
  return out;
}

platform::RunResult RunWithSound(std::function<void()> body) {
  TempDisc disc(nullptr);
  platform::RunResult result;
  if (!disc.error.empty()) {
    result.message = disc.error;
    return result;
  }
  platform::AssembleConsole();
  Body() = [&] {
    LoadSoundModules();
    body();
  };
  platform::RunConfig config;
  config.echo = false;
  result = platform::Run(config, Entry, "racer", {});
  Body() = nullptr;
  return result;
}

MovieRun PlayMovie(const std::vector<uint8_t>& movie, int failing_reads) {
  TempDisc disc(&movie);
  MovieRun run;
  if (!disc.error.empty()) {
    run.result.message = disc.error;
    return run;
  }
  platform::AssembleConsole();
  // These globals outlive a run, so they are set back here for a second movie in the same process
  // to start from the same state.
  RhmState = RhmState_Initial();
  RhmScreen = kRhmScreenInitial;
  RhmDrawQueue.count = 0;
  dav::GsResetService();
  bool recording = false;
  // The hook is in place before the machine starts but takes samples only while the flag is set,
  // which leaves module loading and setup out of the fields. It refers to locals and must be
  // removed before returning.
  const int hook = platform::AddFrameHook([&](int64_t) {
    if (!recording) return;
    gs::Image image;
    gs::ReadDisplay(image);
    run.fields.push_back(Sample(image, gs::Get().Field()));
  });
  Body() = [&] {
    LoadSoundModules();
    RhmLib_Init();
    RhmSys_Init();
    QdxCore_Init();
    RhmScreen_Setup(640, 448, 1, 0x31, 0x10);
    // The tables are global; copies are kept so that later tests find them as they were.
    const myCF_ManagerLinkTable manager_links = myCF_ManagerLinks;
    const ModeCtrlLinkTable mode_links = ModeCtrlLinks;
    const SoundLinkTable sound_links = SoundLinks;
    myCF_ManagerLinks = QuietManagerLinks();
    SoundLinks.bgm_volume = MusicOption;
    myCF_Manager.current = kSceneMovie;
    run.scene_before = myCF_Manager.current;
    spu::Sync();
    spu::SetOutputSink([&](const int16_t* s, size_t frames) {
      for (size_t i = 0; i < frames; ++i) {
        // The sink gets interleaved stereo: frame i has its left sample at 2i and its right one at
        // 2i + 1.
        run.left.push_back(s[2 * i]);
        run.right.push_back(s[2 * i + 1]);
      }
    });
    ModeCtrlLinks = ModeCtrlLinkTable{};
    ModeCtrlLinks.movie_update = Movie_TaskUpdate;
    ModeCtrl_Reset();
    ModeCtrl_Request(kModeMovie);
    // Armed only after the sound modules are loaded, so the failures fall on the movie's reads.
    // Any non-zero count gets here, including -1.
    if (failing_reads) disc::FailReads(failing_reads);
    recording = true;
    ModeCtrl_Run();
    recording = false;
    disc::ClearFaults();
    spu::Sync();
    spu::SetOutputSink({});
    run.missed = Movie_Display.missed;
    run.scene_after = myCF_Manager.current;
    run.flow_code = SceneFlow_Code;
    // The movie leaves a mode change behind; this second run lets it take effect before the mode
    // is read. Recording is already off, so it adds no fields.
    ModeCtrl_Run();
    run.mode_after = ModeCtrl_Current();
    ModeCtrlLinks = mode_links;
    myCF_ManagerLinks = manager_links;
    SoundLinks = sound_links;
  };
  platform::RunConfig config;
  config.echo = false;
  run.result = platform::Run(config, Entry, "racer", {});
  Body() = nullptr;
  platform::RemoveHook(hook);
  return run;
}

}  // namespace movietest

#include "host/bench/workloads.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <utility>

#include "host/bench/frame_workload.h"
#include "host/bench/program_runs.h"
#include "host/bench/whole_path.h"
#include "host/racer/racer_wiring.h"
#include "host/tav_scene.h"
#include "platform/core/hardware.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/dav/gs_service.h"
#include "platform/dma/dmac.h"
#include "platform/dma/gif.h"
#include "platform/dma/library.h"
#include "platform/gs/display.h"
#include "platform/gs/graph.h"
#include "platform/gs/gs.h"
#include "platform/system/console.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_sys.h"
#include "racer/qdx/qdx_core.h"
#include "racer/qdx/tests/fake_disc.h"
#include "tools/tim2/tim2_writer.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// 64-bit FNV-1a over bytes.
uint64_t Fnv(const uint8_t* p, size_t n, uint64_t h = 0xcbf29ce484222325ull) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

// ---- The game frame through the GS register interface ---------------------------------

// As the GIF hands PACKED data over: each register's write routine asked for once, then one
// plain call a write (the routines have WriteRegister's effect); HWREG data as image words.
void Feed(gs::Gs& g, const std::vector<RegWrite>& writes) {
  gs::Receiver::RegisterRoutine routines[256];
  for (int reg = 0; reg < 256; ++reg) routines[reg] = g.RoutineFor(uint8_t(reg));
  for (const RegWrite& w : writes) {
    if (w.reg == gs::kHWREG) g.WriteImage(&w.value, 1);
    else routines[w.reg](g, w.reg, w.value);
  }
}

Result GameFrame(int frames) {
  static const FrameWorkload wl = MakeGameFrame();
  gs::Gs& g = gs::Get();
  g.PowerOn();
  Feed(g, wl.setup);
  Clock::time_point t0 = Clock::now();
  for (int i = 0; i < frames; ++i) Feed(g, wl.frame);
  Result r;
  r.frames = frames;
  const gs::LocalMemory& mem = std::as_const(g).memory();  // joins any drawing still running
  r.ms_per_frame = Ms(Clock::now() - t0) / frames;
  r.hash = Fnv(mem.bytes(), gs::LocalMemory::kBytes);
  return r;
}

// ---- The render library's test scene ----------------------------------------------------

int PathSync(int mode, int timeout) { return sceGsSyncPath(mode, uint16_t(timeout)); }

// Runs the render library's frames on a reset machine: `set_up` once, `draw` for every frame
// (timed), with the hash of the picture shown at the end.
Result LibraryFrames(int frames, void (*set_up)(), void (*draw)()) {
  ee::ResetMemory();
  platform::ResetEvents();
  dma::ResetHardware();
  gs::Get().PowerOn();
  gif::Unit().SetReceiver(&gs::Get());
  gif::SetReceiverIdleHook(nullptr);
  gs::SetPathSync(PathSync);
  set_up();
  Clock::time_point t0 = Clock::now();
  for (int i = 0; i < frames; ++i) draw();
  gs::Image im;
  gs::ReadDisplay(im);
  Result r;
  r.frames = frames;
  r.ms_per_frame = Ms(Clock::now() - t0) / frames;
  r.hash = gs::HashImage(im);
  gif::Unit().SetReceiver(nullptr);
  return r;
}

Result TavScene(int frames) { return LibraryFrames(frames, tavscene::SetUp, tavscene::DrawFrame); }

// ---- The game frame through the whole path ------------------------------------------------

Result WholePath(int frames) { return LibraryFrames(frames, SetUpWholePath, DrawWholePath); }

// ---- The racer's boot logo ----------------------------------------------------------------

// The logo picture: 512 x 256 of one colour with a red 2 x 2 corner.
std::vector<uint8_t> LogoPicture() {
  tools::tim2::Picture p;
  p.imageType = 3;
  p.width = 512;
  p.height = 256;
  std::vector<uint8_t> level(tools::tim2::LevelBytes(3, 512, 256, 0));
  for (size_t i = 0; i < level.size(); i += 4) {
    const size_t texel = i / 4, x = texel % 512, y = texel / 512;
    const bool corner = x < 2 && y < 2;
    level[i] = corner ? 0x40 : uint8_t(0x10 + (x & 0x3f));
    level[i + 1] = corner ? 0x00 : uint8_t(0x40 + (y & 0x3f));
    level[i + 2] = 0x00;
    level[i + 3] = 0x80;
  }
  p.levels.push_back(level);
  return tools::tim2::WritePicture(p);
}

std::function<void()> g_body;
void Entry(int, char**) { g_body(); }

Result RacerLogo(int /*frames*/) {
  // Every shown frame folds its picture into the hash; the hashing time is not counted.
  uint64_t hash = 0xcbf29ce484222325ull;
  Clock::duration hashing{};
  int shown = 0;
  int hook = platform::AddFrameHook([&](int64_t) {
    (void)std::as_const(gs::Get()).memory();  // the frame's drawing still queued is counted, not the hashing
    Clock::time_point h0 = Clock::now();
    gs::Image im;
    gs::ReadDisplay(im);
    uint64_t h = gs::HashImage(im);
    hash = Fnv(reinterpret_cast<const uint8_t*>(&h), sizeof h, hash);
    ++shown;
    hashing += Clock::now() - h0;
  });
  qdxtest::FakeDisc& disc = qdxtest::InstallFakeDisc();
  disc.files["cdrom0:\\ZEPT\\DATA\\LUMORA.TM2;1"] = LogoPicture();
  platform::AssembleConsole();
  RhmState = RhmState_Initial();
  RhmScreen = kRhmScreenInitial;
  RhmDrawQueue.count = 0;
  dav::GsResetService();
  platform::RunConfig config;
  config.echo = false;
  g_body = [] {
    WireRacer();
    RhmLib_Init();
    RhmSys_Init();
    QdxCore_Init();
    myCF_Logo_Show();
  };
  Clock::time_point t0 = Clock::now();
  platform::RunResult run = platform::Run(config, Entry, "racer", {});
  Clock::duration spent = Clock::now() - t0 - hashing;
  g_body = nullptr;
  platform::RemoveHook(hook);
  qdxtest::RemoveFakeDisc();
  Result r;
  r.frames = shown;
  r.ms_per_frame = shown > 0 ? Ms(spent) / shown : 0;
  r.hash = run.end == platform::RunEnd::kReturned ? hash : 0;
  return r;
}

}  // namespace

const std::vector<Workload>& Workloads() {
  static const std::vector<Workload> all = {
      {"game-frame", "640x448 frame: clear, 3000 textured triangles, 300 sprites (GS registers)",
       0x9f460e6f263c1267ull, GameFrame, 20},
      {"whole-path", "the game frame through the render library, VU1, VIF, DMA, GIF into the GS",
       0x70c3af24aaa33edcull, WholePath, 20},
      {"tav-scene", "the render library's test scene (library, VU1, VIF, DMA, GIF, GS)",
       0xd7807f0ec5f9a0f8ull, TavScene, 20},
      {"racer-logo", "the racer's boot logo, every frame of its run",
       0xaf90d3461e9c98bfull, RacerLogo, 0},
      {"shooter-stage", "the shooter's stage 1 from the sample disc: 300 frames of wave play",
       0xc07d2d4a7185f09cull, ShooterStage, 300},
      {"race", "the racer's attract race under its title from the sample disc: 300 frames",
       0xdafa2a9e26f876ccull, Race, 300},
  };
  return all;
}

}  // namespace bench

// The kind viewer: on the machine, the render library started as the shooter starts it, the
// kind's pack (from the sample-disc writer) mounted and loaded, one group of the kind spawned
// on an empty stage in front of the gallery camera, and a number of frames thought, moved
// (when asked) and drawn; each frame is read back from the frame buffer. With the environment
// variable KIND_VIEWER_DIR set, the frames are also written there as ENEnnn_ff.png for a look
// by eye.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/memory.h"
#include "platform/dma/library.h"
#include "platform/gs/graph.h"
#include "platform/gs/display.h"
#include "platform/gs/gs.h"
#include "platform/gs/regs.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/core/tests/links/test_links.h"
#include "shooter/core/startup/startup.h"
#include "shooter/core/tests/fixture/machine_fixture.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/world/motion.h"
#include "shooter/kinds/kind_routines.h"
#include "shooter/tav/nldma.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"
#include "tools/mkdisc/kind_packs.h"

namespace kindtest {

constexpr uint32_t kViewClear = 0x80201008;  // a dark blue ground
constexpr int kViewWidth = 640, kViewHeight = 224;

struct ViewRun {
  platform::RunResult run;
  std::vector<gs::Image> frames;
};

// Frame buffer 0 as an image (the library draws the first frames there).
inline gs::Image ReadDrawBuffer(uint32_t fbp = 0) {
  gs::Image im;
  im.width = kViewWidth;
  im.height = kViewHeight;
  im.rgba.resize(size_t(kViewWidth) * kViewHeight * 4);
  const gs::LocalMemory& mem = gs::Get().memory();
  for (int y = 0; y < kViewHeight; ++y)
    for (int x = 0; x < kViewWidth; ++x) {
      const uint32_t p = mem.ReadPixel(gs::kPSMCT32, fbp, 10, uint32_t(x), uint32_t(y));
      uint8_t* o = &im.rgba[(size_t(y) * kViewWidth + size_t(x)) * 4];
      o[0] = uint8_t(p);
      o[1] = uint8_t(p >> 8);
      o[2] = uint8_t(p >> 16);
      o[3] = 0xff;
    }
  return im;
}

// On the machine: the render library started as the shooter starts it, the gallery camera in
// front of the play plane, 60 Hz speeds, the ship far from the enemies, an empty group list, no
// motions, kind textures from 0x300000 and the core's links with silent shots.
inline void StartViewer(int playMode) {
  gs::ResetGraph(0, 1, gs::kVideoNtsc, 1);
  dma::ResetChannels();
  sceGsResetPath();
  void* ring = ee::Static(0x10000, 0x10000);
  nlSysInit(8, 0, 2, 48, 1, ee::AddrOf(ring), 0x10000, 0x70002000, 8192, 1);
  static TavPutEntry put[2048];
  nlObjPutInit(put, 2048);
  SetDefaultView();
  SceneState = 5;  // the gallery camera, in front of the play plane
  StageIndex = 0;
  InitStageCamera();
  UpdateCamera();
  SceneState = 3;
  FrameRate = 60;
  FrequencySetting = 1;
  SetEnemySpeeds();
  PlayMode = playMode;
  Ship = ShipRecord{};
  Ship.x = -3000;  // far from the enemy
  Ship.y = 216;
  MotionTableCount = 0;
  KindTexPointer = 0x300000;
  InstallCoreLinks();
  ShotLinks.playSe = [](int, int) {};
  EnemyGroupHead = EnemyGroupTail = nullptr;
  EnemyGroupCount = 0;
}

// One frame of the draw pass on the cleared ground, read back.
// One drawing layer of the groups on the cleared ground (clear, begin, puts, flush, end).
inline void DrawViewLayer() {
  nlDmaStartMFifo();
  nlSceneClear(kViewClear, kViewClear, kViewClear);
  nlSceneBegin(nlEnvGetDefault(), 0);
  nlObjPutReset();
  DrawEnemyGroups();
  nlObjPutFlush();
  nlSceneEnd();
  nlSceneClearZ();
  nlDmaStopMFifo(nullptr, nullptr);
}

inline gs::Image DrawViewerFrame() {
  DrawViewLayer();
  return ReadDrawBuffer();
}

// The viewer in NORMAL play with the small kinds' routines installed and no sounds.
inline void StartViewMachine() {
  StartViewer(0);
  InstallSmallKindRoutines();
  SmallKindLinks.playSe = [](int, int) {};
}

// Views `kind` for `frames` frames; `place` may set the group up after the spawn, `move` runs
// the move pass too (hits and fire included).
inline ViewRun ViewKind(int kind, int frames, const std::function<void(EnemyGroup*)>& place = {},
                        bool move = false) {
  char name[40];
  std::snprintf(name, sizeof name, "TELVO/%s/ENE%03d.BIN", kind <= 20 ? "ZAKO01" : "ZAKO02", kind);
  coretest::MountDisc("kind" + std::to_string(kind), {{name, mkdisc::KindPackFile(kind)}});
  ViewRun out;
  out.run = coretest::RunOnMachine([&] {
    StartViewer(0);
    InstallSmallKindRoutines();
    SmallKindLinks.playSe = [](int, int) {};
    const SmallKindRoutines* routines = FindSmallKind(kind);
    routines->load();
    CurrentSpawnParams = SpawnParams{0, 1, 0, 216.0f};
    CreateEnemyGroup(kind);
    EnemyGroup* g = EnemyGroupTail;
    if (place) place(g);
    for (int f = 0; f < frames && EnemyGroupCount > 0; ++f) {
      if (move) MoveEnemyGroups();
      if (EnemyGroupCount == 0) break;
      ThinkEnemyGroups();
      out.frames.push_back(DrawViewerFrame());
    }
    FreeAllEnemyGroups();
    routines->unload();
  });
  if (const char* dir = std::getenv("KIND_VIEWER_DIR")) {
    for (size_t f = 0; f < out.frames.size(); ++f) {
      char file[64];
      std::snprintf(file, sizeof file, "/ENE%03d_%02zu.png", kind, f);
      gs::WritePng(dir + std::string(file), out.frames[f]);
    }
  }
  return out;
}

// Whether a model object has been prepared against its textures.
inline bool Prepared(const void* object) {
  uint32_t flags;
  std::memcpy(&flags, static_cast<const uint8_t*>(object) + kTavObjFlags, 4);
  return (flags & kTavObjFlagPrepared) != 0;
}

// Blocks of the tracked heap in use.
inline int LiveBlocks() {
  int n = 0;
  for (void* p : HeapSlotTable) n += p != nullptr;
  return n;
}

// The pixels of an image that are not the clear colour, and their mean colour.
struct Coverage {
  int pixels = 0;
  int r = 0, g = 0, b = 0;
  int minX = kViewWidth, maxX = -1;
};
inline Coverage Cover(const gs::Image& im) {
  Coverage c;
  long sr = 0, sg = 0, sb = 0;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const uint8_t* p = &im.rgba[(size_t(y) * size_t(im.width) + size_t(x)) * 4];
      const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | 0x80000000u;
      if (v == kViewClear) continue;
      ++c.pixels;
      sr += p[0];
      sg += p[1];
      sb += p[2];
      if (x < c.minX) c.minX = x;
      if (x > c.maxX) c.maxX = x;
    }
  if (c.pixels > 0) {
    c.r = int(sr / c.pixels);
    c.g = int(sg / c.pixels);
    c.b = int(sb / c.pixels);
  }
  return c;
}

}  // namespace kindtest

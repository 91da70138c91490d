/*
 * Brings the console from program entry to the first frame and hands it back at the end.
 * UsrInitSystem sets up the I/O processor, the disc and its modules, then graphics, pads and
 * sound, and lastly the assets that stay loaded, since each stage uses the ones before it. The
 * slots of StartupLinks must be filled before it runs, because they are called without a test for
 * null. The texture pointer is shared with the loaders: each resident asset is placed from it, and
 * its final value becomes the base for what is loaded later.
 */
#include "shooter/core/startup/startup.h"

#include <cstddef>
#include <string>

#include "platform/card/dbc.h"
#include "platform/core/console.h"
#include "platform/core/hardware.h"
#include "platform/core/kernel.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/disc/cdvd.h"
#include "platform/dma/library.h"
#include "platform/gs/graph.h"
#include "platform/pad/pad.h"
#include "platform/sif/modules.h"
#include "platform/sif/rpc.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/base/cdfile.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/startup/ending_models.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/startup/frameloop.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/launcher.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/world/motion.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/sound/se.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/data/boot_files.h"
#include "shooter/tav/nldma.h"
#include "shooter/tav/nllight.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"
#include "shooter/tav/nltext.h"
#include "shooter/tav/nlview.h"

StartupLinkTable StartupLinks;
uint8_t QuitFlag = 0;
uint16_t MediaValue = 1;


namespace {

constexpr uint32_t kRingSize = 0x10000;
constexpr uint32_t kScratchBuffer = 0x70002000;
constexpr uint32_t kScratchSize = 8192;
constexpr uint32_t kPutEntries = 4096;
constexpr uint64_t kPmodeCircuit2 = 0x2;
constexpr uint32_t kMainMemory = 32u << 20;
constexpr uint32_t kProbeReserve = 0x103010;
constexpr int kExitStatus = 5;
constexpr uint32_t kBlack = 0x80000000;

// The put buffer lives with the program (its entries hold host pointers of the library).
TavPutEntry g_putBuffer[kPutEntries];

// Every run starts as a loaded program does.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  QuitFlag = 0;
  MediaValue = 1;
});

// The six launcher numbers; only the sixth is used.
void ReadLauncherNumbers(int argc, char** argv) {
  // The sixth default is 1, so a start with fewer than six arguments selects DVD mode.
  uint16_t n[6] = {0, 0, 0, 0, 0, 1};
  if (argc >= 6) ReadLauncherArgs(argc, argv, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]);
  MediaValue = n[5];
}

// The I/O processor restarts with the replacement image.
void ResetIop() {
  // A return of 0 means the reboot request failed; it is repeated without limit, as nothing later
  // can work without the I/O processor.
  while (sceSifRebootIop(kIopImagePath) == 0) {
    platform::Printf("miss");
    platform::Spin();
  }
  while (sceSifSyncIop() == 0) platform::Spin();
}

// The I/O modules in their order, each again until it loads.
void LoadBootModules() {
  for (const char* name : IopModuleNames) {
    const std::string file = std::string(name) + ";1";
    const std::string path = "cdrom0:\\MODULES\\" + file;
    // A negative result is a failed load. The loop stays on the same module, so a later one never
    // loads ahead of one it may need.
    while (sceSifLoadModule(path.c_str(), 0, nullptr) < 0) {
      platform::Printf("ERROR: loading %s failed\n", file.c_str());
      platform::Spin();
    }
  }
}

// The blank start: both buffers cleared to black while the display's second read circuit is off, the
// vertical-blank handlers installed, two frames shown, then the circuit on again.
void BlankStart() {
  TavDrawEnv* env = nlEnvGetDefault();
  for (int i = 0; i < 2; ++i) {
    // Zeroes the low 24 bits, which are red, green and blue, and leaves alpha and Q alone:
    // 0x80123456 becomes 0x80000000.
    env->db.clear[i].rgbaq.value &= ~uint64_t(0xffffff);
    env->db.disp[i].pmode &= ~kPmodeCircuit2;
  }
  ee::AddIntcHandler(ee::kIntcVBlankStart, OnVBlankStart, nullptr);
  ee::AddIntcHandler(ee::kIntcVBlankEnd, OnVBlankEnd, nullptr);
  // Interrupts are enabled only after both handlers are registered, since the frames below wait on
  // the vertical blank.
  ee::EnableIntc(ee::kIntcVBlankStart);
  ee::EnableIntc(ee::kIntcVBlankEnd);
  // Two frames, one for each buffer, so that neither still holds old memory contents when the
  // circuit is switched on again.
  for (int frame = 0; frame < 2; ++frame) {
    sceGsSyncPath(0, 0);
    nlSysCountFrame();
    nlSysWaitVSync();
    nlSysFlip();
    WaitGifIdle();
  }
  for (int i = 0; i < 2; ++i) env->db.disp[i].pmode |= kPmodeCircuit2;
}

// The render library over its MFIFO ring in the static data.
void StartRenderLibrary() {
  // An MFIFO wraps its addresses with a mask, so the ring's size must be a power of two and its
  // base a multiple of that size; both are 0x10000 here.
  void* ring = ee::Static(kRingSize, kRingSize);
  nlSysInit(8, 0, 2, 48, 1, ee::AddrOf(ring), kRingSize, kScratchBuffer, kScratchSize, 1);
}

}  // namespace

int OnVBlankStart(int, void*) {
  nlSysVBlankStart();
  return 1;
}

int OnVBlankEnd(int, void*) {
  nlSysVBlankEnd();
  return 1;
}

int PrintHeapStats() {
  const ee::MallInfo info = ee::Mallinfo();
  platform::Printf("arean: %0d\n", info.arena);
  platform::Printf("ordblks: %0d\n", info.ordblks);
  platform::Printf("hblks: %0d\n", info.hblks);
  platform::Printf("hblkhd: %0d\n", info.hblkhd);
  platform::Printf("uordblks: %0d\n", info.uordblks);
  platform::Printf("fordblks: %0d\n", info.fordblks);
  platform::Printf("keepcost: %0d\n", info.keepcost);
  // The size is worked out from the memory layout, not measured: with the static data ending at
  // 0x500000 it is 0x2000000 - 0x603010 - 0x10 = 0x19fcfe0 bytes.
  const int size = int(kMainMemory - (ee::StaticEnd() + kProbeReserve) - 16);
  ee::Free(ee::Malloc(size_t(size)));
  return size;
}

void SetDefaultView() {
  nlLightInit();
  nlLightSetMode(0);
  const float ambient[4] = {0.0f, 0.3f, 0.3f, 0.3f};
  nlLightSetAmbient(ambient);
  nlLightSetType(0, 2);
  nlLightEnable(0, 1);
  const float colour[4] = {0.0f, 0.8f, 0.8f, 0.8f};
  nlLightSetColor(0, colour);
  nlLightSetDir(0, 0.0f, 0.0f, -1.0f);
  nlMatInitStacks(nullptr, 128);
  // Stack 3 is chosen and set to identity before the projection calls; the last line selects stack
  // 1 again, which later drawing relies on.
  nlMatSelectStack(3);
  nlMatIdentity();
  nlViewSetZRange(0.3f, 9000.0f);
  nlViewSetPerspective(0xaab, 4.0f / 3.0f, 0.3f, 8000.0f);
  nlMatSelectStack(1);
}

void ShowNowLoading() {
  // Drawn twice so that both display buffers hold the text; the loading that follows draws no
  // frames of its own here.
  for (int frame = 0; frame < 2; ++frame) {
    nlDmaStartMFifo();
    nlSceneClear(kBlack, kBlack, kBlack);
    nlSceneBegin(nlEnvGetDefault(), 0);
    nlObjPutReset();
    TextStyle style{};
    style.x = 208.0f;
    style.y = 208.0f;
    style.colourRow = 5;
    style.inset = 0.0f;
    style.alpha = 1.0f;
    style.scaleX = style.scaleY = 1.0f;
    DrawText("NOW LOADING...", &style);
    nlObjPutFlush();
    nlSceneEnd();
    nlSceneClearZ();
    nlDmaStopMFifo(nullptr, nullptr);
    EndFrame();
  }
}

void LoadResidentAssets() {
  GsTexBase = 0x1f0000;
  // The font comes first because the loading screen draws its text with it.
  LoadFontImages();
  ShowNowLoading();
  LoadSeBank();
  LoadTestImage();
  LoadFadeImage();
  MotionTableCount = 0;
  // From here on the loaders place textures at GsTexPointer and move it up, so their order decides
  // the layout.
  GsTexPointer = GsTexBase;
  LoadShip();
  LoadCoins();
  StartupLinks.loadBalloon();
  LoadStageNameImages();
  LoadEndingModels();
  // Raising the base keeps later textures from overwriting the resident ones.
  GsTexBase = GsTexPointer;
}

void UsrInitSystem(int argc, char** argv) {
  ReadLauncherNumbers(argc, argv);
  PrintHeapStats();
  QuitFlag = 0;

  sceSifInitRpc(0);
  sceSifInitIopHeap();
  sceCdInit(kCdInit);
  ResetIop();
  // The restart of the I/O processor wiped the state set up above, so RPC, its heap and the disc
  // are initialised a second time.
  sceSifInitRpc(0);
  platform::Printf("UsrInitSystem: sceSifInitIopHeap call \n");
  const int heap = sceSifInitIopHeap();
  platform::Printf("UsrInitSystem: sceSifInitIopHeap() = %d\n", heap);
  if (sceCdInit(kCdInit) == 0) {
    platform::Printf("Failed sceCdInit()\n");
    // Every later load reads the disc, so the program stops here for good.
    for (;;) platform::Spin();
  }
  gs::ResetGraph(0, 1, gs::kVideoNtsc, 1);
  sceCdMmode(MediaValue == 0 ? kCdMediaCd : kCdMediaDvd);
  LoadBootModules();
  dma::ResetChannels();
  sceGsResetPath();

  StartupLinks.initSaveDefaults();
  StartupLinks.setupFrameRate();
  // BlankStart takes the library's default environment and waits on its frame calls, so the
  // library has to be running first.
  StartRenderLibrary();
  BlankStart();

  dbc::Init();
  InitPads();
  PadsReady = 1;
  nlObjPutInit(g_putBuffer, kPutEntries);
  nlScreenInit();
  nlSysFontInit();
  nlSysFontSetFlag();
  gs::SyncV(0);

  FileTableReset();
  BgmInit();
  ResetMusic();
  SoundKitDefaults();
  ResetLoaderThread();

  SetDefaultView();
  // Must precede the asset load: LoadEndingModels adds its model block to the kept list, and a
  // reset afterwards would forget it.
  ResetKeptBlocks();
  LoadResidentAssets();
  HubLastRound = -1;
}

void ShutDownToLauncher() {
  // Sound and pads close first, because both talk to the I/O processor over SIF, whose command
  // layer ends two lines below.
  SoundShutdown();
  scePadEnd();
  sceSifExitCmd();
  PrintHeapStats();
  ExitToLauncher(kExitStatus);
}

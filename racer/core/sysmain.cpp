/*
 * Carries the program from entry to its return to the launcher: Sys_Main runs the boot, the frame
 * loop and the exit in turn. The boot goes through Sys_Init and Sys_InitIop, and the order is
 * strict because later steps use services that earlier ones started. A failed I/O processor reset
 * or module load is repeated without limit, so these steps block instead of returning an error.
 * SysMainLinks must be filled before Sys_Boot, which calls through it without a check. The two
 * path helpers at the end stand apart from this flow.
 */
#include "racer/core/sysmain.h"

#include <cstdio>
#include <cstring>

#include "platform/core/console.h"
#include "platform/core/kernel.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/core/timer.h"
#include "platform/dav/plugins.h"
#include "platform/disc/cdvd.h"
#include "platform/dma/library.h"
#include "platform/gs/graph.h"
#include "platform/sif/file_io.h"
#include "platform/sif/modules.h"
#include "platform/sif/rpc.h"
#include "racer/core/input.h"
#include "racer/core/mcctrl.h"
#include "racer/core/modectrl.h"
#include "racer/core/padctrl.h"
#include "racer/core/pause.h"
#include "racer/core/settings.h"
#include "racer/core/sound.h"
#include "racer/data/boot_files.h"
#include "racer/qdx/qdx_core.h"
#include "racer/qdx/qdx_file.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_sys.h"
#include "shooter/core/launcher.h"

SysMainLinkTable SysMainLinks;
int32_t SysExitFlag = 0;

namespace {

constexpr int kPlayModeAttract = 5;
constexpr int32_t kSceneTitle = 0;
constexpr int kScreenPsm = 0;         // 32-bit colour
constexpr int kScreenZTest = 2;       // greater or equal
constexpr int kScreenZPsm = 0x31;     // 24-bit depth
constexpr int kCdMediaDvd2 = 2;

gs::DBuff* g_dbuff = nullptr;

// The buffer comes from static memory, so a reset just drops the pointer and the next ResetScreen
// takes a new one.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  SysExitFlag = 0;
  g_dbuff = nullptr;
});

// The six HiP plug-ins of the graphics framework, in their order.
const dav::HipPlugRow kHipPlugs[kSysHipPlugs] = {
    {{1, 1, dav::kHipPlugShape, 0, 1, 0, 0, 1}, dav::HipShapePlug, 0},
    {{1, 1, dav::kHipPlugHrchy, 0, 1, 0, 0, 1}, dav::HipHrchyPlug, 0},
    {{1, 1, dav::kHipPlugAnime, 0, 1, 0, 0, 1}, dav::HipAnimePlug, 0},
    {{1, 1, dav::kHipPlugTim2, 0, 1, 0, 0, 1}, dav::HipTim2Plug, 0},
    {{1, 1, dav::kHipPlugReflect, 0, 1, 0, 0, 1}, dav::HipReflectPlug, 0},
    {{1, 1, dav::kHipPlugSkin, 0, 1, 0, 0, 1}, dav::HipSkinPlug, 0},
};

// The allocator claims all free memory up front.
void PreExtendHeap() {
  // One block of nearly the whole heap makes the allocator grow in a single step; freeing it
  // leaves that memory for later requests.
  ee::Free(ee::Malloc(size_t(Sys_HeapSize() - 16)));
}

void PrintBuildReport() {
  platform::Printf("= Heap information =======\n");
  platform::Printf(" stack_size = %d\n", int(kSysStackReserve));
  platform::Printf(" heap_size  = %d\n", int(Sys_HeapSize()));
  platform::Printf("==========================\n");
  platform::Printf("\n==============================================================\n");
  platform::Printf("Compile status.\n");
  platform::Printf("__CD_BOOT__      = defined.\n");
  platform::Printf("__MASTER__       = defined.\n");
  platform::Printf("__CHECK_MEMORY__ = %d.\n", 0);
  platform::Printf("CD_PATH  = [%s].\n", kRacerDataDir);
  platform::Printf("HD_PATH  = [%s].\n", kRacerHostDir);
  platform::Printf("DATA_DIR = [%s].\n", kRacerDataDir);
  platform::Printf("==============================================================\n\n");
}

// The I/O processor restarts with the replacement image.
void ResetIop() {
  // Zero means the reset request failed, so it is made again. The second loop then waits for the
  // restart to finish, and no service of the I/O processor can be used before that.
  while (sceSifRebootIop(kRacerIopImagePath) == 0) {
    platform::NoteRetry("reset of the I/O processor", kRacerIopImagePath);
    platform::Spin();
  }
  while (sceSifSyncIop() == 0) platform::Spin();
}

// Interlaced NTSC, the default double buffer 640 x 224, both drawing environments sent.
void ResetScreen() {
  gs::ResetGraph(0, 1, gs::kVideoNtsc, 1);
  g_dbuff = static_cast<gs::DBuff*>(ee::Static(sizeof(gs::DBuff), 16));
  gs::SetDefDBuff(g_dbuff, kScreenPsm, 640, 224, kScreenZTest, kScreenZPsm, 1);
  // The environments were just written through the data cache. Writing it back puts them in main
  // memory, where the DMA transfer reads them.
  ee::FlushCache(0);
  gs::SyncV(0);
  for (int i = 0; i < 2; ++i) {
    gs::PutDrawEnv(&g_dbuff->draw[i]);
    // Waits until the first environment has gone through before the second is sent.
    sceGsSyncPath(0, 0);
  }
}

}  // namespace

uint32_t Sys_HeapSize() {
  // With static data ending at 0x400000 the result is 0x1afe000. The arithmetic is unsigned, so an
  // end above 0x1efe000 would wrap to a huge size.
  return kSysMainMemory - ee::StaticEnd() - kSysStackReserve - 4096;
}

void Sys_MemoryHook() {}

int Sys_LoadModule(const char* name, int arglen, const char* args) {
  char path[256];
  std::snprintf(path, sizeof path, "%s%s", kRacerModuleDir, name);
  QdxPath_Fix(path);
  for (;;) {
    // A negative id is a failure. A module that can never load keeps the program here, with each
    // attempt noted.
    const int id = sceSifLoadModule(path, arglen, args);
    if (id >= 0) return id;
    platform::NoteRetry("load of module", path);
    platform::Spin();
  }
}

void Sys_InitIop() {
  platform::Printf("PS2 iop initialize...\n");
  // RPC and the disc library are started here for the reset itself. The restart discards the I/O
  // processor's side of both, which is why they are started again below.
  sceSifInitRpc(0);
  sceCdInit(kCdInit);
  ResetIop();
  platform::Printf("PS2 FrameBuffer initialize...");
  ResetScreen();
  platform::Printf(" Ok\n");
  sceSifInitRpc(0);
  // Both resets drop client bindings made to the old I/O processor image, so the next load or file
  // call binds anew.
  sceSifLoadFileReset();
  sceFsReset();
  sceCdInit(kCdInit);
  sceCdMmode(kCdMediaDvd2);
  // The I/O processor heap calls must be initialized before the free-memory query that follows.
  sceSifInitIopHeap();
  platform::Printf("IOP Memory Size = %d Byte\n", int(sceSifQueryTotalFreeMemSize()));
  for (const char* name : RacerPlatformModuleNames) Sys_LoadModule(name, 0, nullptr);
  Sound_LoadModules();
  platform::Printf("IOP Memory Size = %d Byte\n", int(sceSifQueryTotalFreeMemSize()));
  platform::Printf(" Ok\n");
}

void Sys_Init() {
  platform::Printf("Hello.\n");
  platform::Printf("PS2 system initialize...\n");
  Sys_InitIop();
  platform::Printf("PS2 pad initialize...\n");
  PadCtrl_Init();
  platform::Printf(" Ok.\n");
  platform::Printf("PS2 DaV initialize...\n");
  dav::RegisterHipPlugs(kHipPlugs, kSysHipPlugs);
  RhmLib_Init();
  RhmSys_Init();
  // Size and depth format repeat those ResetScreen gave the double buffer, so a change to one
  // needs the same change in the other.
  RhmScreen_Setup(640, 224, 1, 0x31, 0);
  // Black, with alpha 0x80, which the graphics synthesizer treats as 1.0.
  const uint8_t clear[4] = {0, 0, 0, 0x80};
  RhmScreen_SetClearColor(clear);
  ee::SetT0Mode(kSysTimer0Mode);
  platform::Printf(" Ok.\n");
  platform::Printf("PS2 QDX-lib initialize...\n");
  QdxCore_Init();
  platform::Printf("Ok.\n");
  Debug_Init();
}

void Sys_Boot(int argc, char** argv) {
  uint16_t args[6] = {0, 0, 0, 0, 0, 0};
  ReadLauncherArgs(argc, argv, &args[0], &args[1], &args[2], &args[3], &args[4], &args[5]);
  SysExitFlag = 0;
  // Runs before Sys_Init, so the heap is at full size before the libraries start.
  PreExtendHeap();
  PrintBuildReport();
  Sys_MemoryHook();
  Sys_Init();
  Sys_MemoryHook();
  ModeCtrl_Reset();
  McCtrl_Init();
  McCtrl_InitScreen();
  Sound_Init();
  Settings_Init();
  Input_Init();
  SysMainLinks.init_front_end();
  // The wheel is kept disabled while the boot check runs and enabled once it is over.
  Input_DisableWheel();
  Input_CheckWheelAtBoot();
  Input_EnableWheel();
  SysMainLinks.boot_card_check();
  Pause_LoadTexture();
  Settings_SetPlayMode(kPlayModeAttract);
  // This is only a request; the modes first run in Sys_RunLoop, after the logo.
  SysMainLinks.change_scene(kSceneTitle);
  SysMainLinks.logo_show();
  Sys_MemoryHook();
}

// Input comes first so that the mode sees this frame's state, and sound last so that requests made
// by the mode are serviced in the same frame.
void Sys_Frame() {
  Input_Poll();
  ModeCtrl_Run();
  Sound_Update();
}

void Sys_RunLoop() {
  do {
    // At least one frame runs. Neither condition ends the loop alone: mode -1 with a clear flag
    // continues, and so does a set flag while mode 3 is current, which gives the modes time to
    // wind down.
    Sys_Frame();
  } while (SysExitFlag == 0 || ModeCtrl_Current() != -1);
}

void Sys_Exit() {
  Pause_FreeTexture();
  // The pads are ended while the SIF command layer is still up.
  PadCtrl_End();
  sceSifExitCmd();
  Sys_MemoryHook();
  ExitToLauncher(kSysExitStatus);
}

void Sys_Main(int argc, char** argv) {
  Sys_Boot(argc, argv);
  Sys_RunLoop();
  Sys_Exit();
}

const char* Path_FileName(char* out, const char* path) {
  // Only a backslash separates, so a forward slash stays in the name, and a path ending in a
  // backslash gives an empty name. The result points into path even when out is given; out must
  // have room for the name and its terminator.
  const char* slash = std::strrchr(path, '\\');
  const char* name = slash != nullptr ? slash + 1 : path;
  if (out != nullptr) std::strcpy(out, name);
  return name;
}

// The extension is passed without its dot: "SE00.BIN" with "bd" becomes "SE00.bd". The search
// covers the whole path, so a dotted directory before a name without an extension would be cut at
// the directory's dot. The buffer must hold the new extension, which may be longer than the old
// one. Passing dest as src skips the copy, since strcpy may not overlap.
char* Path_ReplaceExt(char* dest, const char* src, const char* ext) {
  if (src != nullptr && src != dest) std::strcpy(dest, src);
  char* dot = std::strrchr(dest, '.');
  if (dot == nullptr || dot == dest) return nullptr;
  std::strcpy(dot + 1, ext);
  return dest;
}

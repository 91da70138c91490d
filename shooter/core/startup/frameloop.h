// The shooter's frame loop: one handler a frame chosen by SceneState, between the pads and the
// music service, and the frame end that paces it.
//
// A frame: ReadPads; LatchPads (not while LoaderBusy is set, so the game keeps its last pad
// state while a loader body runs); nlDmaStartMFifo; RunScene; nlDmaStopMFifo; ServiceMusic and
// BgmUpdate; EndFrame; then the music volume step, StartQueuedMusic and FileService.
#pragma once

#include <cstdint>

#include "platform/core/links.h"

// ---- The scene handlers -----------------------------------------------------------------------
// One field per SceneState that runs a handler (4 and 8 or more run none).
#define SCENE_LINKS(X)                                                                 \
  X(loadFlow, void (*)())       /* 0: the memory-card check and load at boot */            \
  X(runLogoScreen, void (*)())  /* 1: the developer logo */                                \
  X(titleLoop, void (*)())      /* 2: the title screen and menu */                         \
  X(gameLoop, void (*)())       /* 3 and 6: stage play (6 in the CHALLENGE play mode) */   \
  X(runGallery, void (*)())     /* 5: the gallery */                                       \
  X(saveFlow, void (*)())       /* 7: the memory-card save */
PLATFORM_LINK_TABLE(SceneLinkTable, SCENE_LINKS);
extern SceneLinkTable SceneLinks;

// The scene states.
enum SceneNumber : int32_t {
  kSceneLoad = 0, kSceneLogo = 1, kSceneTitle = 2, kSceneGame = 3, kSceneNone = 4,
  kSceneGallery = 5, kSceneChallenge = 6, kSceneSave = 7,
};

// Calls the handler of the current SceneState; 4 and 8 or more (and negative values) run none.
void RunScene();
// The end of a frame: nlSysCountFrame; the loader thread woken when LoaderBusy is exactly 1;
// nlSysWaitVSync; nlSysFlip; then the wait until the GIF channel is idle. Also called by the
// screens that run frames of their own (ShowNowLoading).
void EndFrame();
// Waits until the GIF channel has finished its transfer.
void WaitGifIdle();
// One frame of the loop, as above.
void RunFrame();
// Frames until QuitFlag is set (tested before each frame).
void RunFrameLoop();
// The program's entry: UsrInitSystem, RunFrameLoop, ShutDownToLauncher.
[[noreturn]] void ShooterMain(int argc, char** argv);

/*
 * Runs the program as a loop of frames, each handing control to the one handler that SceneState
 * selects through SceneLinks. The state is read afresh each frame, so a handler changes scene by
 * writing it and the new handler runs from the next frame.
 */
#include "shooter/core/startup/frameloop.h"

#include "platform/dma/dmac.h"
#include "platform/dma/library.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/base/cdfile.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/startup/startup.h"
#include "shooter/tav/nldma.h"
#include "shooter/tav/nlsys.h"

SceneLinkTable SceneLinks;

namespace {

// The handler of each scene state 0-7; null for a state that runs nothing.
void (*SceneHandler(int32_t state))() {
  switch (state) {
    case kSceneLoad: return SceneLinks.loadFlow;
    case kSceneLogo: return SceneLinks.runLogoScreen;
    case kSceneTitle: return SceneLinks.titleLoop;
    case kSceneGame:
    case kSceneChallenge: return SceneLinks.gameLoop;
    case kSceneGallery: return SceneLinks.runGallery;
    case kSceneSave: return SceneLinks.saveFlow;
    default: return nullptr;
  }
}

}  // namespace

void RunScene() {
  if (void (*handler)() = SceneHandler(SceneState)) handler();
}

void EndFrame() {
  nlSysCountFrame();
  WakeLoaderThread();
  nlSysWaitVSync();
  // The flip follows the vertical-sync wait, so that buffers are not swapped in the middle of a
  // displayed picture.
  nlSysFlip();
  WaitGifIdle();
}

void WaitGifIdle() { dma::Sync(dma::GetChannel(dma::kGif), 0); }

void RunFrame() {
  ReadPads();
  if (LoaderBusy == 0) LatchPads();
  nlDmaStartMFifo();
  // Handlers run between the MFIFO start and stop, so what they draw goes out through the ring.
  RunScene();
  nlDmaStopMFifo(nullptr, nullptr);
  ServiceMusic();
  BgmUpdate();
  EndFrame();
  MusicVolumeStep();
  StartQueuedMusic();
  FileService();
}

// A QuitFlag set during a frame takes effect only after that frame has run to its end.
void RunFrameLoop() {
  while (QuitFlag == 0) RunFrame();
}

void ShooterMain(int argc, char** argv) {
  UsrInitSystem(argc, argv);
  RunFrameLoop();
  ShutDownToLauncher();
}

// The two memory-card scenes: LoadFlow (SceneState 0, at boot) reads the save record when the
// card holds a complete, valid save set and creates the set when it has none, then hands over to
// the developer logo (SceneState 1); SaveFlow (SceneState 7) writes the live record, or the whole
// set when needed, then goes on to the challenge play scene (6) in CHALLENGE play, else to the
// title (2). Both run one short step a frame, with the card screens' messages and questions.
#pragma once

#include <cstdint>

#include "platform/core/links.h"

// Scene handlers, called once a frame.
void LoadFlow();
void SaveFlow();

// The game core's loader thread and loading scene:
//   startLoaderThread  starts a loader thread that runs `body`; a negative result when no thread
//                      could be made, and the flow then runs the body at once
//   pickLoadingScene   picks the loading-scene variant (and resets the camera and clear colour)
//                      at the start of the load flow (PickLoadingScene)
#define CARD_FLOW_LINKS(X)                              \
  X(startLoaderThread, int (*)(void (*body)()))         \
  X(pickLoadingScene, void (*)())
PLATFORM_LINK_TABLE(CardFlowLinkTable, CARD_FLOW_LINKS);
extern CardFlowLinkTable CardFlowLinks;

// The flows' own states.
enum SaveFlowState : int32_t {
  kSaveStart = 0, kSaveWaitPictures, kSaveOpen, kSaveCardInfo, kSaveCheckDir, kSaveWriteRecord,
  kSaveAskFormat, kSaveFormat, kSaveFormatFailed, kSaveFormatRefused, kSaveCheckSpace, kSaveAskLowSpace,
  kSaveWriteSet, kSaveDeleteSet, kSaveAskNoCard, kSaveFailed, kSaveEnd,
};
enum LoadFlowState : int32_t {
  kLoadStart = 0, kLoadWaitPictures, kLoadOpen, kLoadCardInfo, kLoadCheckDir, kLoadReadRecord,
  kLoadAskFormat, kLoadFormat, kLoadFormatFailed, kLoadFormatRefused, kLoadCheckSpace, kLoadAskLowSpace,
  kLoadWriteSet, kLoadDeleteSet, kLoadAskNoCard, kLoadFailed, kLoadSaveFailed, kLoadCorrupt, kLoadEnd,
};

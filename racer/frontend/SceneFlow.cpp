/*
 * Holds one pending flow code in a global and carries it out later, as a scene change or a
 * top-level mode request. There is a single slot, so a second SceneFlow_SetNext before the
 * dispatch replaces the first code.
 */
#include "racer/frontend/SceneFlow.h"

#include "racer/core/modectrl.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Manager.h"

int32_t SceneFlow_Code = kFlowNone;

void SceneFlow_SetNext(int8_t code) { SceneFlow_Code = code; }

void SceneFlow_Reset() { SceneFlow_Code = kFlowNone; }

void SceneFlow_Dispatch() {
  switch (SceneFlow_Code) {
    case kFlowAttract:
    case kFlowAttractToo:
      // Stored before the mode request, so the play mode is already in place whenever the race
      // mode starts.
      Settings_SetPlayMode(kPlayAttract);
      ModeCtrl_Request(kModeRace);
      break;
    case kFlowCourseSelect:
      myCF_Manager_ChangeScene(kSceneCourseSelect);
      break;
    case kFlowModeSelect:
      myCF_Manager_ChangeScene(kSceneModeSelect);
      break;
    case kFlowCarSelect:
      myCF_Manager_ChangeScene(kSceneCarSelect);
      break;
    case kFlowNothing:
      break;
    case kFlowMovie:
      ModeCtrl_Request(kModeMovie);
      break;
    case kFlowNameEntry:
      myCF_Manager_ChangeScene(kSceneNameEntry);
      break;
    case kFlowRecords:
      myCF_Manager_ChangeScene(kSceneRecords);
      break;
    case kFlowProgress:
      myCF_Manager_ChangeScene(kSceneProgress);
      break;
    default:
      return;
  }
  SceneFlow_Code = kFlowNone;
}

void SceneFlow_AfterMovie() {
  // Overwrites whatever code was still pending.
  SceneFlow_Code = kFlowModeSelect;
  SceneFlow_Dispatch();
}

#include "racer/frontend/myMemcard.h"

#include "platform/card/mc.h"
#include "platform/core/machine.h"
#include "racer/core/input.h"
#include "racer/core/savedata.h"
#include "racer/frontend/mCF_PackLoad.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myMemcard_Window.h"

myMemcard_Sequencer myMemcard = {};
myMemcardLinkTable myMemcardLinks;

namespace {

[[maybe_unused]] const int g_reset_hook =
    platform::AddResetHook([] { myMemcard = myMemcard_Sequencer{}; });

constexpr int32_t kSeDecide = 0;
constexpr int32_t kSeMove = 2;
constexpr int32_t kCheckEvery = 5;
// Steering below this picks the left answer on the wheel.
constexpr int16_t kWheelLeft = -48;
constexpr int kAnswerNone = -1;

myMemcard_Sequencer& S = myMemcard;

void RefreshStatus() { McCtrl_GetStatus(S.port, &S.status); }

// A get-info waited for, with the status copy refreshed. A timed get-info of the card watch may
// still be in flight from this frame; it is collected first, so that the library does not refuse
// this one (which would leave the copy stale).
void GetInfoWaited() {
  McCtrl_Sync(0);
  McCtrl_GetInfo(S.port, 0);
  RefreshStatus();
}

bool TransferOk() {
  return McCtrl_GetXferState() == kMcXferDone && McCtrl_GetXferError() == 0;
}

// The checks of a card found in the slot: type, then card state, then (when asked) the format.
// The error code found, or 0.
int32_t CardFault(bool formatted_too) {
  if (S.status.type != mc::kCardTypeConsole) return kMcErrNoCard;
  if (S.status.cardState != kMcCardSame) return kMcErrExchanged;
  if (formatted_too && !S.status.formatted) return kMcErrUnformatted;
  return kMcErrNone;
}

// The card watch of the watched states; `full` also asks for a formatted card.
void Watch(bool full) {
  if (McCtrl_TickTimer()) {
    McCtrl_GetInfo(S.port, 1);
    return;
  }
  const int32_t found = CardFault(full);
  if (found == kMcErrNone) return;
  if (S.access) {
    myMemcard_SetError(kMcErrAccess);
    return;
  }
  if (found == S.error && (S.state == kMcStError || S.next_state == kMcStError)) return;
  myMemcard_SetError(found);
}

// A two-way question: 1 the left answer taken, 0 the right one, -1 none this frame; then the
// cursor follows the pad's left and right (or the wheel).
int Question() {
  InputState in{};
  myCF_Pad_Read(&in);
  int answer = kAnswerNone;
  if (in.pressed & kVbDecide) {
    myMemcardLinks.play_se(kSeDecide);
    answer = S.cursor;
  }
  const uint8_t before = S.cursor;
  if (in.source != kInputSourceWheel) {
    if (in.held & kVbLeft) S.cursor = 1;
    else if (in.held & kVbRight) S.cursor = 0;
  } else {
    S.cursor = in.steering < kWheelLeft ? 1 : 0;
  }
  if (S.cursor != before) myMemcardLinks.play_se(kSeMove);
  return answer;
}

// Counts the check states' runs: true on every fifth.
bool FifthFrame() {
  if (++S.sub_step < kCheckEvery) return false;
  S.sub_step = 0;
  return true;
}

// One run of a state: true on the first run, then the run counter goes on (later runs: false).
bool FirstRun() { return S.sub_step++ == 0; }

void StartTransfer() {
  McCtrl_ClearXferError();
  McCtrl_SetXferState(kMcXferRunning);
}

// ---- State handlers ------------------------------------------------------------------------

void Start() {
  S.access = 0;
  myMemcard_RequestState(S.op == kMcOpFormat ? kMcStAct : kMcStCheck, S.op != kMcOpFormat);
  S.valid_save = 0;
  SaveData_ResetHeader();
  McCtrl_GetInfo(S.port, 1);
  McCtrl_ClearXfer();
}

// A valid save found: start loading it.
void BeginLoad() {
  S.valid_save = 1;
  S.sub_step = 0;
  SaveData_PlanLoad();
  StartTransfer();
  myMemcard_RequestState(kMcStLoadWait, 1);
}

// No save to load: is there a card with room for one later?
void CheckRoom(int32_t done_state) {
  GetInfoWaited();
  if (const int32_t fault = CardFault(false)) {
    myMemcard_SetError(fault);
  } else if (S.status.freeClusters - 2 < SaveData_NeededClusters()) {
    myMemcard_SetError(kMcErrNoSpace);
  } else if (done_state == kMcStAct) {
    S.valid_save = 0;
    myMemcard_RequestState(kMcStAct, 1);
  } else {
    myMemcard_RequestState(done_state, 1);
  }
}

void CheckForLoad() {
  if (!FifthFrame()) return;
  McCtrl_Sync(0);
  const int check = SaveData_Check();
  if (check == 0 && S.op == kMcOpLoad) {
    myMemcard_SetError(kMcErrAccess);
    return;
  }
  if (McCtrl_PollCard() != 1) return;
  if (check == 1) {
    BeginLoad();
  } else if (S.op == kMcOpBootCheck) {
    CheckRoom(kMcStDone);
  } else {
    GetInfoWaited();
    const int32_t fault = CardFault(false);
    myMemcard_SetError(fault ? fault : kMcErrNoSave);
  }
}

void CheckForSave() {
  if (!FifthFrame()) return;
  if (const int32_t fault = CardFault(true)) {
    myMemcard_SetError(fault);
    return;
  }
  McCtrl_Sync(0);
  const int check = SaveData_Check();
  if (McCtrl_PollCard() != 1) return;
  if (check == 1) {
    S.valid_save = 1;
    S.sub_step = 0;
    myMemcard_RequestState(kMcStAsk1, 0);
  } else {
    CheckRoom(kMcStAct);
  }
}

void LoadWait() {
  if (FirstRun()) {
    if (TransferOk()) myMemcard_RequestState(kMcStAct, 0);
    else myMemcard_SetError(kMcErrAccess);
  }
  McCtrl_ClearXfer();
}

void ApplyLoaded() {
  S.access = 1;
  if (!FirstRun()) return;
  SaveData_ApplySlot();
  myMemcard_RequestState(kMcStActDone, 0);
}

void Write() {
  S.access = 1;
  const uint16_t run = S.sub_step++;
  if (run == 0) {
    if (S.valid_save) {
      SaveData_PackSlot();
      SaveData_PlanSave();
    } else {
      SaveData_PlanCreate();
    }
    StartTransfer();
  } else if (run == 1) {
    if (TransferOk()) myMemcard_RequestState(kMcStActDone, 0);
    else myMemcard_SetError(kMcErrAccess);
    McCtrl_ClearXfer();
  }
}

void Format() {
  S.access = 1;
  const uint16_t run = S.sub_step++;
  if (run == 0) {
    McCtrl_Format(S.port, 1);
  } else if (run == 1) {
    if (McCtrl_LastResult(S.port) == 1) {
      myMemcard_SetError(kMcErrAccess);
    } else {
      S.valid_save = 0;
      myMemcard_RequestState(kMcStActDone, 0);
    }
  }
}

void ActDone() {
  S.access = 0;
  S.error = kMcErrNone;
  if (S.op != kMcOpFormat) {
    myMemcard_RequestState(kMcStDone, 0);
    return;
  }
  // The format is done: operation 5 creates the save from scratch, at once.
  myMemcard_BeginOp(kMcOpCreate, 1);
  myMemcard_RequestState(kMcStAct, 0);
  myMemcard_ApplyState();
}

// Retry (right) or go on without the card (left).
void AskRetry() {
  const int answer = Question();
  if (answer == 1) myMemcard_RequestState(kMcStDone, 1);
  else if (answer == 0) myMemcard_RequestState(kMcStStart, 1);
}

void ErrorState() {
  switch (S.op) {
    case kMcOpBootCheck:
      if (S.error == kMcErrUnformatted) myMemcard_RequestState(kMcStDone, 1);
      else AskRetry();
      break;
    case kMcOpLoad:
      if (S.error == kMcErrNoSave) myMemcard_RequestState(kMcStDone, 0);
      else AskRetry();
      break;
    case kMcOpSave:
    case kMcOpAutoSave:
      if (S.error == kMcErrUnformatted) {
        const int answer = Question();
        if (answer == 1) myMemcard_BeginOp(kMcOpFormat, 2);
        else if (answer == 0) myMemcard_RequestState(kMcStAsk2, 1);
      } else {
        AskRetry();
      }
      break;
    default: {  // the format and the create after it: give up (left) or save again (right)
      const int answer = Question();
      if (answer == 1) myMemcard_RequestState(kMcStDone, 1);
      else if (answer == 0) myMemcard_BeginOp(kMcOpSave, 2);
      break;
    }
  }
}

void Handle() {
  const int32_t op = S.op;
  switch (S.state) {
    case kMcStStart:
      Start();
      break;
    case kMcStDone:
      S.access = 0;
      break;
    case kMcStCheck:
      if (op == kMcOpBootCheck || op == kMcOpLoad) CheckForLoad();
      else if (op == kMcOpSave || op == kMcOpAutoSave) CheckForSave();
      break;
    case kMcStLoadWait:
      if (op == kMcOpBootCheck || op == kMcOpLoad) LoadWait();
      break;
    case kMcStAsk1:
      if (op == kMcOpAutoSave) {
        myMemcard_RequestState(kMcStAct, 1);
      } else if (op == kMcOpSave) {
        const int answer = Question();  // overwrite the save?
        if (answer == 1) myMemcard_RequestState(kMcStAct, 1);
        else if (answer == 0) myMemcard_RequestState(kMcStAsk2, 1);
      }
      break;
    case kMcStAsk2:
      if (op == kMcOpSave || op == kMcOpAutoSave) {
        const int answer = Question();  // leave without saving?
        if (answer == 1) myMemcard_RequestState(kMcStDone, 1);
        else if (answer == 0) myMemcard_RequestState(kMcStStart, 1);
      }
      break;
    case kMcStAct:
      if (op == kMcOpBootCheck || op == kMcOpLoad) ApplyLoaded();
      else if (op == kMcOpFormat) Format();
      else Write();
      break;
    case kMcStActDone:
      ActDone();
      break;
    case kMcStError:
      ErrorState();
      break;
    default:
      break;
  }
}

// The card watch of the current state, if it has one.
void WatchState() {
  switch (S.state) {
    case kMcStError:
      Watch(false);
      break;
    case kMcStCheck:
    case kMcStLoadWait:
    case kMcStAsk1:
    case kMcStAct:
      Watch(S.op != kMcOpLoad && S.op != kMcOpFormat);
      break;
    default:
      break;
  }
}

}  // namespace

void myMemcard_Begin() { mCF_PackLoad_LoadCardTextures(); }
void myMemcard_End() { mCF_PackLoad_FreeCardTextures(); }

void myMemcard_BeginOp(int32_t op, int32_t at_once) {
  S.port = 0;
  S.op = int8_t(op);
  S.state = kMcStStart;
  S.error = kMcErrNone;
  S.next_state = kMcStStart;
  S.transition = at_once == 1 ? kMcTransAtOnce : kMcTransLater;
  GetInfoWaited();
}

void myMemcard_RequestState(int32_t state, int32_t at_once) {
  S.next_state = int16_t(state);
  S.transition = at_once == 1 ? kMcTransAtOnce : kMcTransLater;
}

void myMemcard_SetError(int32_t code) {
  S.error = int8_t(code);
  if (code != kMcErrNone) myMemcard_RequestState(kMcStError, 1);
}

void myMemcard_ApplyState() {
  if (S.state == uint16_t(S.next_state)) return;
  S.sub_step = 0;
  McCtrl_ResetPoll();
  McCtrl_ResetTimer();
  S.transition = kMcTransNone;
  S.state = uint16_t(S.next_state);
  GetInfoWaited();
}

void myMemcard_Start(int32_t op) {
  myMemcard_BeginOp(op, 1);
  myMemcard_WindowInit();
}

void myMemcard_Close() {
  myMemcard_BeginOp(kMcOpNone, 1);
  myMemcard_WindowFree();
}

int32_t myMemcard_IsDone() { return S.state == kMcStDone ? 1 : 0; }
int32_t myMemcard_GetError() { return S.error; }
void myMemcard_Draw() { myMemcard_WindowDraw(); }

void myMemcard_Step() {
  if (S.op == kMcOpNone) return;
  if (McCtrl_Sync(1) == 0) return;  // a command is still running
  const int32_t xfer = McCtrl_GetXferState();
  if (xfer != kMcXferIdle && McCtrl_LastCommand() != kMcCmdMkDir && McCtrl_LastResult(S.port) != 0)
    McCtrl_SetXferError();
  if (xfer == kMcXferRunning) {
    const int r = SaveData_Step();
    if (r == 1) {
      McCtrl_SetXferState(kMcXferDone);
    } else if (r == -1) {
      McCtrl_SetXferState(kMcXferFailed);
      McCtrl_Abort();
    } else {
      return;  // the plan goes on
    }
  }
  if (McCtrl_TickTimer()) {
    McCtrl_GetInfo(S.port, 1);
    return;
  }
  RefreshStatus();
  bool watch = true, act = true;
  const int32_t apply = myMemcard_WindowStep();
  myMemcard_WindowPulse();
  if (myMemcard_WindowMessage() == kMcMessageChecking) {
    ++S.checking_frames;
    if (S.checking_frames <= kMcCheckHoldFrames) act = false;
    if (S.checking_frames <= kMcWatchHoldFrames) watch = false;
  } else {
    S.checking_frames = 0;
  }
  if (S.state != uint16_t(S.next_state)) act = false;
  if (watch) WatchState();
  if (act) Handle();
  if (apply) myMemcard_ApplyState();
}

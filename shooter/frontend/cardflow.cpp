/*
 * Runs the two memory-card scenes as state machines that share one state number,
 * CardLayer.flowState, and move on by at most one state per call. Both load the message pictures,
 * open the card, query it and its save directory, then branch to reading, writing, formatting,
 * deleting or asking the player. A card step that returns kStepRunning leaves the state alone, so
 * the same step is called again next frame. Both scenes leave through their end state, which
 * closes the card before it sets SceneState and puts the state back to 0 for the next run.
 */
#include "shooter/frontend/cardflow.h"

#include "platform/card/dbc.h"
#include "platform/card/mc2.h"
#include "platform/core/console.h"
#include "platform/core/machine.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/sound/se.h"
#include "shooter/frontend/cardscreen.h"
#include "shooter/frontend/cardsteps.h"

CardFlowLinkTable CardFlowLinks;

namespace {

constexpr int kLoadingSe = 30;
constexpr int kPlayModeChallenge = 2;

// The flows' message slot per state (-1: none), the save row for SaveFlow and the load row for
// LoadFlow, except load state 16, which shows the save row's "Save failed!".
constexpr int kSaveSlot[17] = {-1, -1, -1, -1, -1, 0, 1, 2, 7, 8, 4, 3, 4, 0, 5, 6, -1};
// Indexed by LoadFlowState, so a new state needs an entry here and a higher bound in LoadFlow.
// State 13, for example, deletes a damaged set but shows slot 4, "Creating save file.", because
// the set is written anew right after.
constexpr int kLoadSlot[19] = {-1, -1, -1, -1, -1, 0, 1, 2, 7, 8, 4, 3, 4, 4, 5, 6, 6, 9, -1};

int32_t& State() { return CardLayer.flowState; }

void Go(int32_t state) { State() = state; }

void StartPictures() {
  // Raised before the thread starts: the thread body clears the flag at its end, and setting it
  // afterwards could overwrite that and leave the wait state waiting forever.
  LoaderBusy = 1;
  if (CardFlowLinks.startLoaderThread(LoadSaveScreenThread) >= 0) return;
  platform::Printf("!!!\tError Thread\t!!!\n");
  // No thread: load the pictures here, with the flag cleared so that the loads do not sleep
  // waiting for a frame end that this very thread would have to reach.
  LoaderBusy = 0;
  LoadSaveScreenThread();
}

// Starts the device library and the card library and opens the socket on MEMORY CARD slot 1.
bool OpenCard() {
  CardCursor = 0;
  CardLayer.phase = 0;
  CardLayer.retries = 0;
  CardLayer.sequence = 0;
  // The device library is started only when it is not running yet, and CloseCard ends just the
  // card library, so a second scene skips this Init.
  if (!dbc::Running() && dbc::Init() != 0) return false;
  if (mc2::Init(0) != 0) return false;
  CardLayer.param = mc2::SocketParam{mc2::kDeviceCard, mc2::kConnectionPort, 0};
  CardLayer.socket = mc2::CreateSocket(&CardLayer.param, CardLayer.work);
  return CardLayer.socket >= 0;
}

// Waits for a request still pending, closes the socket and ends the library. False while a
// request is still running.
bool CloseCard() {
  if (CardLayer.socket >= 0) {
    int cmd = 0, result = 0;
    // Polls once instead of blocking. On false nothing has been torn down, and the end state calls
    // again next frame.
    if (mc2::CheckAsync(CardLayer.socket, &cmd, &result) == mc2::kCheckRunning) return false;
    mc2::DeleteSocket(CardLayer.socket);
  }
  mc2::End();
  CardLayer.socket = -1;
  CardLayer.phase = 0;
  CardLayer.retries = 0;
  CardLayer.sequence = 0;
  return true;
}

// A question state: the answer first, then the card. `onCard` maps a card-information result to
// the next state, or leaves the state as it is.
template <typename OnCard>
void Ask(int32_t yes, int32_t no, OnCard onCard) {
  // The pad is read before the card, so a confirmation wins over a card change in the same frame.
  // The abandoned query must not carry over, since the next state starts a card step of its own.
  int answer = CardAnswer();
  if (answer >= 0) {
    AbandonCardStep();
    Go(answer == 0 ? yes : no);
    return;
  }
  int r = GetCardInfo();
  if (r == kStepRunning) return;
  onCard(r);
}

void StateCardInfo(int32_t next, int32_t unformatted, int32_t noCard, int32_t failed) {
  // The cursor rests on YES for the question that may follow. An unformatted card moves it to NO,
  // so pressing confirm at once refuses the format. Results not listed here, kStepRunning among
  // them, keep the state and query again next frame.
  CardCursor = 0;
  int r = GetCardInfo();
  if (r == 0) {
    Go(next);
  } else if (r == mc2::kUnformatted) {
    CardCursor = 1;
    Go(unformatted);
  } else if (r == mc2::kNoCard) {
    Go(noCard);
  } else if (r == mc2::kAccessFailed || r == mc2::kCardBroken) {
    Go(failed);
  }
}

}  // namespace

void SaveFlow() {
  CardScreenLinks.clearScreen();
  // Taken once at entry, so the message belongs to the state whose step runs now. A Go below shows
  // its new message one frame later, and so does a cursor moved by CardAnswer.
  const int32_t state = State();
  if (state >= 0 && state < 17 && kSaveSlot[state] >= 0) ShowCardMessage(kCardRowSave, kSaveSlot[state]);
  switch (state) {
    case kSaveStart:
      StartPictures();
      Go(kSaveWaitPictures);
      break;
    case kSaveWaitPictures:
      if (LoaderBusy) {
        PlaySe(kLoadingSe, 0);
      } else {
        Go(kSaveOpen);
      }
      break;
    case kSaveOpen:
      Go(OpenCard() ? kSaveCardInfo : kSaveFailed);
      break;
    case kSaveCardInfo:
      StateCardInfo(kSaveCheckDir, kSaveAskFormat, kSaveAskNoCard, kSaveFailed);
      break;
    case kSaveCheckDir:
      // 1 leads to writing just the record, 0 to creating the set after a space check, and 2 to
      // writing the whole set over what is there. A damaged directory is deleted first, and -99
      // starts again from the card query.
      switch (CheckSaveDirectory()) {
        case 1: Go(kSaveWriteRecord); break;
        case 0: Go(kSaveCheckSpace); break;
        case 2: Go(kSaveWriteSet); break;
        case mc2::kDamagedDirectory: Go(kSaveDeleteSet); break;
        case -99: Go(kSaveCardInfo); break;
        default: break;
      }
      break;
    case kSaveWriteRecord: {
      int r = WriteSaveRecord();
      if (r != kStepRunning) Go(r == 0 ? kSaveEnd : kSaveFailed);
      break;
    }
    case kSaveAskFormat:
      Ask(kSaveFormat, kSaveFormatRefused, [](int r) {
        if (r == mc2::kNoCard) Go(kSaveAskNoCard);
      });
      break;
    case kSaveFormat: {
      int r = FormatCard();
      if (r != kStepRunning) Go(r == 0 ? kSaveWriteSet : kSaveFormatFailed);
      break;
    }
    case kSaveFormatFailed:
    case kSaveFormatRefused:
    case kSaveFailed:
      if (CardConfirmed()) Go(kSaveEnd);
      break;
    case kSaveCheckSpace:
      CardCursor = 0;
      // Unlike the other card steps this result is not tested for kStepRunning: anything but 0
      // leads to the low-space question.
      Go(CheckFreeSpace() == 0 ? kSaveWriteSet : kSaveAskLowSpace);
      break;
    case kSaveAskLowSpace:
      // The question is whether to go on without saving: YES ends the flow, NO queries the card
      // again, for example after the player has swapped it.
      Ask(kSaveEnd, kSaveCardInfo, [](int r) {
        if (r == mc2::kNoCard) Go(kSaveAskNoCard);
      });
      break;
    case kSaveWriteSet: {
      int r = WriteSaveFiles();
      if (r != kStepRunning) Go(r == 0 ? kSaveEnd : kSaveFailed);
      break;
    }
    case kSaveDeleteSet: {
      int r = DeleteSaveFiles();
      // -2 is the result that counts as deleted here. The set is then written anew, and any other
      // final result is a failure.
      if (r != kStepRunning) Go(r == -2 ? kSaveWriteSet : kSaveFailed);
      break;
    }
    case kSaveAskNoCard:
      Ask(kSaveEnd, kSaveCardInfo, [](int r) {
        // A card inserted while the question stands is picked up without an answer: a formatted
        // one goes straight to the directory check, an unformatted one to the format question with
        // the cursor on NO.
        if (r == 0) {
          Go(kSaveCheckDir);
        } else if (r == mc2::kUnformatted) {
          CardCursor = 1;
          Go(kSaveAskFormat);
        }
      });
      break;
    case kSaveEnd:
      // The scene must not change while a request is running, so this state repeats until
      // CloseCard succeeds.
      if (!CloseCard()) break;
      SceneState = PlayMode == kPlayModeChallenge ? 6 : 2;
      LoaderBusy = 0;
      Go(0);
      break;
    default:
      // A state number outside the enum still closes the card and leaves the scene.
      Go(kSaveEnd);
      break;
  }
}

void LoadFlow() {
  CardScreenLinks.clearScreen();
  const int32_t state = State();
  if (state >= 0 && state < 19 && kLoadSlot[state] >= 0)
    ShowCardMessage(state == kLoadSaveFailed ? kCardRowSave : kCardRowLoad, kLoadSlot[state]);
  switch (state) {
    case kLoadStart:
      StartPictures();
      CardFlowLinks.pickLoadingScene();
      Go(kLoadWaitPictures);
      break;
    case kLoadWaitPictures:
      if (LoaderBusy) {
        PlaySe(kLoadingSe, 0);
      } else {
        Go(kLoadOpen);
      }
      break;
    case kLoadOpen:
      Go(OpenCard() ? kLoadCardInfo : kLoadFailed);
      break;
    case kLoadCardInfo:
      StateCardInfo(kLoadCheckDir, kLoadAskFormat, kLoadAskNoCard, kLoadFailed);
      break;
    case kLoadCheckDir:
      CardCursor = 0;
      switch (CheckSaveDirectory()) {
        case 1: Go(kLoadReadRecord); break;
        case 0: Go(kLoadCheckSpace); break;
        // Where SaveFlow would rewrite such a set, loading only reports it as corrupt and leaves
        // the card's files untouched.
        case 2: Go(kLoadCorrupt); break;
        case mc2::kDamagedDirectory: Go(kLoadDeleteSet); break;
        case -99: Go(kLoadCardInfo); break;
        default: break;
      }
      break;
    case kLoadReadRecord: {
      int r = ReadSaveRecord();
      if (r == kStepRunning) break;
      // -2 means the record was read but not accepted, shown as corrupt; other errors show "Load
      // failed!".
      Go(r == 0 ? kLoadEnd : r == -2 ? kLoadCorrupt : kLoadFailed);
      break;
    }
    case kLoadAskFormat:
      Ask(kLoadFormat, kLoadFormatRefused, [](int r) {
        if (r == mc2::kNoCard) Go(kLoadAskNoCard);
      });
      break;
    case kLoadFormat: {
      int r = FormatCard();
      if (r != kStepRunning) Go(r == 0 ? kLoadWriteSet : kLoadFormatFailed);
      break;
    }
    case kLoadFormatFailed:
    case kLoadFormatRefused:
    case kLoadFailed:
    case kLoadSaveFailed:
    case kLoadCorrupt:
      if (CardConfirmed()) Go(kLoadEnd);
      break;
    case kLoadCheckSpace:
      Go(CheckFreeSpace() == 0 ? kLoadWriteSet : kLoadAskLowSpace);
      break;
    case kLoadAskLowSpace:
      Ask(kLoadEnd, kLoadCardInfo, [](int r) {
        if (r == mc2::kNoCard) Go(kLoadAskNoCard);
      });
      break;
    case kLoadWriteSet: {
      int r = WriteSaveFiles();
      // Creating the set can fail during a load too, so this failure has its own state, which
      // borrows the save row's text.
      if (r != kStepRunning) Go(r == 0 ? kLoadEnd : kLoadSaveFailed);
      break;
    }
    case kLoadDeleteSet: {
      int r = DeleteSaveFiles();
      if (r != kStepRunning) Go(r == -2 ? kLoadWriteSet : kLoadFailed);
      break;
    }
    case kLoadAskNoCard:
      Ask(kLoadEnd, kLoadCardInfo, [](int r) {
        if (r == 0) {
          Go(kLoadCheckDir);
        } else if (r == mc2::kUnformatted) {
          CardCursor = 1;
          Go(kLoadAskFormat);
        }
      });
      break;
    case kLoadEnd:
      if (!CloseCard()) break;
      LoaderBusy = 0;
      // Success, refusal and failure all go on to the same scene, so a card problem never stops
      // the boot.
      SceneState = 1;
      Go(0);
      break;
    default:
      Go(kLoadEnd);
      break;
  }
}

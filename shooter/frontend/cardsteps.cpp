/*
 * Carries out the card work of saving and loading as steps that a flow calls repeatedly until the
 * answer is no longer kStepRunning. Most steps go through Request, which sends a library command,
 * polls for its result on the same or later calls and passes failures to Failure for the retry
 * count. CheckSaveDirectory sends and polls by itself and does not retry. Progress lives in the
 * phase, retries and sequence words of CardLayer, so a step must reach its end, or be dropped with
 * AbandonCardStep, before another begins.
 */
#include "shooter/frontend/cardsteps.h"

#include <cstring>

#include "platform/core/machine.h"
#include "shooter/core/base/globals.h"

const char kSaveDir[] = "/DUDOVA-20417";
const char kSaveDirPattern[] = "/DUDOVA-20417/*";

CardLayerState CardLayer;

namespace {

constexpr char kIconSysPath[] = "/DUDOVA-20417/icon.sys";
constexpr char kIconModelPath[] = "/DUDOVA-20417/orin.ico";
constexpr char kMarkerPath[] = "/DUDOVA-20417/DUDOVA-20417";
constexpr char kRecordPath[] = "/DUDOVA-20417/telvoda";

// Request uses the first two phases. kCount belongs to CheckSaveDirectory, which does its counting
// on the call after the listing has arrived.
enum Phase : int32_t { kIssue = 0, kPoll = 1, kCount = 2 };

// The outcome of one request under the step rule.
enum Outcome { kRunning, kDone, kGaveUp };

void ResetStep() {
  CardLayer.phase = kIssue;
  CardLayer.retries = 0;
}

void ResetAll() {
  std::memset(&CardLayer, 0, sizeof CardLayer);
  // Zero would pass the socket >= 0 test in AbandonCardStep, so "no socket" is -1 and has to be
  // set after the memset.
  CardLayer.socket = -1;
}
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook(ResetAll);
// Runs the same reset during start-up, so the socket is already -1 before the first machine reset.
[[maybe_unused]] const bool g_initial = (ResetAll(), true);

// A failure under the retry rule: after the sixth, the step gives up with `result`.
Outcome Failure(int32_t result, int32_t* out) {
  // Failures one to five find retries at 0 to 4 and raise it; the sixth finds 5 and gives up. A
  // retry is not sent here: the phase goes back to kIssue and the next call of the step sends the
  // request again.
  if (CardLayer.retries >= kCardMaxRetries) {
    ResetStep();
    *out = result;
    return kGaveUp;
  }
  ++CardLayer.retries;
  CardLayer.phase = kIssue;
  return kRunning;
}

// One request: `issue` sends it, `ok` judges the finished result. On kDone and kGaveUp `*out`
// holds the library's result; the step words are reset on kDone by the caller's next request.
template <typename Issue, typename Ok>
Outcome Request(int command, Issue issue, Ok ok, int32_t* out, bool resend_busy = false) {
  // A new request is sent and then polled in the same call. On later calls the phase is kPoll, so
  // the command is not sent twice.
  if (CardLayer.phase == kIssue) {
    int32_t r = issue();
    // A busy answer is waited out inside this call and does not use up a retry. GetCardInfo is the
    // step that asks for this; for the others busy counts as a failure like any other.
    while (resend_busy && r < 0 && mc2::CodeOf(r) == mc2::kBusy) {
      platform::Spin();
      r = issue();
    }
    if (r < 0) return Failure(r, out);
    CardLayer.phase = kPoll;
  }
  int cmd = 0, result = 0;
  int c = mc2::CheckAsync(CardLayer.socket, &cmd, &result);
  if (c == mc2::kCheckRunning) return kRunning;
  if (c < 0 && c != mc2::kCheckIdle) return Failure(c, out);
  // Idle means the library holds no request although one was sent. It brings no result code, so an
  // access failure stands in for it, as it does below when the finished command is not the one
  // expected.
  if (c == mc2::kCheckIdle) return Failure(mc2::Error(mc2::kAccessFailed), out);
  if (cmd != command) return Failure(mc2::Error(mc2::kAccessFailed), out);
  if (!ok(result)) return Failure(result, out);
  // Cleared before returning, because a step with several requests may call Request again in the
  // same call. The next request then starts by sending and has five retries of its own.
  CardLayer.phase = kIssue;
  CardLayer.retries = 0;
  *out = result;
  return kDone;
}

bool IsZero(int32_t r) { return r == 0; }
// An existing directory or file is as good as a new one, so the set can be written over an older
// one, and a retry passes if an earlier attempt had already created the entry.
bool MadeOrExists(int32_t r) { return r == 0 || mc2::CodeOf(r) == mc2::kExists; }
bool Anything(int32_t) { return true; }

int Code(int32_t r) { return mc2::CodeOf(r); }

// A write of exactly `size` bytes counts as done.
struct ExactCount {
  int32_t size;
  bool operator()(int32_t r) const { return r == size; }
};

}  // namespace

void AbandonCardStep() {
  // In phase kPoll a request has been sent and its result not yet taken. It is collected here so
  // that the next step does not meet an old command in its poll, which Request would count as a
  // failure.
  if (CardLayer.phase == kPoll && CardLayer.socket >= 0) {
    int cmd = 0, result = 0;
    mc2::Check(CardLayer.socket, &cmd, &result);
  }
  ResetStep();
  // ResetStep leaves the sequence alone, since steps of several requests need it across retries;
  // here the whole step is dropped, so it goes back to the start as well.
  CardLayer.sequence = 0;
}

int GetCardInfo() {
  int32_t r = 0;
  switch (Request(mc2::kCmdGetInfo, [] { return mc2::GetInfoAsync(CardLayer.socket, &CardLayer.info); },
                  IsZero, &r, true)) {
    case kRunning: return kStepRunning;
    case kDone: return 0;
    case kGaveUp: return Code(r);
  }
  return kStepRunning;
}

int FormatCard() {
  int32_t r = 0;
  switch (Request(mc2::kCmdFormat, [] { return mc2::FormatAsync(CardLayer.socket); }, IsZero, &r)) {
    case kRunning: return kStepRunning;
    case kDone: return 0;
    case kGaveUp: return Code(r);
  }
  return kStepRunning;
}

int CheckSaveDirectory() {
  CardLayerState& L = CardLayer;
  // Both totals are cleared before the listing is requested. If the step ends without counting,
  // usedKb stays 0 and CheckFreeSpace asks for the full size of a new set.
  if (L.phase == kIssue) {
    L.usedKb = 0;
    L.listCount = 0;
    int32_t r = mc2::GetDirAsync(L.socket, kSaveDirPattern, 0, kCardListMax, L.list, &L.listCount);
    if (r < 0) {
      ResetStep();
      int code = Code(r);
      // Only the three codes that speak of the card itself become -99. Any other failure to send
      // is answered like a card without a save directory.
      return code == mc2::kNoCard || code == mc2::kInvalid || code == mc2::kCardChanged ? -99 : 0;
    }
    L.phase = kPoll;
    return kStepRunning;
  }
  if (L.phase == kPoll) {
    int cmd = 0, result = 0;
    int c = mc2::CheckAsync(L.socket, &cmd, &result);
    if (c == mc2::kCheckRunning) return kStepRunning;
    ResetStep();
    if (c != mc2::kCheckFinished || cmd != mc2::kCmdGetDir) return -99;  // the library lost it
    int code = result >= 0 ? 0 : Code(result);
    switch (code) {
      // Set after the ResetStep above, which would otherwise put the phase back to kIssue and
      // request the listing again.
      case 0: L.phase = kCount; return kStepRunning;
      case mc2::kNoEntry:
      case mc2::kNoPath: return 0;
      case mc2::kDamagedDirectory: return mc2::kDamagedDirectory;
      case mc2::kNoCard:
      case mc2::kInvalid:
      case mc2::kCardChanged: return -99;
      default: return 0;
    }
  }
  // Count: the sizes, the names of the set, and the directory's own table.
  ResetStep();
  // The count was filled in by the library, so it is held to 0..kCardListMax before it is used to
  // index the list.
  int n = L.listCount < 0 ? 0 : L.listCount > kCardListMax ? kCardListMax : L.listCount;
  bool icon = false, model = false, marker = false, record = false;
  for (int i = 0; i < n; ++i) {
    const mc2::DirEntry& e = L.list[i];
    // Each file is rounded up to whole KB: 1 byte gives 1, 1024 give 1, 1025 give 2. The sum is
    // formed in 64 bits so that adding 1023 to a very large size cannot wrap to a small one.
    L.usedKb += int32_t((uint64_t(e.size) + 1023) / 1024);
    char name[sizeof e.name + 1];
    // The copy is one byte longer than the field and is ended here, so strcmp stops even when a
    // name fills the field completely.
    std::memcpy(name, e.name, sizeof e.name);
    name[sizeof e.name] = 0;
    icon |= std::strcmp(name, "icon.sys") == 0;
    model |= std::strcmp(name, "orin.ico") == 0;
    marker |= std::strcmp(name, "DUDOVA-20417") == 0;
    record |= std::strcmp(name, "telvoda") == 0;
  }
  // The directory's own share grows by 1 KB for every two entries: 5 entries add 4 KB, 7 add 5.
  L.usedKb += (n + 3) / 2;
  // The record is judged last, so a missing icon, model or marker gives 2 whether or not "telvoda"
  // is there.
  if (!icon || !model || !marker) return 2;
  return record ? 1 : 0;
}

// The space the old set takes counts as available. With 40 KB used, 55 free KB are enough. Needs
// the results of GetCardInfo and CheckSaveDirectory from the same card.
int CheckFreeSpace() { return CardLayer.info.free_kb >= kNewSaveKb - CardLayer.usedKb ? 0 : -1; }

int DeleteSaveFiles() {
  // The marker and the directory are not in this list and stay on the card; WriteSaveFiles accepts
  // both when it finds them.
  static const char* const kFiles[3] = {"orin.ico", "telvoda", "icon.sys"};
  CardLayerState& L = CardLayer;
  int32_t r = 0;
  // Sequence: 0 change into the directory; 1 + 2f look up file f, 2 + 2f delete it; 7 back to "/".
  for (;;) {
    // Read afresh on each turn of the loop. A finished request moves the sequence on and the next
    // one is sent in the same call; the call ends when a request is still running, is to be
    // retried or has given up.
    int s = L.sequence;
    if (s == 0) {
      Outcome o = Request(mc2::kCmdChdir, [] { return mc2::ChdirAsync(CardLayer.socket, kSaveDir); }, IsZero, &r);
      if (o == kRunning) return kStepRunning;
      // A directory that cannot be entered gives the same answer as a finished deletion, and the
      // writing that follows starts by making the directory.
      if (o == kGaveUp) {
        L.sequence = 0;
        return -2;
      }
      L.sequence = 1;
    } else if (s <= 6) {
      // Odd positions look up and even ones delete. Position 3 gives f = 1 and a lookup of
      // "telvoda"; position 4 gives f = 1 again and deletes it.
      const int f = (s - 1) / 2;
      if ((s - 1) % 2 == 0) {
        Outcome o = Request(mc2::kCmdSearchFile,
                            [f] { return mc2::SearchFileAsync(CardLayer.socket, kFiles[f], nullptr); },
                            [](int32_t x) {
                              return x == 0 || Code(x) == mc2::kNoEntry || Code(x) == mc2::kDamagedDirectory;
                            },
                            &r);
        if (o == kRunning) return kStepRunning;
        if (o == kGaveUp) break;
        // Found, or a table too damaged to look in: delete it (which rewrites the table).
        L.sequence = Code(r) == mc2::kNoEntry ? s + 2 : s + 1;
      } else {
        Outcome o = Request(mc2::kCmdDelete, [f] { return mc2::DeleteAsync(CardLayer.socket, kFiles[f]); },
                            [](int32_t x) { return x == 0 || Code(x) == mc2::kNoEntry; }, &r);
        if (o == kRunning) return kStepRunning;
        if (o == kGaveUp) break;
        L.sequence = s + 1;
      }
    } else {
      // Back to the root. A failure starts the whole sequence again (within the retry count).
      if (L.phase == kIssue) {
        int32_t i = mc2::ChdirAsync(L.socket, "/");
        if (i < 0) {
          if (Failure(i, &r) == kGaveUp) break;
          L.sequence = 0;
          return kStepRunning;
        }
        L.phase = kPoll;
      }
      int cmd = 0, result = 0;
      int c = mc2::CheckAsync(L.socket, &cmd, &result);
      if (c == mc2::kCheckRunning) return kStepRunning;
      if (c == mc2::kCheckFinished && cmd == mc2::kCmdChdir && result == 0) {
        ResetStep();
        L.sequence = 0;
        return -2;
      }
      int32_t failed = c == mc2::kCheckFinished ? result : mc2::Error(mc2::kAccessFailed);
      if (Failure(failed, &r) == kGaveUp) break;
      L.sequence = 0;
      return kStepRunning;
    }
  }
  // Reached by the breaks after a request gave up. Failure has already reset phase and retries,
  // but not the sequence, and the next deletion must begin at 0.
  L.sequence = 0;
  return Code(r);
}

void BuildIconSys() { std::memcpy(CardLayer.iconSys, IconSysTemplate(), kIconSysSize); }

int WriteSaveFiles() {
  CardLayerState& L = CardLayer;
  const int sock = L.socket;
  int32_t r = 0;
  // Positions 0 to 7 run in order, and a finished request leads straight to the next within one
  // call. The breaks below leave only the switch; the outcome is judged after it.
  for (;;) {
    Outcome o = kDone;
    switch (L.sequence) {
      case 0:
        o = Request(mc2::kCmdMkdir, [sock] { return mc2::MkdirAsync(sock, kSaveDir); }, MadeOrExists, &r);
        break;
      case 1:
        o = Request(mc2::kCmdCreateFile, [sock] { return mc2::CreateFileAsync(sock, kIconModelPath); },
                    MadeOrExists, &r);
        break;
      case 2:
        o = Request(mc2::kCmdWriteFile,
                    [sock] { return mc2::WriteFileAsync(sock, kIconModelPath, IconModel(), 0, int(kIconModelSize)); },
                    ExactCount{int32_t(kIconModelSize)}, &r);
        break;
      case 3:
        // The marker: whatever this request reports, the set goes on.
        o = Request(mc2::kCmdCreateFile, [sock] { return mc2::CreateFileAsync(sock, kMarkerPath); }, Anything,
                    &r);
        // Failure has already reset phase and retries when it gives up, so the sequence can simply
        // move on to the record.
        if (o == kGaveUp) o = kDone;
        break;
      case 4:
        o = Request(mc2::kCmdCreateFile, [sock] { return mc2::CreateFileAsync(sock, kRecordPath); },
                    MadeOrExists, &r);
        break;
      case 5:
        o = Request(mc2::kCmdWriteFile,
                    [sock] {
                      // The checksum is computed inside the sender, so it is renewed for every
                      // retry and matches the record as it stands when the write is sent.
                      GameSave.checksum = SaveChecksum();
                      return mc2::WriteFileAsync(sock, kRecordPath, &GameSave, 0, int(kSaveRecordSize));
                    },
                    ExactCount{int32_t(kSaveRecordSize)}, &r);
        break;
      case 6:
        o = Request(mc2::kCmdCreateFile,
                    [sock] {
                      // Fills the buffer that position 7 writes. Position 6 has to finish first,
                      // so the template is in place by then.
                      BuildIconSys();
                      return mc2::CreateFileAsync(sock, kIconSysPath);
                    },
                    MadeOrExists, &r);
        break;
      case 7:
        o = Request(mc2::kCmdWriteFile,
                    [sock] { return mc2::WriteFileAsync(sock, kIconSysPath, CardLayer.iconSys, 0, int(kIconSysSize)); },
                    ExactCount{int32_t(kIconSysSize)}, &r);
        break;
      default:
        // Position 8: all eight requests are done. The sequence returns to 0 for the next save.
        L.sequence = 0;
        return 0;
    }
    if (o == kRunning) return kStepRunning;
    if (o == kGaveUp) {
      L.sequence = 0;
      // A short write is reported as an access failure.
      return r >= 0 ? mc2::kAccessFailed : Code(r);
    }
    ++L.sequence;
  }
}

int WriteSaveRecord() {
  const int sock = CardLayer.socket;
  int32_t r = 0;
  switch (Request(mc2::kCmdWriteFile,
                  [sock] {
                    // As in WriteSaveFiles, each attempt renews the checksum. Only the record is
                    // written; no directory or file is created here.
                    GameSave.checksum = SaveChecksum();
                    return mc2::WriteFileAsync(sock, kRecordPath, &GameSave, 0, int(kSaveRecordSize));
                  },
                  ExactCount{int32_t(kSaveRecordSize)}, &r)) {
    case kRunning: return kStepRunning;
    case kDone: return 0;
    // Passes on the library's negative result itself and not its code, unlike WriteSaveFiles. A
    // short write leaves a count of 0 or more in r, which is turned into a negative access
    // failure.
    case kGaveUp: return r < 0 ? r : mc2::Error(mc2::kAccessFailed);
  }
  return kStepRunning;
}

int ReadSaveRecord() {
  const int sock = CardLayer.socket;
  int32_t r = 0;
  switch (Request(mc2::kCmdReadFile,
                  [sock] {
                    // Cleared before every attempt, so a short read cannot leave bytes of an
                    // earlier one behind to be checked.
                    std::memset(&CardLayer.scratch, 0, sizeof CardLayer.scratch);
                    return mc2::ReadFileAsync(sock, kRecordPath, &CardLayer.scratch, 0, int(kSaveRecordSize));
                  },
                  [](int32_t x) { return x >= 0; }, &r)) {
    case kRunning: return kStepRunning;
    case kGaveUp: return r;
    case kDone: break;
  }
  GameSaveRecord& s = CardLayer.scratch;
  // Any count of 0 or more ends the request, so a short read is not retried but rejected here. The
  // checksum is judged on the record as read, before RepairSettings may change it.
  if (uint32_t(r) != kSaveRecordSize || s.checksum != SaveChecksumOf(s)) return -2;
  RepairSettings(&s);
  // The live record is replaced only after the checks, and the globals that mirror its settings
  // follow at once so that they agree with it.
  GameSave = s;
  GameLevel = int32_t(GameSave.settings.level);
  CountrySetting = GameSave.settings.country;
  SoundOutputSetting = GameSave.settings.soundOutput;
  return 0;
}

/*
 * Queues sound requests as self-contained rows and feeds them, oldest first, to two remote servers
 * with at most one call in flight for each. A request passes through Sound_Queue to Sound_PutRow;
 * later service turns send the head row, see it complete, file its reply word and move the other
 * rows up. Serial numbers tie a handle slot to the row that last claimed it, so a late reply
 * cannot land in a reused slot. Sound_Connect must come before any service turn, since it binds
 * the servers and empties the client state.
 */
#include "racer/core/sound.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/hardware.h"
#include "platform/core/kernel.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/gs/graph.h"
#include "platform/sif/modules.h"
#include "racer/data/boot_files.h"
#include "platform/sound/sdr.h"
#include "racer/core/sound_bgm.h"
#include "racer/core/sound_se.h"

using namespace voicesrv;

SoundClientState SoundClient;
int32_t SoundHandleTable[kSoundHandles];
SoundCommand* SoundRows = nullptr;

namespace {

constexpr uint32_t kServerNumber[kSoundServers] = {kVagServer, kSeSqServer};
constexpr int kReplyBytes = 64;

void ClearClient() {
  SoundClient = SoundClientState{};
  // Zero could be a real reply word, so an empty slot needs its own value and cannot simply be
  // zeroed.
  for (int32_t& h : SoundHandleTable) h = kSoundFree;
}

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  ClearClient();
  SoundRows = nullptr;  // main memory is cleared at every run
});

void EnsureRows() {
  // Both Sound_Connect and Sound_PutRow call this, so whichever runs first makes the one block
  // that holds both queues.
  if (SoundRows == nullptr) SoundRows = ee::StaticNew<SoundCommand>(kSoundServers * kSoundQueueRows, 64);
}

bool ValidServer(int server) { return server == 0 || server == 1; }

int ValidOption(int option) { return option >= 0 && option <= 5 ? option : kSoundOptionDefault; }

std::string ServerName(int server) {
  char text[32];
  std::snprintf(text, sizeof(text), "server 0x%x", kServerNumber[server]);
  return text;
}

// Files the reply of the head row into its handle slot, when the slot still waits for this row.
void FileReply(int head, bool waiting) {
  SoundCommand& row = SoundRows[head];
  int32_t word;
  std::memcpy(&word, row.reply_buffer, 4);
  int h = row.handle;
  // A slot may be freed and claimed again while its old row is still queued. If row 10 claimed
  // slot 5 and row 11 claimed it later, the reply to row 10 finds serial 11 there and is dropped.
  if (h >= 0 && h < kSoundHandles && SoundHandleTable[h] == kSoundPending && SoundClient.slot_serial[h] == row.serial)
    SoundHandleTable[h] = word;
  // This is the status copy that Bgm_Status and Sound_StreamBusy read. It changes only when a
  // marked status query completes as a waiting call.
  if (waiting && row.function == (VAG_CMD_GET_STATUS | kSoundMark)) SoundClient.status = uint32_t(word);
}

// Removes the head row: the rest move up one place.
void RemoveHead(int server) {
  int head = server * kSoundQueueRows;
  int n = SoundClient.count[server];
  if (n <= 0) return;
  // Source and target overlap, hence memmove. The head's call must have finished, because its send
  // and reply buffers are overwritten here.
  if (n > 1) std::memmove(&SoundRows[head], &SoundRows[head + 1], sizeof(SoundCommand) * size_t(n - 1));
  SoundClient.count[server] = n - 1;
}

// Sends the head row of a queue. A waiting call has completed when the call returns.
void SendHead(int server) {
  if (SoundClient.count[server] == 0) return;
  int head = server * kSoundQueueRows;
  SoundCommand& row = SoundRows[head];
  int rc = sceSifCallRpc(&SoundClient.bind[server], int(row.function), int(row.form), row.send_copy, row.send_size,
                         row.reply_buffer, row.reply_size, nullptr, nullptr);
  // The row stays at the head and busy stays 0, so the next service turn sends the same row again
  // and the order is kept.
  if (rc != 0) {
    platform::NoteRetry("remote call to sound", ServerName(server));
    return;  // tried again at the next turn
  }
  SoundClient.busy[server] = 1;
  // Busy stays set for a no-wait call; Sound_ServiceServer polls for its end and removes the row
  // then.
  if (row.form == kSoundNoWait) return;
  // The reply has to be filed before RemoveHead, which copies the next row over this one.
  FileReply(head, true);
  RemoveHead(server);
  SoundClient.busy[server] = 0;
}

}  // namespace

// ---- Options -------------------------------------------------------------------------------------

SoundLinkTable SoundLinks;

int Sound_OptionBgmVolume() { return ValidOption(SoundLinks.bgm_volume()); }

int Sound_OptionSeVolume() { return ValidOption(SoundLinks.se_volume()); }

// ---- Start-up ------------------------------------------------------------------------------------

int Sound_LoadModules() {
  if (SoundClient.modules_loaded) return kSoundBadRequest;
  SoundClient.modules_loaded = 1;
  for (const char* name : RacerSoundModuleNames) {
    const std::string path = std::string(kRacerModuleDir) + name + ";1";
    while (sceSifLoadModule(path.c_str(), 0, nullptr) < 0) platform::Spin();
  }
  return kSoundOk;
}

int Sound_Connect() {
  sceSdRemoteInit();
  // The flag is carried across the clear so that connecting again does not let Sound_LoadModules
  // load everything twice.
  int32_t loaded = SoundClient.modules_loaded;
  ClearClient();
  SoundClient.modules_loaded = loaded;
  EnsureRows();
  std::memset(static_cast<void*>(SoundRows), 0, sizeof(SoundCommand) * kSoundServers * kSoundQueueRows);
  // The handle table has just been emptied, so the music driver must also forget any slot number
  // it holds.
  Bgm_ResetDriver();
  for (int s = 0; s < kSoundServers; ++s) {
    for (;;) {
      // A bind call can succeed although the server is not registered yet; the server field then
      // stays 0, so both are tested.
      if (sceSifBindRpc(&SoundClient.bind[s], kServerNumber[s], kSifRpcWait) >= 0 && SoundClient.bind[s].server != 0)
        break;
      platform::NoteRetry("bind of sound", ServerName(s));
      gs::SyncV(0);
    }
    platform::NoteSuccess("bind of sound", ServerName(s));
  }
  Sound_Queue(0, kSoundNoHandle, kSoundValue, VAG_CMD_INIT | kSoundMark, 0);
  Sound_SetMasterVolume(2, kBgmMaxVolume, kBgmMaxVolume);
  // This goes straight to the queue because Bgm_SetVolume sends nothing when the volume equals
  // BgmClientVolume, and Bgm_ResetDriver has already set that to the maximum.
  Sound_Queue(0, kSoundNoHandle, kSoundValue, VAG_CMD_SET_VOL_LATER, 0x3fff3fff);
  BgmClientVolume = kBgmMaxVolume;
  Sound_Flush(2);
  return kSoundOk;
}

void Sound_Init() {
  Sound_Connect();
  Sound_LoadSeSet(1, 0);
  SndDrvReverbParam reverb;
  Sound_ClearControl(&reverb);
  reverb.mode = 0x103;
  Sound_StreamControl(kSoundRequestNone, 0, &reverb);
  Sound_Flush(2);
}

// ---- Queues and handles --------------------------------------------------------------------------

uint32_t Sound_CallingForm(uint32_t function) {
  // The masks ignore bits 12-15 and the low four bits, so marked and unmarked numbers get the same
  // form. 0x8163 has group 0x100 and command 0x60 and waits; 0x0170 does not.
  uint32_t group = function & 0xf00;
  uint32_t command = function & 0xf0;
  bool waiting = (group == 0x100 && (command == 0x60 || command == 0xb0)) || (group == 0x800 && command == 0x00) ||
                 (group == 0x900 && command >= 0x30 && command <= 0x60);
  return waiting ? kSoundWaiting : kSoundNoWait;
}

// Picks a slot but reserves nothing: the slot turns pending only in Sound_PutRow. Two requests for
// a free slot with no queueing between them get the same number.
int Sound_AllocHandle(int request) {
  if (request >= 0) {
    if (request >= kSoundHandles) return kSoundBadRequest;
    return SoundHandleTable[request] == kSoundPending ? kSoundPending : request;
  }
  switch (request) {
    case kSoundRequestNone:
      return kSoundNoHandle;
    case kSoundRequestFree:
      for (int i = 0; i < kSoundHandles; ++i)
        if (SoundHandleTable[i] == kSoundFree) return i;
      return kSoundNoneFree;
    case kSoundRequestNotPending:
      // The slot found may still hold a reply nobody has read; queueing with it discards that
      // reply.
      for (int i = 0; i < kSoundHandles; ++i)
        if (SoundHandleTable[i] != kSoundPending) return i;
      return kSoundNoneFree;
    default:
      return kSoundBadRequest;
  }
}

int Sound_PutRow(int server, int handle, uint32_t function, const void* send, int send_size) {
  if (!ValidServer(server) || (send_size != 16 && send_size != 64)) return kSoundBadRequest;
  if (handle != kSoundNoHandle && (handle < 0 || handle >= kSoundHandles)) return kSoundBadRequest;
  // Tested before anything is written, so a refused request leaves the handle slot and the serial
  // count as they were.
  if (SoundClient.count[server] >= kSoundQueueRows) return kSoundQueueFull;
  EnsureRows();
  SoundCommand& row = SoundRows[server * kSoundQueueRows + SoundClient.count[server]];
  row.handle = int16_t(handle);
  row.function = function;
  row.form = Sound_CallingForm(function);
  // The whole 64 bytes are cleared first, so a null block sends zeros and a 16-byte send leaves no
  // remains of an older row. A non-null send must cover send_size bytes.
  std::memset(row.send_copy, 0, sizeof(row.send_copy));
  if (send) std::memcpy(row.send_copy, send, size_t(send_size));
  row.send_size = uint16_t(send_size);
  std::memset(row.reply_buffer, 0, sizeof(row.reply_buffer));
  row.reply_size = kReplyBytes;
  row.serial = ++SoundClient.serial;
  if (handle >= 0) {
    SoundHandleTable[handle] = kSoundPending;
    // Pending and serial are set together; FileReply needs both to accept the reply.
    SoundClient.slot_serial[handle] = row.serial;
  }
  SoundClient.count[server]++;
  return handle;
}

int Sound_Queue(int server, int handle, int data_mode, uint32_t function, uint32_t value, const void* block) {
  // Passing a failed handle request through lets callers nest Sound_AllocHandle in the call and
  // check a single result.
  if (handle == kSoundBadRequest || handle == kSoundPending || handle == kSoundNoneFree) return handle;
  if (!ValidServer(server)) return kSoundBadRequest;
  switch (data_mode) {
    case kSoundValue: {
      uint32_t words[4] = {value, 0, 0, 0};
      std::memcpy(SoundClient.scratch, words, sizeof(words));
      return Sound_PutRow(server, handle, function, SoundClient.scratch, 16);
    }
    case kSoundBlock16:
      return Sound_PutRow(server, handle, function, block, 16);
    case kSoundBlock64:
      return Sound_PutRow(server, handle, function, block, 64);
    default:
      return kSoundBadRequest;
  }
}

int Sound_TakeResult(int handle) {
  if (handle < 0 || handle >= kSoundHandles) return kSoundBadRequest;
  int32_t v = SoundHandleTable[handle];
  if (v == kSoundPending) return kSoundPending;
  // The reply can be read once: a second read finds kSoundFree.
  SoundHandleTable[handle] = kSoundFree;
  return v;
}

void Sound_FreeHandles() {
  // Rows already queued are still sent, but their replies are dropped because their slots are no
  // longer pending.
  for (int32_t& h : SoundHandleTable) h = kSoundFree;
}

// ---- Service -------------------------------------------------------------------------------------

int Sound_ServiceServer(int server, int head_row) {
  if (!ValidServer(server) || head_row != server * kSoundQueueRows) return kSoundBadRequest;
  // Writes the data cache back to main memory, where the link reads the send copies.
  ee::FlushCache(0);
  // A waiting head finishes inside SendHead and leaves busy at 0, which ends the turn after that
  // row. A no-wait head sets busy and is polled at once below.
  if (!SoundClient.busy[server]) SendHead(server);
  if (SoundClient.busy[server] && SoundClient.count[server] > 0) {
    if (sceSifCheckStatRpc(&SoundClient.bind[server]) != 0) return SoundClient.count[server];
    FileReply(head_row, false);
    RemoveHead(server);
    SoundClient.busy[server] = 0;
    // The next row goes out in the same turn, so the server is not left idle until the next one.
    // If that row is a waiting call, two rows leave in this turn.
    SendHead(server);
  }
  return SoundClient.count[server];
}

int Sound_ServiceQueues() {
  int t = SoundClient.turn;
  int other = 1 - t;
  // The preferred queue hands the preference over once served. If it was empty it keeps the
  // preference and goes first as soon as it has rows.
  if (SoundClient.count[t] > 0) {
    Sound_ServiceServer(t, t * kSoundQueueRows);
    SoundClient.turn = other;
  } else {
    Sound_ServiceServer(other, other * kSoundQueueRows);
  }
  return SoundClient.count[0] + SoundClient.count[1];
}

int Sound_Flush(int which) {
  if (which < 0 || which > 2) return kSoundBadRequest;
  // A turn that serves no row is a miss: a server that never answers halts the run by name.
  const char* const what = which == 2 ? "sound queues 0 and 1" : which == 0 ? "sound queue 0" : "sound queue 1";
  int before = Sound_QueueCount(which);
  for (;;) {
    int left = 0;
    if (which != 1) left += Sound_ServiceServer(0, 0);
    if (which != 0) left += Sound_ServiceServer(1, kSoundQueueRows);
    // A no-wait row counts until its call has completed, so zero means that nothing is in flight
    // either, not just that everything was sent.
    if (left == 0) break;
    if (left < before)
      platform::NoteSuccess("flush", what);
    else
      platform::NoteRetry("flush", what);
    before = left;
    gs::SyncV(0);
  }
  platform::NoteSuccess("flush", what);
  if (which != 1) SoundClient.count[0] = 0;
  if (which != 0) SoundClient.count[1] = 0;
  return kSoundOk;
}

int Sound_QueueCount(int which) {
  switch (which) {
    case 0:
    case 1:
      return SoundClient.count[which];
    case 2:
      return SoundClient.count[0] + SoundClient.count[1];
    default:
      return kSoundBadRequest;
  }
}

// The order lets rows queued by the poll and the driver take part in this frame's service turn.
// The driver itself acts on the status filed in earlier turns.
void Sound_Update() {
  Bgm_Poll();
  Bgm_Drive();
  Sound_ServiceQueues();
}

// ---- Set-up commands -----------------------------------------------------------------------------

int Sound_SetMasterVolume(int core, int left, int right) {
  if (core < 0 || core > 2) return kSoundBadRequest;
  auto clamp = [](int v) { return uint16_t(v < 0 ? 0 : v > kBgmMaxVolume ? kBgmMaxVolume : v); };
  uint16_t l = clamp(left), r = clamp(right);
  int first = core == 2 ? 0 : core, last = core == 2 ? 1 : core;
  bool same = true;
  // For core 2 the command is skipped only if both cores already hold both values; one difference
  // sends it for both.
  for (int c = first; c <= last; ++c)
    if (SoundClient.master_left[c] != l || SoundClient.master_right[c] != r) same = false;
  if (same) return kSoundOk;
  // The left volume goes in the high half and the right in the low half, so 0x1000 and 0x2000 make
  // 0x10002000. A queued change returns kSoundNoHandle, not kSoundOk.
  int result = Sound_Queue(0, kSoundNoHandle, kSoundValue, VAG_CMD_SET_MASTER_VOL + uint32_t(core),
                           uint32_t(l) << 16 | r);
  if (result == kSoundQueueFull) return result;  // remembered only once queued
  for (int c = first; c <= last; ++c) {
    SoundClient.master_left[c] = l;
    SoundClient.master_right[c] = r;
  }
  return result;
}

int Sound_StreamControl(int handle_request, int flag, const SndDrvReverbParam* record) {
  if (record == nullptr || flag < 0 || flag > 15) return kSoundBadRequest;
  // A local record is enough, because Sound_PutRow copies the bytes into the row before it
  // returns.
  SndDrvReverbParam copy = *record;
  return Sound_Queue(0, Sound_AllocHandle(handle_request), kSoundBlock16, VAG_CMD_SET_REVERB + uint32_t(flag), 0,
                     &copy);
}

void Sound_ClearControl(SndDrvReverbParam* record) {
  if (record) *record = SndDrvReverbParam{};
}

// Reads the last filed status without asking the server, so the answer can lag by a poll interval
// or more.
uint32_t Sound_StreamBusy() { return SoundClient.status >> 28; }

void Sound_ClearWord(uint32_t* word) {
  if (word) *word = 0;
}

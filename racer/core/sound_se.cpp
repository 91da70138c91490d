/*
 * Turns effect numbers and loop records into small request records and queues them for the effect
 * server. A play looks up its row in SeTable, whose port column is rewritten by Sound_LoadSeBanks
 * to match where each bank sits in the chosen set, so a set has to be loaded before effects are
 * played. Plays, stops, pitch and pan changes and volumes are only queued, while a set load blocks
 * until the server has confirmed it. SeCurrentSet records the result and tells the volume routines
 * which ports hold which bank.
 */
#include "racer/core/sound_se.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/machine.h"
#include "racer/core/sound.h"

using namespace voicesrv;

// The effect ranges are inclusive and cover rows 0-61 without a gap. ResetTable and
// Sound_LoadSeBanks index SeTable with them unchecked, so a new range must stay below kSeEffects.
const SeBank SeBankTable[kSeBanks] = {
    {"cdrom0:\\ZEPT\\SOUND\\SE00", 127, 0, 2},
    {"cdrom0:\\ZEPT\\SOUND\\SE01", 127, 3, 45},
    {"cdrom0:\\ZEPT\\SOUND\\SE02", 255, 46, 61},
};

// The column number matters as much as the bank: it becomes both the slot and the port of the
// load. Bank 2 and bank 1 share position 1 in different sets, which is why ports are assigned at
// load time.
const int8_t SeSetTable[kSeSets][kSeSetPositions] = {
    {0, 2, -1, -1, -1, -1, -1, -1},
    {0, 2, -1, -1, -1, -1, -1, -1},
    {0, 1, -1, -1, -1, -1, -1, -1},
};

SeTableRow SeTable[kSeEffects];
// kSeNoSet equals kSeSets, so it never matches a valid set number and the first Sound_LoadSeSet
// call goes through even without force.
uint8_t SeCurrentSet = kSeNoSet;

namespace {

// Rows 0-2 programs 0-2 of bank 0, rows 3-45 programs 0-42 of bank 1, rows 46-61 programs 0-15 of
// bank 2; note 60, velocity 127, pan 64; the effect id is the row number.
void ResetTable() {
  // Every row starts on port 0. A later set load changes the port alone; program, note, velocity,
  // pan and id stay as filled in here.
  for (int b = 0; b < kSeBanks; ++b)
    for (int i = SeBankTable[b].first_effect; i <= SeBankTable[b].last_effect; ++i)
      SeTable[i] = SeTableRow{0, uint8_t(i - SeBankTable[b].first_effect), 60, 127, 64, uint32_t(i)};
  SeCurrentSet = kSeNoSet;
}

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { ResetTable(); });
// Fills the table during static initialization; the hook above fills it again on a reset.
[[maybe_unused]] const bool g_table_ready = (ResetTable(), true);

bool ValidEffect(int effect) { return effect >= 0 && effect < kSeEffects; }

int ClampVolume(int volume) { return volume < 0 ? 0 : volume > 255 ? 255 : volume; }

int QueueSe(int handle_request, uint32_t function, const void* record) {
  return Sound_Queue(1, Sound_AllocHandle(handle_request), kSoundBlock16, function, 0, record);
}

int QueueTime(int handle_request, uint32_t function, int port, int program, int note, int time, int amount,
              int direction, uint32_t effect_id) {
  // Time and amount travel as 16-bit unsigned values, so the sign of a change has to go in
  // direction: Sound_EnginePitch passes 1 for down and 0 for up.
  SeSqTimeParam p;
  p.port = int16_t(port);
  p.program = int16_t(program);
  p.note = int16_t(note);
  p.time = uint16_t(time);
  p.amount = uint16_t(amount);
  p.direction = uint8_t(direction);
  p.effect_id = effect_id;
  return QueueSe(handle_request, function, &p);
}

// A command queued with kSoundRequestNone has no handle to return, so kSoundNoHandle counts as
// success beside the real handles.
bool Queued(int result) { return result >= 0 || result == kSoundNoHandle; }

}  // namespace

// ---- Commands ------------------------------------------------------------------------------------

int Sound_SendSe(int handle_request, int port, int program, int note, int velocity, int pan, uint32_t effect_id) {
  SeSqSeParam p;
  p.port = int16_t(port);
  p.program = int16_t(program);
  p.note = int16_t(note);
  p.velocity = int16_t(velocity);
  // The pan is split low byte first: 64 gives pan 64 and pad 0, while 300 (0x12c) gives pan 44 and
  // pad 1.
  p.pan = uint8_t(pan & 0xff);  // the pan goes in as a 16-bit value
  p.pad = uint8_t((pan >> 8) & 0xff);
  p.zero = 0;
  p.effect_id = effect_id;
  return QueueSe(handle_request, SESQ_CMD_SE_PLAY | kSoundMark, &p);
}

int Sound_StopSe(int handle_request, int port, int program, int note, uint32_t effect_id) {
  SeSqSeParam p;
  p.port = int16_t(port);
  p.program = int16_t(program);
  p.note = int16_t(note);
  p.effect_id = effect_id;
  return QueueSe(handle_request, SESQ_CMD_SE_STOP | kSoundMark, &p);
}

int Sound_PitchSe(int handle_request, int port, int program, int note, int time, int amount, int direction,
                  uint32_t effect_id) {
  return QueueTime(handle_request, SESQ_CMD_SE_TIME_PITCH | kSoundMark, port, program, note, time, amount, direction,
                   effect_id);
}

int Sound_PanSe(int handle_request, int port, int program, int note, int time, int amount, int direction,
                uint32_t effect_id) {
  return QueueTime(handle_request, SESQ_CMD_SE_TIME_PAN | kSoundMark, port, program, note, time, amount, direction,
                   effect_id);
}

int Sound_StopAllSe(int handle_request) {
  return Sound_Queue(1, Sound_AllocHandle(handle_request), kSoundValue, SESQ_CMD_SE_ALL_OFF | kSoundMark, 0);
}

int Sound_SeReset(int handle_request) {
  return Sound_Queue(1, Sound_AllocHandle(handle_request), kSoundValue, SESQ_CMD_INIT | kSoundMark, 0);
}

int Sound_SeEnable(int handle_request) {
  return Sound_Queue(1, Sound_AllocHandle(handle_request), kSoundValue, SESQ_CMD_ENABLE | kSoundMark, 0);
}

int Sound_SetProgramVolume(int handle_request, int port, int volume) {
  // The port is added to the function code below, so a port outside the range would turn into a
  // different command. The check also comes before a handle is allocated.
  if (port < 0 || port > 15) return kSoundBadRequest;
  return Sound_Queue(1, Sound_AllocHandle(handle_request), kSoundValue,
                     (SESQ_CMD_SET_PORT_VOL + uint32_t(port)) | kSoundMark, uint32_t(ClampVolume(volume)));
}

int Sound_LoadBank(int handle_request, int form, int slot, int port, const char* name, int volume) {
  uint32_t function;
  if (form == 0)
    function = SESQ_CMD_BDHD_OPEN_LOOP;
  else if (form == 1)
    function = SESQ_CMD_BDHD_OPEN;
  else
    return kSoundBadRequest;
  SeSqBankParam p;  // cleared
  // The field must keep a terminating zero, so a name that fills it completely is refused: with 60
  // bytes, 59 characters is the longest. The copy leaves the terminator out because the record is
  // already cleared.
  if (name == nullptr || strnlen(name, sizeof(p.name)) >= sizeof(p.name)) return kSoundBadRequest;
  p.slot = uint8_t(slot);
  p.port = uint8_t(port);
  p.volume = uint16_t(ClampVolume(volume));
  std::memcpy(p.name, name, std::strlen(name));
  return Sound_Queue(1, Sound_AllocHandle(handle_request), kSoundBlock64, function | kSoundMark, 0, &p);
}

// ---- Effects of the game -------------------------------------------------------------------------

int Sound_PlaySe(int effect) {
  if (!ValidEffect(effect)) return 0;
  const SeTableRow& r = SeTable[effect];
  return Sound_SendSe(kSoundRequestNone, r.port, r.program, r.note, r.velocity, r.pan, r.effect_id);
}

int Sound_GetSeRecord(SeTableRow* record, int effect) {
  if (record == nullptr || !ValidEffect(effect)) return kSoundBadRequest;
  *record = SeTable[effect];
  return kSoundOk;
}

int Sound_StartLoop(SeLoopRecord* loop) {
  if (loop == nullptr) return kSoundBadRequest;
  // A newly started sound has no shift yet, so the sum restarts at zero. It is cleared whether or
  // not the play is then queued.
  loop->pitch_offset = 0;
  const SeTableRow& r = loop->row;
  return Sound_SendSe(kSoundRequestNone, r.port, r.program, r.note, r.velocity, r.pan, r.effect_id);
}

int Sound_StopLoop(SeLoopRecord* loop) {
  if (loop == nullptr) return kSoundBadRequest;
  loop->pitch_offset = 0;
  // The stop names the sound by the record's own copy of the row, so port, program, note and id
  // must be unchanged since the start. A set load updates SeTable but not these copies.
  const SeTableRow& r = loop->row;
  return Sound_StopSe(kSoundRequestNone, r.port, r.program, r.note, r.effect_id);
}

// Sends the difference between the recorded offset and the wanted one. With an offset of 300 and a
// target of -200, the amount is 500 and the direction 1; the offset then becomes -200. A call that
// repeats the current target sends nothing, so it can be made every frame. The difference must fit
// in 16 bits for the recorded offset to match what was sent.
void Sound_EnginePitch(SeLoopRecord* loop, int time, int magnitude, int negative) {
  if (loop == nullptr) return;
  int32_t target = negative ? -magnitude : magnitude;
  int32_t current = loop->pitch_offset;
  int amount, direction;
  if (current == 0) {
    if (magnitude == 0) return;
    amount = magnitude;
    direction = negative ? 1 : 0;
  } else {
    if (current == target) return;
    amount = target < current ? current - target : target - current;
    direction = target < current ? 1 : 0;
  }
  const SeTableRow& r = loop->row;
  if (Queued(Sound_PitchSe(kSoundRequestNone, r.port, r.program, r.note, time, amount & 0xffff, direction,
                           r.effect_id)))
    loop->pitch_offset = target;  // a dropped change is sent again by the next call
}

// Unlike the pitch, no running sum is kept for the pan, so the caller works out amount and
// direction.
int Sound_PanSeTimed(int effect, int time, int amount, int direction) {
  if (!ValidEffect(effect)) return kSoundBadRequest;
  const SeTableRow& r = SeTable[effect];
  return Sound_PanSe(kSoundRequestNone, r.port, r.program, r.note, time, amount, direction, r.effect_id);
}

// ---- Bank sets and volumes -----------------------------------------------------------------------

int Sound_SeBankVolume(int bank, int option) {
  if (bank < 0 || bank >= kSeBanks) return 0;
  int o = option >= 0 && option <= 5 ? option : kSoundOptionDefault;
  // Base 127 gives 50, 63, 84, 127 and 254 for options 1 to 5. Base 255 gives 255 at option 4 and
  // 510 at option 5, which the senders clamp to 255, so both sound alike. Option 0 is handled
  // apart because the formula would leave 42 for base 127 rather than silence.
  return o == 0 ? 0 : SeBankTable[bank].base_volume * 2 / (6 - o);
}

int Sound_LoadSeSet(int force, int set) {
  if (set < 0 || set >= kSeSets) return 0;
  // The comparison is by set number, not by contents: sets 0 and 1 list the same banks, yet going
  // from one to the other reloads them.
  if (force == 0 && set == SeCurrentSet) return 1;
  Sound_SeReset(kSoundRequestNone);
  Sound_Flush(1);
  Sound_LoadSeBanks(set);
  // Recorded only after Sound_LoadSeBanks returns, which it does for a valid set once the server
  // has accepted the load.
  SeCurrentSet = uint8_t(set);
  return 1;
}

void Sound_LoadSeBanks(int set) {
  if (set < 0 || set >= kSeSets) return;
  const int8_t* positions = SeSetTable[set];
  // Points the rows of each bank at its position: set 2 puts rows 3-45 on port 1. Rows of a bank
  // outside the set keep their earlier port, so only effects of the loaded set should be played.
  for (int p = 0; p < kSeSetPositions; ++p) {
    int b = positions[p];
    if (b < 0) continue;
    for (int i = SeBankTable[b].first_effect; i <= SeBankTable[b].last_effect; ++i) SeTable[i].port = uint8_t(p);
  }
  char what[32];
  std::snprintf(what, sizeof(what), "bank set %d", set);
  // Repeats the whole set until it succeeds, without a limit. The volume option is read again on
  // each round.
  for (;;) {
    int option = Sound_OptionSeVolume();
    for (int p = 0; p < kSeSetPositions; ++p) {
      int b = positions[p];
      if (b < 0) continue;
      Sound_LoadBank(kSoundRequestNone, 0, p, p, SeBankTable[b].file, Sound_SeBankVolume(b, option));
    }
    // Only the enable asks for a handle, and its reply decides the round. It is queued after the
    // loads, and the result can be taken only once the flush has let it complete.
    int h = Sound_SeEnable(kSoundRequestFree);
    Sound_Flush(2);  // every load and the enable have completed
    if (Sound_TakeResult(h) == kReplyOk) break;
    platform::NoteRetry("loading of sound-effect", what);
    // A failed round is reset and flushed before the banks are queued again.
    Sound_SeReset(kSoundRequestNone);
    Sound_Flush(1);
  }
  platform::NoteSuccess("loading of sound-effect", what);
}

void Sound_SetSeVolume(int option) {
  // Without a loaded set the number would index past the end of SeSetTable.
  if (SeCurrentSet >= kSeSets) return;
  const int8_t* positions = SeSetTable[SeCurrentSet];
  for (int p = 0; p < kSeSetPositions; ++p)
    if (positions[p] >= 0) Sound_SetProgramVolume(kSoundRequestNone, p, Sound_SeBankVolume(positions[p], option));
}

void Sound_ApplySeVolume() { Sound_SetSeVolume(Sound_OptionSeVolume()); }

void Sound_SetSePortVolume(int port, int volume) {
  // Takes the volume as given, with no option or bank scaling. The next Sound_SetSeVolume replaces
  // it on ports the loaded set uses.
  if (port >= 0 && port <= 2) Sound_SetProgramVolume(kSoundRequestNone, port, volume);
}

// The racer's sound effects: three banks on the disc, of which one set of two is loaded into
// voicesrv's effect server at a time, and the table of 62 effect rows that maps the game's
// effect numbers to port, program, note, velocity and pan. Also the cars' looping engine sounds
// with their timed pitch and pan changes. Every command goes through queue 1 of the client.
#pragma once

#include <cstdint>

constexpr int kSeEffects = 62;
constexpr int kSeBanks = 3;
constexpr int kSeSets = 3;
constexpr int kSeSetPositions = 8;
constexpr uint8_t kSeNoSet = 3;

struct SeTableRow {
  uint8_t port;       // the bank's position in the loaded set
  uint8_t program;
  int16_t note;
  uint8_t velocity;
  int16_t pan;
  uint32_t effect_id;
};

// A car's looping sound: a copy of an effect row (the car adds its own number to the id) and the
// sum of the timed pitch changes sent so far.
struct SeLoopRecord {
  SeTableRow row;
  int32_t pitch_offset;
};

struct SeBank {
  const char* file;   // the server appends ".bd" and ".hd"
  int base_volume;
  int first_effect, last_effect;
};

extern SeTableRow SeTable[kSeEffects];
extern const SeBank SeBankTable[kSeBanks];
// Bank of each position of a set, -1 for an empty position.
extern const int8_t SeSetTable[kSeSets][kSeSetPositions];
extern uint8_t SeCurrentSet;  // kSeNoSet until the first set is loaded

// ---- Commands (each takes a handle request first and returns the queueing result) -------------

int Sound_SendSe(int handle_request, int port, int program, int note, int velocity, int pan, uint32_t effect_id);
int Sound_StopSe(int handle_request, int port, int program, int note, uint32_t effect_id);
int Sound_PitchSe(int handle_request, int port, int program, int note, int time, int amount, int direction,
                  uint32_t effect_id);
int Sound_PanSe(int handle_request, int port, int program, int note, int time, int amount, int direction,
                uint32_t effect_id);
int Sound_StopAllSe(int handle_request);
int Sound_SeReset(int handle_request);
int Sound_SeEnable(int handle_request);
// Port 0-15; a volume of 256 or more is sent as 255. -2 for another port.
int Sound_SetProgramVolume(int handle_request, int port, int volume);
// Form 0 retries the load on the server until it succeeds, form 1 tries once; another form, or a
// name that does not fit the request's 60 bytes, returns -2 and sends nothing.
int Sound_LoadBank(int handle_request, int form, int slot, int port, const char* name, int volume);

// ---- Effects of the game -----------------------------------------------------------------------

// Numbers outside 0-61 return 0 and play nothing.
int Sound_PlaySe(int effect);
// Copies the row into `record`: -1, or -2 (and nothing copied) for a number outside 0-61.
int Sound_GetSeRecord(SeTableRow* record, int effect);
int Sound_StartLoop(SeLoopRecord* loop);
int Sound_StopLoop(SeLoopRecord* loop);
// Moves the loop's pitch to the target (magnitude, negated when `negative`) with one timed
// change; the offset follows only when the change was queued.
void Sound_EnginePitch(SeLoopRecord* loop, int time, int magnitude, int negative);
// A timed pan change of the sounding effect of that row; -2 for a number outside 0-61.
int Sound_PanSeTimed(int effect, int time, int amount, int direction);

// ---- Bank sets and volumes ---------------------------------------------------------------------

// Bank volume for an effect-volume option 0-5 (another value: the boot option), before the
// clamp to 255.
int Sound_SeBankVolume(int bank, int option);
// 0 for a set outside 0-2; 1 otherwise (nothing sent when it is loaded and `force` is 0).
int Sound_LoadSeSet(int force, int set);
void Sound_LoadSeBanks(int set);
void Sound_ApplySeVolume();
void Sound_SetSeVolume(int option);
void Sound_SetSePortVolume(int port, int volume);

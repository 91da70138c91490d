// voicesrv's sound-effect and sequence server: sound banks and sequence files loaded from the
// disc and handed to the synthesizer (modhsyn), sequence player (modmidi) and effect input
// (modsein), effects played, stopped and shaped, sequences played, five looping effects, and
// the tick thread that a hardware timer wakes every 4167 microseconds.
//
// The tables and cursors are written only by the server thread (26); the tick thread (25)
// reads them and works only while the enable flag is 1.
#include <algorithm>
#include <cstring>

#include "iop/voicesrv/voicesrv.h"
#include "iop/voicesrv/voicesrv_internal.h"
#include "platform/core/console.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/core/machine.h"
#include "platform/disc/iop_file.h"
#include "platform/sound/libsd.h"
#include "platform/spu/spu.h"

namespace voicesrv {
namespace {

// Loads sound data into two memories, binds it to synthesizer ports and keeps it playing from a
// periodic tick. The calls have an order: _SeSq_Init empties the tables and sets both cursors, the
// loads place files at the cursors and fill slots, and _SeSq_SetEnable hands the slots' addresses
// to the sound modules and raises the enabled flag. From then on play and stop calls change slot
// states or send messages, and the tick thread moves the modules on, restarts looping sequences
// and effects and rewinds finished ones. All of it works on the one SeSqState.
constexpr int kTickThreadPriority = 25;
// About 240 ticks a second (1,000,000 / 4167). The timer period is made from it and both
// sceHSyn_Init and sceMidi_Init are told it, so a change has to reach all three or tempo and
// envelopes drift from real time.
constexpr uint32_t kTickUsec = 4167;
// 46 effect voices and the two reserved below make up the 48 voices of the two cores.
constexpr int kMaxEffectVoices = 46;
// Bits 22 and 23 set: 0x00400000 + 0x00800000.
constexpr uint32_t kReservedCore1 = 0x00c00000;  // voices 22 and 23: the stream's
// Has no terminating NUL, so sizeof gives exactly the eight bytes that LoadBelowCursor compares.
constexpr char kBankMagic[8] = {'I', 'E', 'C', 'S', 's', 'r', 'e', 'V'};

SeSqState& S() { return SeSq(); }

// Bank bodies grow upward from 0xd010 and must stay below every effect work area that a reverb
// change could clean; headers and sequences grow down from 0x1cf7c0 and must stay above the
// system allocator's range.
uint32_t BodyLimit() {
  uint32_t largest = 0;
  for (int mode = 0; mode < 16; ++mode) largest = std::max(largest, sd::EffectAreaSize(mode));
  return spu::kMemSize - largest;
}
// A file may start at this address but not below it.
constexpr uint32_t kHeaderFloor = iop::kFixedBase;

// Handed to the timer interrupt as its argument. _SeSq_CreateTickThread resets the whole record
// and set_timer then fills in period and timer, so the thread has to be created first; the other
// way round the period would be wiped.
struct TimerRecord {
  int timer = -1;
  uint32_t period = 0;
  int thread = -1;
};
TimerRecord g_timer;

// Runs in interrupt context, hence the i-form of the wakeup, and leaves the real work to the tick
// thread. The returned period is the interval to the next interrupt, which keeps the timer going.
uint32_t _SeSq_TimerHandler(void* common) {
  auto* t = static_cast<TimerRecord*>(common);
  if (t->thread >= 0) iop::iWakeupThread(t->thread);
  return t->period;
}

int _SeSq_SqCallbackA(void*) { return 1; }
int _SeSq_SqCallbackB(void*) { return 1; }

// The work area goes by sequence slot but the message buffer by the sequence's synthesizer port:
// _SeSq_SetEnable gives input i of the synthesizer msg_buffer[i], so this is what leads the
// sequence's notes to its own port. All channels are switched on.
void SetUpSeqPort(uint32_t slot) {
  SeSqState& s = S();
  iop::MidiPort& p = s.midi_port[slot];
  p.work_area = Memory().midi_work[slot];
  p.msg_buffer = Memory().msg_buffer[s.seq[slot].port];
  p.callback_a = _SeSq_SqCallbackA;
  p.callback_b = _SeSq_SqCallbackB;
  for (auto& c : p.channel_switch) c = 1;
}

// Packs 0xa0, program, note and velocity from the low byte up: program 1, note 60, velocity 100
// gives 0x643c01a0. Each value is cut to 7 bits, so velocity 128 becomes 0, the value that the
// stop functions send.
uint32_t Message(int program, int note, int velocity) {
  return 0xa0u + uint32_t(program & 0x7f) * 0x100u + uint32_t(note & 0x7f) * 0x10000u +
         uint32_t(velocity & 0x7f) * 0x1000000u;
}

int PutEffect(int port, int program, int note, int velocity, int pan, uint32_t id) {
  return iop::sceSEIn_PutSEMsg(port, id, pan, Message(program, note, velocity));
}

// ---- Loading ---------------------------------------------------------------------------------

// One step of a load: once (the one-attempt form: false at the first failure, after its
// message) or until it succeeds (the retrying form: its message and a vertical blank each time).
template <class F>
bool Step(bool loop, const char* message, const char* name, F step) {
  // With loop set there is no limit on attempts: the server thread stays here until the step
  // succeeds, and further calls to this server wait. False can therefore come only from the
  // one-attempt form.
  for (;;) {
    if (step()) return true;
    sndsrv::PrintNamed(message, name);
    if (!loop) return false;
    platform::NoteRetry("sound data load of", name);
    iop::WaitVblankStart();
  }
}

// kFailed ends the load in both forms, as for a bad name or a file that does not fit. kAgain is
// given only in the retrying form, when the file was read but its length or leading bytes were
// wrong, and makes the caller start over.
enum LoadResult { kLoaded, kFailed, kAgain };

// Can be called on a descriptor that was never opened, so the error paths need not know how far
// they got.
void CloseFd(int* fd) {
  if (*fd >= 0) iop::IoClose(*fd);
  *fd = -1;
}

// Opens `path` and takes its size: steps open, seek to the end, seek back.
bool OpenSized(bool loop, const char* path, int* fd, int* size, const char* open_msg, const char* end_msg,
               const char* set_msg) {
  // If a later step fails, the descriptor stays open in *fd and the caller closes it. The final
  // seek matters because the reads that follow start at the current position.
  if (!Step(loop, open_msg, path, [&] { return (*fd = iop::IoOpen(path, iop::kIoRdOnly)) >= 0; })) return false;
  if (!Step(loop, end_msg, path, [&] { return (*size = iop::IoLseek(*fd, 0, iop::kIoSeekEnd)) >= 0; })) return false;
  return Step(loop, set_msg, path, [&] { return iop::IoLseek(*fd, 0, iop::kIoSeekSet) >= 0; });
}

// Copies the bank body through a small I/O memory buffer into sound memory at body_cursor. It
// records address and size in the slot but leaves the cursor alone; LoadBank moves it once the
// header is in as well.
LoadResult LoadBody(bool loop, const char* name, SeSqBankSlot* b) {
  SeSqState& s = S();
  char path[kPathBytes];
  // Fits, because name was cut to kPathBytes by LoadBank. The copy keeps name without an extension
  // for LoadHeader and for another round.
  std::strcpy(path, name);
  if (!sndsrv::AppendName(path, sizeof(path), ".bd") || _MakeISOName(path, sizeof(path)) < 0) return kFailed;
  _SndDrv_DbgPrintf("Se_BdHdOpen : %s\n", path);
  int fd = -1, size = 0;
  if (!OpenSized(loop, path, &fd, &size, "Se_BdHdOpen : %s open retry !!\n", "Se_BdHdOpen : %s seek SEEK_END retry !!\n",
                 "Se_BdHdOpen : %s seek SEEK_SET retry !!\n")) {
    CloseFd(&fd);
    return kFailed;
  }
  // The subtraction is unsigned and needs body_cursor at or below the limit, which holds because
  // the cursor grows only by sizes accepted here. With 100 bytes left, a file of 100 is taken and
  // one of 101 refused.
  if (uint32_t(size) > BodyLimit() - s.body_cursor) {
    platform::Printf("Se_BdHdOpen : %s does not fit in sound memory (%d bytes from %u)\n", path, size, s.body_cursor);
    CloseFd(&fd);
    return kFailed;
  }
  // Every read refills this one buffer, so a piece has to be transferred before the next is read.
  uint8_t* piece = iop::Translate(kBankPieceBuffer, kBankPieceSize);
  uint32_t offset = 0;
  // Ends at the first short read. For a file of two pieces and 10 bytes the reads give a full
  // piece, a full piece and 10; for exactly two pieces a third read gives 0, and the n > 0 test
  // then skips an empty transfer.
  for (;;) {
    int n = 0;
    if (!Step(loop, "Se_BdHdOpen : %s read retry !!\n", path,
              [&] { return (n = iop::IoRead(fd, piece, int(kBankPieceSize))) >= 0; })) {
      CloseFd(&fd);
      return kFailed;
    }
    // Leaving before the transfer keeps sound memory beyond the checked size untouched.
    if (offset + uint32_t(n) > uint32_t(size)) break;  // the file grew under us: a size mismatch
    if (n > 0 && !Step(loop, "Se_BdHdOpen : %s sceHSyn_VoiceTrans Error retry !!\n", path, [&] {
          return iop::sceHSyn_VoiceTrans(0, kBankPieceBuffer, s.body_cursor + offset, uint32_t(n)) >= 0;
        })) {
      CloseFd(&fd);
      return kFailed;
    }
    offset += uint32_t(n);
    if (n < int(kBankPieceSize)) break;
  }
  CloseFd(&fd);
  // A shorter file than the seek reported. Another round writes over the same place, since the
  // cursor has not moved.
  if (offset != uint32_t(size)) {
    platform::Printf("SeSq_BdHdOpen : BD SeekSize != ReadSize Error Retry \n ");
    return loop ? kAgain : kFailed;
  }
  b->body_size = uint32_t(size);
  b->body_addr = s.body_cursor;
  _SndDrv_DbgPrintf("BD_ADDR = %d\n", int(b->body_addr));
  return kLoaded;
}

// Reads a whole file below the header cursor and checks its eight leading bytes; the header
// and sequence loads share it.
LoadResult LoadBelowCursor(bool loop, const char* path, uint32_t* addr, uint32_t* bytes, const char* const msgs[6]) {
  // msgs holds the texts for open, seek to end, seek back, read, wrong length and wrong leading
  // bytes, in that order.
  SeSqState& s = S();
  int fd = -1, size = 0;
  if (!OpenSized(loop, path, &fd, &size, msgs[0], msgs[1], msgs[2])) {
    CloseFd(&fd);
    return kFailed;
  }
  // Keeps the subtraction below from passing the floor: with the cursor 1000 bytes above it, a
  // file of 1000 bytes lands exactly on the floor.
  if (uint32_t(size) > s.header_cursor - kHeaderFloor) {
    platform::Printf("SeSq : %s does not fit in I/O memory (%d bytes below %u)\n", path, size, s.header_cursor);
    CloseFd(&fd);
    return kFailed;
  }
  // The file ends where the previous one begins: with the cursor at 0x1cf7c0, a file of 0x800
  // bytes goes to 0x1cefc0.
  uint32_t at = s.header_cursor - uint32_t(size);
  int n = 0;
  // An empty file still asks Translate for one byte, so the range is not empty; the size test
  // further down then turns the file away.
  if (!Step(loop, msgs[3], path, [&] { return (n = iop::IoRead(fd, iop::Translate(at, uint32_t(size) ? uint32_t(size) : 1), size)) >= 0; })) {
    CloseFd(&fd);
    return kFailed;
  }
  CloseFd(&fd);
  // The file is read in one call, so a count below size means an incomplete file.
  if (n != size) {
    sndsrv::PrintNamed(msgs[4], path);
    return loop ? kAgain : kFailed;
  }
  // The length is tested first so that the comparison stays inside the bytes just read.
  if (size < int(sizeof(kBankMagic)) || std::memcmp(iop::Translate(at, sizeof(kBankMagic)), kBankMagic, sizeof(kBankMagic)) != 0) {
    sndsrv::PrintNamed(msgs[5], path);
    return loop ? kAgain : kFailed;
  }
  *addr = at;
  *bytes = uint32_t(size);
  // The cursor is unchanged here. The caller lowers it after accepting the load, so a failed or
  // repeated one uses the same space again.
  return kLoaded;
}

// Same base name as the body with ".hd" added; the result stays in I/O memory, where
// _SeSq_SetEnable passes its address to sceHSyn_Load.
LoadResult LoadHeader(bool loop, const char* name, SeSqBankSlot* b) {
  static const char* const kMsgs[6] = {"Se_BdHdOpen : %s open retry !!\n", "Se_BdHdOpen : %s seek SEEK_END retry !!\n",
                                       "Se_BdHdOpen : %s seek SEEK_SET retry !!\n", "Se_BdHdOpen : %s HdRead Retry !!\n",
                                       "SeSq_BdHdOpen : HD SeekSize != ReadSize Error Retry \n ",
                                       "SeSq_BdHdOpen : %s Not HD File\n"};
  char path[kPathBytes];
  std::strcpy(path, name);
  if (!sndsrv::AppendName(path, sizeof(path), ".hd") || _MakeISOName(path, sizeof(path)) < 0) return kFailed;
  return LoadBelowCursor(loop, path, &b->header_addr, &b->header_size, kMsgs);
}

// Reads the block as SeSqBankParam: slot in byte 0, port in byte 1, volume in bytes 2 and 3, name
// from byte 4. Slot, name and port are all checked before the slot is written.
int LoadBank(const sndsrv::Block& block, bool loop) {
  SeSqState& s = S();
  uint32_t slot = block.bytes[0];
  if (slot >= uint32_t(kBankSlots)) {
    platform::Printf("SeSq_BdHdOpen : SlotNo Error\n");
    return kReplyError;
  }
  // (A refused block leaves the slot as it was: the enable walks the slots' ports.)
  const uint8_t port = block.bytes[1];
  char name[kPathBytes];
  if (!sndsrv::CopyName(block.bytes + 4, 60, name, sizeof(name))) {
    platform::Printf("SeSq_BdHdOpen : FileName Error\n");
    return kReplyError;
  }
  if (port >= iop::kSynthPorts) {
    platform::Printf("SeSq_BdHdOpen : PortNo Error\n");
    return kReplyError;
  }
  SeSqBankSlot& b = s.bank[slot];
  b.port = port;
  b.volume = block.Half(2);
  // Body and header count as one unit: if the header gives kAgain, the body is loaded again too,
  // to the same address.
  for (;;) {
    LoadResult r = LoadBody(loop, name, &b);
    if (r == kLoaded) r = LoadHeader(loop, name, &b);
    if (r == kLoaded) break;
    if (r == kFailed) return kReplyError;
    platform::Printf("SeSq_BdHdOpen : %s LOOP GO !!\n", name);
    platform::NoteRetry("sound bank load of", name);
    iop::WaitVblankStart();
  }
  platform::NoteSuccess("sound bank load of", name);
  // Both cursors move only now, with the pair complete. Loading a slot a second time takes new
  // space, and the old space comes back only with _SeSq_Init.
  s.body_cursor += b.body_size;
  s.header_cursor -= b.header_size;
  ++s.banks;
  _SndDrv_DbgPrintf("SeSq_BdHdOpen : LOOP END !!\n");
  return kReplyOk;
}

// Reads the block as SeSqSeqParam: slot, bank slot and port in bytes 0 to 2, volume in bytes 4 and
// 5, name from byte 6. The name has its extension already, so nothing is appended.
int LoadSequence(const sndsrv::Block& block, bool loop) {
  static const char* const kMsgs[6] = {"SeSq_SqOpne : %s OpenRetry!!\n", "SeSq_SqOpne : %s SEEK_END Retry!!\n",
                                       "SeSq_SqOpne : %s SEEK_SET Retry!!\n", "SeSq_SqOpne : %s read Retry!!\n",
                                       "SeSq_SqOpne : %s read Retry!!\n", "SeSq_SqOpne : %s Not SQ File\n"};
  SeSqState& s = S();
  uint32_t slot = block.bytes[0];
  if (slot >= uint32_t(kSeqSlots)) {
    platform::Printf("SeSq_SqOpen : SlotNo Error\n");
    return kReplyError;
  }
  const uint8_t port = block.bytes[2];
  char path[kPathBytes];
  if (!sndsrv::CopyName(block.bytes + 6, 58, path, sizeof(path)) || _MakeISOName(path, sizeof(path)) < 0) {
    platform::Printf("SeSq_SqOpen : FileName Error\n");
    return kReplyError;
  }
  if (port >= iop::kSynthPorts) {
    platform::Printf("SeSq_SqOpen : PortNo Error\n");
    return kReplyError;
  }
  SeSqSeqSlot& q = s.seq[slot];
  q.port = port;
  q.volume = block.Half(4);
  _SndDrv_DbgPrintf("SeSq_SqOpen %s GO!!\n", path);
  uint32_t addr = 0, size = 0;
  for (;;) {
    LoadResult r = LoadBelowCursor(loop, path, &addr, &size, kMsgs);
    if (r == kLoaded) break;
    if (r == kFailed) return kReplyError;
    platform::NoteRetry("sequence load of", path);
    iop::WaitVblankStart();
  }
  platform::NoteSuccess("sequence load of", path);
  q.addr = addr;
  q.size = size;
  // Sequences and bank headers share this cursor, so they lie in memory in the order they were
  // loaded.
  s.header_cursor -= size;
  ++s.seqs;
  // Stored without a range check; _SeSq_SetEnable tests it before using it as an index, so the
  // bank may be loaded after the sequence.
  q.bank_slot = block.bytes[1];
  _SndDrv_DbgPrintf("SeSq_SqOpen %s END!!\n", path);
  return kReplyOk;
}

// ---- The tick thread -------------------------------------------------------------------------

void _SeSq_TickThread(void*) {
  SeSqState& s = S();
  for (;;) {
    // Sleeps until the timer interrupt wakes it, so one pass of the loop is one tick.
    iop::SleepThread();
    // The flag is down while _SeSq_Init or _SeSq_SetEnable rebuilds the tables, and stays down
    // after a failed enable.
    if (!s.enabled) continue;
    _SndDrv_ReverbStep();
    // The sequence player and the effect input put messages into the port buffers and the
    // synthesizer takes them out. Running it last lets a note sound in the tick that produced it.
    iop::sceMidi_ATick();
    iop::sceSEIn_ATick();
    iop::sceHSyn_ATick();
    for (uint32_t slot = 0; slot < uint32_t(kSeqSlots); ++slot) {
      SeSqSeqSlot& q = s.seq[slot];
      if (q.port == kNoPort) continue;
      // Slots from port_count on were not given to the sequence player, so their status is not
      // looked at and they count as not playing.
      bool playing = int(slot) < s.midi_env.port_count && (s.midi_port[slot].status & iop::kMidiPlayBit);
      // q.state is 0 stopped, 1 playing once, 2 looping, 3 paused. Only 1 and 2 react to the end
      // of the data, so a paused sequence, which is not playing either, is left where it is.
      if (q.state == 1 && !playing) {
        _SndDrv_DbgPrintf("SQ_PLAY_END!!\n");
        q.state = 0;
        _SeSq_SqReload(slot);
      } else if (q.state == 2 && !playing) {
        _SndDrv_DbgPrintf("SQ_PLAY_LOOP!!\n");
        // The reload puts the position back to 0; without it the play switch would act on a
        // sequence already at its end.
        _SeSq_SqReload(slot);
        _SeSq_SqPlay(slot, 1);
      }
    }
    void* status = iop::HostPtr<void>(Memory().voice_status);
    for (const auto& rec : s.loop) {
      if (rec.port == -1) continue;
      // A result of 0 is taken as no voice sounding for this port and effect id, and the effect is
      // played again. The first start of a looping effect comes from here too, since _SeSq_SeLoop
      // only stores the record.
      if (iop::sceHSyn_GetVoiceStat(rec.port, rec.effect_id, status) == 0) _SeSq_SePlay(rec);
    }
  }
}

}  // namespace

SeSqState& SeSq() {
  static SeSqState s;
  return s;
}

// ---- Tables and the tick work ----------------------------------------------------------------

void _SeSq_ResetTables() {
  SeSqState& s = S();
  for (auto& b : s.bank) b = SeSqBankSlot{};
  for (auto& q : s.seq) q = SeSqSeqSlot{};
  // Loop records need this separate step because a default SeSqSeParam has port 0, a real port,
  // whereas an empty slot is marked by -1.
  _SeSq_SeLoopAllInit();
}

// Forgets everything loaded and makes both memory areas free again. The flag drops before the
// tables are cleared, so a tick in between does nothing. Thread and timer are not touched.
int _SeSq_Init() {
  SeSqState& s = S();
  s.banks = s.seqs = s.bank_ports = 0;
  s.enabled = false;
  _SeSq_ResetTables();
  s.body_cursor = kBodyCursorStart;
  s.header_cursor = kHeaderCursorStart;
  return kReplyOk;
}

// Returns the thread id, or the negative kernel error. Storing the id in g_timer is what lets the
// interrupt handler wake the thread.
int _SeSq_CreateTickThread() {
  g_timer = TimerRecord{};
  int id = sndsrv::StartThread(_SeSq_TickThread, kTickThreadPriority);
  if (id < 0) {
    if (const char* name = sndsrv::KernelErrorName(id)) _SndDrv_DbgPrintf("%s", name);
    else platform::Printf("un known error\n");
    return id;
  }
  S().tick_thread = id;
  g_timer.thread = id;
  return id;
}

// Period and handler are in place before the timer starts, because the first interrupt already
// uses them. Returns 0, or -1 at the first step that fails.
int set_timer() {
  g_timer.period = iop::USecToSysClock(kTickUsec);
  int id = iop::AllocHardTimer(iop::TC_SYSCLOCK, 32, 1);
  if (id < 0) {
    _SndDrv_DbgPrintf("Can NOT allocate hard timer ...\n");
    return -1;
  }
  g_timer.timer = id;
  S().timer = id;
  S().period = g_timer.period;
  if (iop::SetTimerHandler(id, g_timer.period, _SeSq_TimerHandler, &g_timer) < 0) {
    _SndDrv_DbgPrintf("Can NOT set timeup timer handler ...\n");
    return -1;
  }
  // The timer counts the system clock with prescale 1 from its allocation: nothing more to set up.
  if (iop::StartHardTimer(id) < 0) {
    _SndDrv_DbgPrintf("Can NOT start hard timer ...\n");
    return -1;
  }
  return 0;
}

// ---- Loads -----------------------------------------------------------------------------------

int SeSq_BdHdOpen(const sndsrv::Block& block) { return LoadBank(block, false); }
int SeSq_BdHdOpenLoop(const sndsrv::Block& block) { return LoadBank(block, true); }
int SeSq_SqOpen(const sndsrv::Block& block) { return LoadSequence(block, false); }
int SeSq_SqOpenLoop(const sndsrv::Block& block) { return LoadSequence(block, true); }

// ---- Enable ----------------------------------------------------------------------------------

int _SeSq_SetEnable() {
  // Rebuilds the environments of the three sound modules from the slots. Because the walk covers
  // as many slots as there were loads, slots have to be filled from 0 without gaps: one bank
  // loaded into slot 3 gives a count of 1, and only slot 0 is visited. Any return of -2 leaves the
  // tick work switched off.
  SeSqState& s = S();
  ModuleMemory& m = Memory();
  _SndDrv_DbgPrintf("_SeSq_SetEnable : GO !!\n");
  // Has to come first: the tick thread has the higher priority and could otherwise run on
  // half-built environments.
  s.enabled = false;
  // The counts go up with every load, a slot loaded again included; the slots walked are the
  // first that many, within the tables.
  const int banks = std::min(s.banks, kBankSlots), seqs = std::min(s.seqs, kSeqSlots);
  s.midi_env = iop::MidiEnv{};
  s.midi_env.port_count = seqs;
  for (int i = 0; i < seqs; ++i) {
    s.midi_port[i] = iop::MidiPort{};
    s.midi_port[i].work_area = m.midi_work[i];
    s.midi_env.ports[i] = &s.midi_port[i];
  }
  s.bank_ports = 0;
  s.sein_env = iop::SEInEnv{};
  for (int slot = 0; slot < banks; ++slot) {
    const SeSqBankSlot& b = s.bank[slot];
    if (b.port == kNoPort) continue;
    // Indexed by bank_ports, not by slot, so the entries are dense: banks on ports 0 and 2 become
    // entries 0 and 1.
    s.sein_env.ports[s.bank_ports] = iop::SEInPort{b.port, m.msg_buffer[b.port]};
    ++s.bank_ports;
  }
  s.sein_env.port_count = s.bank_ports;
  s.hsyn_env = iop::HSynEnv{};
  // Inputs are numbered from 0, so the ports used by banks and sequences have to lie below this
  // count. Two banks and one sequence give three inputs, ports 0 to 2.
  s.hsyn_env.input_count = std::min(s.bank_ports + seqs, int(iop::kSynthPorts));
  for (int i = 0; i < s.hsyn_env.input_count; ++i) {
    // The buffer's first word tells its size and is written before the synthesizer receives the
    // address.
    iop::Store<uint32_t>(m.msg_buffer[i], kSynthMsgBufferSize);
    s.hsyn_env.inputs[i] = iop::HSynInput{m.msg_buffer[i], m.port_work[i]};
  }
  if (iop::sceHSyn_Init(&s.hsyn_env, kTickUsec) < 0) {
    platform::Printf("sceHsyn_Init Error\n");
    return kReplyError;
  }
  for (int slot = 0; slot < banks; ++slot) {
    const SeSqBankSlot& b = s.bank[slot];
    if (b.port == kNoPort) continue;
    std::memset(iop::Translate(m.port_work[b.port], kSynthPortWorkSize), 0, kSynthPortWorkSize);
    if (iop::sceHSyn_Load(b.port, b.body_addr, b.header_addr) < 0) {
      platform::Printf("sceHSyn_Load (%d) error\n", slot);
      return kReplyError;
    }
    iop::sceHSyn_SetVolume(b.port, b.volume);
  }
  for (int slot = 0; slot < seqs; ++slot) {
    const SeSqSeqSlot& q = s.seq[slot];
    if (q.port == kNoPort) continue;
    // The index test stands first so that a bad bank slot is never used on the table. The
    // sequence's port gets the bank's own addresses, so several sequences can share one loaded
    // bank.
    if (q.bank_slot >= kBankSlots || iop::sceHSyn_Load(q.port, s.bank[q.bank_slot].body_addr, s.bank[q.bank_slot].header_addr) < 0) {
      platform::Printf("HDBD1 sceHSyn_Load (%d) error\n", slot);
      return kReplyError;
    }
    iop::sceHSyn_SetVolume(q.port, q.volume);
  }
  iop::sceHSyn_SetWorkBlock(m.work_block, kSynthWorkBlockSize);
  // Reported but not fatal, unlike the other steps.
  if (iop::sceHSyn_SESetMaxVoices(kMaxEffectVoices) < 0) platform::Printf("_SeSq_SetEnable : sceHSyn_SESetMaxVoices Error\n");
  else _SndDrv_DbgPrintf("_SeSq_SetEnable : sceHSyn_SESetMaxVoices OK\n");
  // Keeps the synthesizer from giving the stream's two voices to notes or effects.
  if (iop::sceHSyn_SetReservVoice(0, kReservedCore1) < 0) {
    platform::Printf("sceHSyn_SetReservVoice Error!!\n");
    return kReplyError;
  }
  // Without sequences the player is not initialized at all.
  if (seqs >= 1) {
    if (iop::sceMidi_Init(&s.midi_env, kTickUsec) < 0) {
      platform::Printf("sceMidi_Init Error\n");
      return kReplyError;
    }
    for (int slot = 0; slot < seqs; ++slot) {
      const SeSqSeqSlot& q = s.seq[slot];
      if (q.port == kNoPort) continue;
      // Load, port set-up, selection and position follow in the same order as in _SeSq_SqReload;
      // keep the two alike.
      if (iop::sceMidi_Load(slot, q.addr) < 0) {
        platform::Printf("sceMidi_Load (%d) error\n", slot);
        return kReplyError;
      }
      SetUpSeqPort(uint32_t(slot));
      if (iop::sceMidi_SelectMidi(slot, 0) < 0) {
        platform::Printf("sceMidi_SelectMidi Error\n");
        return kReplyError;
      }
      if (iop::sceMidi_MidiSetLocation(slot, 0) < 0) {
        platform::Printf("sceMidi_MidiSetLocation Error\n");
        return kReplyError;
      }
    }
  }
  if (iop::sceSEIn_Init(&s.sein_env) < 0) {
    platform::Printf("sceSEIn_Init Error\n");
    return kReplyError;
  }
  // Raised last, when every module the tick thread calls has been initialized.
  s.enabled = true;
  _SndDrv_DbgPrintf("_SeSq_SetEnable : END !!\n");
  _SndDrv_DbgPrintf("StartAddr %d\n", int(s.body_cursor));
  _SndDrv_DbgPrintf("EndAddr   %d\n", int(s.header_cursor));
  return kReplyOk;
}

// ---- Output and volumes ----------------------------------------------------------------------

int _SeSq_SetStereo(uint32_t value) {
  if (value != 0 && value != 1) {
    platform::Printf("_SeSq_SetStereo : TypeError\n");
    return kReplyError;
  }
  // The output mode is the reverse of the request value: 1 selects mode 0 and 0 selects mode 1.
  return iop::sceHSyn_SetOutputMode(value == 1 ? 0 : 1) < 0 ? kReplyError : kReplyOk;
}

int _SeSq_SetPortVol(uint32_t port, uint32_t volume) {
  // Only the low 16 bits of the volume count: 0x12345 is set as 0x2345.
  if (iop::sceHSyn_SetVolume(int(port), uint16_t(volume & 0xffff)) < 0) {
    platform::Printf("_SeSq_SetPortVol : Error\n");
    return kReplyError;
  }
  return kReplyOk;
}

// Goes through all slots, whatever the load count, and stops at the first error with earlier ports
// already changed. The slots keep their loaded volume, so the next _SeSq_SetEnable brings that one
// back.
int _SeSq_SetAllBdPortVol(uint32_t volume) {
  for (int slot = 0; slot < kBankSlots; ++slot) {
    const SeSqBankSlot& b = S().bank[slot];
    if (b.port == kNoPort) continue;
    if (iop::sceHSyn_SetVolume(b.port, uint16_t(volume & 0xffff)) < 0) {
      platform::Printf("_SeSq_SetAllBdPortVol(%d) : Error\n", slot);
      return kReplyError;
    }
  }
  return kReplyOk;
}

// Works like _SeSq_SetAllBdPortVol, on the ports of the sequences.
int _SeSq_SetAllSqPortVol(uint32_t volume) {
  for (int slot = 0; slot < kSeqSlots; ++slot) {
    const SeSqSeqSlot& q = S().seq[slot];
    if (q.port == kNoPort) continue;
    if (iop::sceHSyn_SetVolume(q.port, uint16_t(volume & 0xffff)) < 0) {
      platform::Printf("_SeSq_SetAllSqPortVol(%d) : Error\n", slot);
      return kReplyError;
    }
  }
  return kReplyOk;
}

// Banks come first; if one fails, the sequence volumes stay as they are.
int _SeSq_SetAllPortVol(uint32_t volume) {
  int r = _SeSq_SetAllBdPortVol(volume);
  if (r != kReplyOk) return r;
  return _SeSq_SetAllSqPortVol(volume);
}

// ---- Effects ---------------------------------------------------------------------------------

int _SeSq_SePlay(const SeSqSeParam& r) {
  if (PutEffect(r.port, r.program, r.note, r.velocity, r.pan, r.effect_id) < 0) {
    platform::Printf("_SeSq_SePlay : Error\n");
    return kReplyError;
  }
  return kReplyOk;
}

// A stop is the play message with velocity 0. Port, program, note and effect id have to be those
// of the play, since they name the sound to end.
int _SeSq_SeStop(const SeSqSeParam& r) {
  if (PutEffect(r.port, r.program, r.note, 0, 0, r.effect_id) < 0) {
    platform::Printf("_SeSq_SeStop : Error\n");
    return kReplyError;
  }
  return kReplyOk;
}

int _SeSq_MakeTimePitch(const SeSqTimeParam& r) {
  // A direction of 0 selects 14 and any other value 15.
  if (iop::sceSEIn_MakeTimePitch(r.port, r.effect_id, 0, r.program, r.note, r.time, r.amount, r.direction ? 15 : 14) < 0) {
    platform::Printf("_SeSq_MakeTimePitch : Error\n");
    return kReplyError;
  }
  return kReplyOk;
}

int _SeSq_MakeTimePan(const SeSqTimeParam& r) {
  // The amount is passed on as a signed value here, unlike for pitch and volume: 0xffff becomes
  // -1.
  if (iop::sceSEIn_MakeTimePanpot(r.port, r.effect_id, 0, r.program, r.note, r.time, int16_t(r.amount),
                                  r.direction ? 13 : 12) < 0) {
    platform::Printf("_SeSq_MakeTimePan : Error\n");
    return kReplyError;
  }
  return kReplyOk;
}

// Takes no direction: that field of the record is not read.
int _SeSq_MakeTimeVol(const SeSqTimeParam& r) {
  if (iop::sceSEIn_MakeTimeVolume(r.port, r.effect_id, 0, r.program, r.note, r.time, r.amount) < 0) {
    platform::Printf("_SeSq_MakeTimeVol : Error\n");
    return kReplyError;
  }
  return kReplyOk;
}

// Starts an effect and then shapes its pitch and its volume over time. The play has to come first,
// as both changes address the effect by its id. If the pitch change fails, the effect goes on
// sounding and the volume change is not sent.
int _SeSq_SeMakePlay(const SeSqMakeParam& r) {
  if (_SeSq_SePlay(r.se) != kReplyOk) return kReplyError;
  SeSqTimeParam t;
  t.port = r.se.port;
  t.program = r.se.program;
  t.note = r.se.note;
  t.effect_id = r.se.effect_id;
  t.time = r.pitch_time;
  t.amount = r.pitch_amount;
  t.direction = r.pitch_direction;
  if (_SeSq_MakeTimePitch(t) != kReplyOk) return kReplyError;
  // The same record serves again; port, program, note and effect id stay as set for the pitch.
  t.time = r.volume_time;
  t.amount = r.volume_amount;
  t.direction = 0;
  return _SeSq_MakeTimeVol(t);
}

// Silences effects on bank ports and leaves the loop records alone, so the tick thread starts
// looping effects again. Those end with _SeSq_SeLoopStop.
int _SeSq_SeAllOff() {
  for (const auto& b : S().bank) {
    if (b.port == kNoPort) continue;
    if (iop::sceHSyn_SEAllVoiceOff(b.port) < 0) {
      platform::Printf("_SeSq_SeAllOff : Error\n");
      return kReplyError;
    }
  }
  return kReplyOk;
}

// Takes a bank slot, not a port number, and looks the port up in the table.
int _SeSq_SePortStop(uint32_t slot) {
  if (slot >= uint32_t(kBankSlots) || iop::sceHSyn_SEAllVoiceOff(S().bank[slot].port) < 0) {
    platform::Printf("_SeSq_SePortStop : Error\n");
    return kReplyError;
  }
  return kReplyOk;
}

// Both sides carry the same effect id. If the right side fails, the left one is already playing
// and is not taken back.
int _SeSq_SeStereoPlay(const SeSqStereoParam& r) {
  _SndDrv_DbgPrintf("_SeSq_SeStereoPlay : OK\n");
  if (PutEffect(r.port[0], r.program[0], r.note[0], r.velocity[0], r.pan[0], r.effect_id) < 0) {
    platform::Printf("_SeSq_SeStereoPlay : L Play Error\n");
    return kReplyError;
  }
  if (PutEffect(r.port[1], r.program[1], r.note[1], r.velocity[1], r.pan[1], r.effect_id) < 0) {
    platform::Printf("_SeSq_SeStereoPlay : R Play Error\n");
    return kReplyError;
  }
  return kReplyOk;
}

// Mirrors the play with velocity and pan 0. A failure on the left returns before the right side is
// stopped.
int _SeSq_SeStereoStop(const SeSqStereoParam& r) {
  if (PutEffect(r.port[0], r.program[0], r.note[0], 0, 0, r.effect_id) < 0) {
    platform::Printf("_SeSq_SeStereoStop : L Stop Error\n");
    return kReplyError;
  }
  if (PutEffect(r.port[1], r.program[1], r.note[1], 0, 0, r.effect_id) < 0) {
    platform::Printf("_SeSq_SeStereoStop : R Stop Error\n");
    return kReplyError;
  }
  return kReplyOk;
}

// ---- Effect loops ----------------------------------------------------------------------------

int _SeSq_SeLoop(uint32_t slot, const SeSqSeParam& r) {
  // A slot in use is refused; it has to be emptied with _SeSq_SeLoopStop or changed with
  // _SeSq_SeLoopUpdate.
  if (slot >= uint32_t(kLoopSlots) || S().loop[slot].port != -1) {
    platform::Printf("_SeSq_SeLoop : NG\n");
    return kReplyError;
  }
  S().loop[slot] = r;
  return kReplyOk;
}

int _SeSq_SeLoopUpdate(uint32_t slot, const SeSqSeParam& r) {
  if (slot >= uint32_t(kLoopSlots)) return kReplyError;
  SeSqSeParam& l = S().loop[slot];
  // Port, effect id and program have to match the stored record, which leaves note, velocity and
  // pan open to change. The new values are heard from the next restart by the tick thread, since
  // nothing is sent here.
  if (l.port == -1 || l.port != r.port || l.effect_id != r.effect_id || l.program != r.program) return kReplyError;
  l = r;
  return kReplyOk;
}

int _SeSq_SeLoopStop(uint32_t slot) {
  if (slot >= uint32_t(kLoopSlots) || S().loop[slot].port == -1) return kReplyError;
  // The copy is needed because the next call wipes the slot. Emptying it before the stop keeps a
  // tick in between from starting the effect again. The result of the stop itself is not reported.
  SeSqSeParam r = S().loop[slot];
  _SeSq_SeLoopInit(slot);
  _SeSq_SeStop(r);
  return kReplyOk;
}

void _SeSq_SeLoopInit(uint32_t slot) {
  if (slot >= uint32_t(kLoopSlots)) {
    platform::Printf("_SeSq_SeLoopInit : NoError\n");
    return;
  }
  SeSqSeParam& l = S().loop[slot];
  // Port -1 is the mark that the loop functions and the tick thread test; the other fields are
  // filled to match.
  l.port = l.program = l.note = l.velocity = l.zero = -1;
  l.pan = l.pad = 0xff;
  l.effect_id = 0xffffffffu;
}

void _SeSq_SeLoopAllInit() {
  for (uint32_t slot = 0; slot < uint32_t(kLoopSlots); ++slot) _SeSq_SeLoopInit(slot);
}

// ---- Sequences -------------------------------------------------------------------------------

int _SeSq_SqPlay(uint32_t slot, uint32_t loop) {
  if (slot >= uint32_t(kSeqSlots)) {
    platform::Printf("_SeSq_SqPlay : PortNo Error \n");
    return kReplyError;
  }
  SeSqSeqSlot& q = S().seq[slot];
  if (q.port == kNoPort) {
    platform::Printf("_SeSq_SqPlay : NoneSq Error\n");
    return kReplyError;
  }
  if (loop > 1) {
    platform::Printf("_SeSq_SqPlay : PlayType Error\n");
    return kReplyError;
  }
  // Tells the tick thread what to do at the end of the data: 1 rewinds and stops, 2 rewinds and
  // plays again.
  q.state = loop ? 2 : 1;
  if (iop::sceMidi_MidiPlaySwitch(int(slot), 1) < 0) {
    platform::Printf("_SeSq_SqPlay : sceMidi_MidiPlaySwitch Error\n");
    return kReplyError;
  }
  return kReplyOk;
}

int _SeSq_SqStop(uint32_t slot) {
  if (slot >= uint32_t(kSeqSlots)) {
    platform::Printf("_SeSq_SqStop : PortNo Error \n");
    return kReplyError;
  }
  SeSqSeqSlot& q = S().seq[slot];
  if (q.port == kNoPort) {
    platform::Printf("_SeSq_SqStop : NoneSqError\n");
    return kReplyError;
  }
  // Both calls are made even if the first fails, and the state becomes 0 in either case. Setting
  // the position to 0 is what separates a stop from a pause.
  int a = iop::sceMidi_MidiPlaySwitch(int(slot), 0);
  int b = iop::sceMidi_MidiSetLocation(int(slot), 0);
  q.state = 0;
  return (a < 0 || b < 0) ? kReplyError : kReplyOk;
}

int _SeSq_SqPause(uint32_t slot) {
  if (slot >= uint32_t(kSeqSlots)) {
    platform::Printf("_SeSq_SqPause : PortNo Error \n");
    return kReplyError;
  }
  int a = iop::sceMidi_MidiPlaySwitch(int(slot), 0);
  // State 3 keeps the tick thread from taking the silence for the end of the sequence and
  // reloading it.
  S().seq[slot].state = 3;
  return a < 0 ? kReplyError : kReplyOk;
}

// Results of the single stops are dropped, so the reply is -1 even if one of them failed.
int _SeSq_SqAllStop() {
  for (uint32_t slot = 0; slot < uint32_t(kSeqSlots); ++slot)
    if (S().seq[slot].port != kNoPort) _SeSq_SqStop(slot);
  return kReplyOk;
}

// Binds the sequence again from the copy still in I/O memory, with no disc access, which is why
// the tick thread can call it. It returns 1 or -1, not the reply codes, so its result must not be
// sent as a reply.
int _SeSq_SqReload(uint32_t slot) {
  if (slot >= uint32_t(kSeqSlots)) return -1;
  if (iop::sceMidi_Load(int(slot), S().seq[slot].addr) < 0) {
    platform::Printf("sceMidi_Load (%d) error\n", int(slot));
    return -1;
  }
  SetUpSeqPort(slot);
  if (iop::sceMidi_SelectMidi(int(slot), 0) < 0) {
    platform::Printf("sceMidi_SelectMidi Error\n");
    return -1;
  }
  if (iop::sceMidi_MidiSetLocation(int(slot), 0) < 0) {
    platform::Printf("sceMidi_MidiSetLocation Error\n");
    return -1;
  }
  return 1;
}

}  // namespace voicesrv

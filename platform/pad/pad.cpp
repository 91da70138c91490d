/*
 * The controller library is simulated with two ports whose state follows the frame count of the
 * running machine. Scripted events, live events and requests change a port; most calls first go
 * through Get, which runs Update to apply what is due by the current frame. A request only takes
 * effect some frames after it was accepted, and State derives what the program sees from the
 * port's fields. Script and live input are combined when data is read, and RecordedScript writes
 * both out as one script that can be replayed.
 */
#include "platform/pad/pad.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <fstream>
#include <sstream>

#include "platform/core/machine.h"
#include "platform/core/memory.h"

namespace {

using pad::Kind;

enum class Request { kNone, kMode, kPressOn, kPressOff, kAlign };

struct Port {
  bool open = false;
  uint32_t dma = 0;
  Kind kind = Kind::kNone;
  bool error = false;
  // The frame of the connection; the search phase in State is measured from it.
  int64_t connected_at = 0;
  bool analog = false;
  bool locked = false;
  bool pressure = false;
  Request request = Request::kNone;
  // The first frame at which Update may finish the request.
  int64_t request_done = 0;
  // The wanted mode and lock are kept here until the request finishes; `analog` and `locked` hold
  // what is in force.
  int mode_offs = 0;
  int mode_lock = 0;
  uint8_t align[6] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  uint8_t motors[6] = {};
  bool fail_next = false;     // the next request fails
  bool last_failed = false;   // the last request failed
};

// Live input of a port from a frame on.
struct LiveChange {
  int64_t frame = 0;
  int port = 0;
  pad::Input input;
};

// ResetPorts leaves the script alone and only rewinds the event index, so a script set before a
// run applies to it from frame 0.
pad::Script g_script;
Port g_ports[2];
// Index of the first script event not yet applied.
size_t g_next_event = 0;
bool g_initialised = false;
std::vector<LiveChange> g_live;          // in frame order
std::vector<pad::Event> g_live_events;   // Connect, Disconnect, PressAnalogButton, in order

void ResetPorts() {
  for (auto& p : g_ports) p = Port{};
  g_next_event = 0;
  g_initialised = false;
  g_live.clear();
  g_live_events.clear();
}

void Ensure() {
  // The hook is added on first use and only once, however many calls come through here.
  static bool registered = false;
  if (!registered) {
    registered = true;
    platform::AddResetHook(ResetPorts);
  }
}

int64_t Frame() { return platform::Running() ? platform::FieldCount() : 0; }

bool HasModes(Kind k) { return k == Kind::kDualShock || k == Kind::kDualShock2; }

// The live input of a port at a frame.
pad::Input LiveAt(int port, int64_t frame) {
  // The list is in frame order, so the first match from the back is the latest change. Before any
  // change the input is the default one.
  for (auto it = g_live.rbegin(); it != g_live.rend(); ++it)
    if (it->port == port && it->frame <= frame) return it->input;
  return pad::Input{};
}

// What the data carries at a frame.
pad::Input Combined(int port, int64_t frame) {
  pad::Input in = g_script.InputAt(port, frame);
  return g_live.empty() ? in : pad::Combine(in, LiveAt(port, frame));
}

void Apply(const pad::Event& e) {
  Port& p = g_ports[e.port];
  switch (e.type) {
    case pad::Event::kConnect: {
      // A new controller starts from default values: mode, lock, pressure, motors and any pending
      // request are lost. Only the open flag and the DMA address belong to the port and are
      // carried over.
      Port fresh;
      fresh.open = p.open;
      fresh.dma = p.dma;
      fresh.kind = e.kind;
      fresh.connected_at = e.frame;
      p = fresh;
      break;
    }
    case pad::Event::kDisconnect: {
      Port fresh;
      fresh.open = p.open;
      fresh.dma = p.dma;
      p = fresh;
      break;
    }
    case pad::Event::kAnalogButton:
      // The button does nothing while the mode is locked or a request is pending.
      if (HasModes(p.kind) && !p.locked && p.request == Request::kNone) {
        p.analog = !p.analog;
        // Pressure data exists only in analog mode, so leaving that mode switches it off.
        if (!p.analog) p.pressure = false;
      }
      break;
    // The error stays until a connect or disconnect replaces the port's state.
    case pad::Event::kError: p.error = true; break;
  }
}

// Brings both ports up to the current frame: script events, then finished requests.
void Update() {
  Ensure();
  int64_t now = Frame();
  const auto& events = g_script.Events();
  // If several frames have passed since the last call, all events due are applied in order. They
  // come before the requests, so a disconnect cancels a request that would have finished in the
  // same pass.
  while (g_next_event < events.size() && events[g_next_event].frame <= now)
    Apply(events[g_next_event++]);
  for (Port& p : g_ports) {
    if (p.request == Request::kNone || now < p.request_done) continue;
    // Failure is decided when the request finishes, not when it starts. The flag is used up, and
    // the port keeps its old mode, lock and pressure setting.
    p.last_failed = p.fail_next;
    p.fail_next = false;
    if (p.last_failed) {
      p.request = Request::kNone;
      continue;
    }
    switch (p.request) {
      case Request::kMode:
        p.analog = p.mode_offs == 1;
        // Any other lock value leaves the lock as it was.
        if (p.mode_lock == kPadModeLock) p.locked = true;
        if (p.mode_lock == kPadModeUnlock) p.locked = false;
        if (!p.analog) p.pressure = false;
        break;
      case Request::kPressOn: p.pressure = true; break;
      case Request::kPressOff: p.pressure = false; break;
      // An alignment request has nothing left to do, because its bytes were stored when it was
      // accepted.
      default: break;
    }
    p.request = Request::kNone;
  }
}

// Ports 0 and 1 with slot 0 exist. The update runs before the pointer is returned, so callers work
// with the state of the current frame.
Port* Get(int port, int slot) {
  if (port < 0 || port > 1 || slot != 0) return nullptr;
  Update();
  return &g_ports[port];
}

// The order of the tests sets the priority: a closed or empty port hides an error, and an error
// hides the search. A controller connected at frame 10 is searched for until frame 10 +
// kSearchFrames, shows kPadStateFindCtp1 for that one frame, and is then stable or executing.
int State(const Port& p) {
  if (!p.open || p.kind == Kind::kNone) return kPadStateDisconn;
  if (p.error) return kPadStateError;
  int64_t age = Frame() - p.connected_at;
  if (age < pad::kSearchFrames) return kPadStateFindPad;
  if (age == pad::kSearchFrames) return kPadStateFindCtp1;
  if (p.request != Request::kNone) return kPadStateExecute;
  return kPadStateStable;
}

// Data and requests are already accepted in the single kPadStateFindCtp1 frame, before the port is
// stable.
bool Present(const Port& p) {
  int s = State(p);
  return s == kPadStateFindCtp1 || s == kPadStateExecute || s == kPadStateStable;
}

int CurrentId(const Port& p) { return HasModes(p.kind) && p.analog ? 7 : 4; }

bool StartRequest(Port& p, Request r) {
  // One request at a time: a second is refused until Update has finished the first. Accepting one
  // also clears the failure of the one before.
  if (!Present(p) || p.request != Request::kNone) return false;
  p.request = r;
  p.last_failed = false;
  p.request_done = Frame() + pad::kRequestFrames;
  return true;
}

void Fill(const Port& p, int port, uint8_t* data) {
  std::memset(data, 0, kPadDataSize);
  pad::Input in = Combined(port, Frame());
  bool analog = HasModes(p.kind) && p.analog;
  bool pressure = analog && p.pressure;
  data[0] = 0;
  // The low digit counts the 16-bit words after the first two bytes: 1 for the buttons, 3 with the
  // four stick bytes, 9 with the pressures as well.
  data[1] = !analog ? 0x41 : pressure ? 0x79 : 0x73;
  // Button bits are inverted in the data, so a set bit in the input reads as 0. Buttons 0x4000
  // become 0xbfff, stored as 0xff and then 0xbf; with no button set both bytes are 0xff.
  uint16_t buttons = uint16_t(~in.buttons);
  data[2] = uint8_t(buttons & 0xff);
  data[3] = uint8_t(buttons >> 8);
  if (analog) {
    data[4] = in.rx;
    data[5] = in.ry;
    data[6] = in.lx;
    data[7] = in.ly;
  }
  if (pressure) std::memcpy(data + 8, in.pressure, pad::kPressureButtons);
}

}  // namespace

int scePadInit(int /*mode*/) {
  Update();
  g_initialised = true;
  return 1;
}

int scePadEnd() {
  Update();
  // The ports are closed but the controllers stay connected with their modes, so a later init and
  // open finds them as they were.
  for (Port& p : g_ports) p.open = false;
  g_initialised = false;
  return 1;
}

int scePadPortOpen(int port, int slot, void* dma_buffer) {
  Port* p = Get(port, slot);
  // Opening needs scePadInit first, and a port that is already open must be closed before it can
  // get another buffer.
  if (!p || !g_initialised || p->open || !dma_buffer) return 0;
  uint32_t addr = ee::AddrOf(dma_buffer);
  if (addr % 64) return 0;
  ee::Translate(addr, kPadDmaBufferSize);
  p->open = true;
  p->dma = addr;
  return 1;
}

int scePadPortClose(int port, int slot) {
  Port* p = Get(port, slot);
  if (!p || !p->open) return 0;
  p->open = false;
  return 1;
}

int scePadGetState(int port, int slot) {
  Port* p = Get(port, slot);
  return p ? State(*p) : kPadStateDisconn;
}

int scePadRead(int port, int slot, uint8_t* data) {
  Port* p = Get(port, slot);
  if (!data) return 0;
  // Without a present controller the data is zeroed except for 0xff in the first byte, where Fill
  // writes 0.
  if (!p || !Present(*p)) {
    std::memset(data, 0, kPadDataSize);
    data[0] = 0xff;
    return 0;
  }
  Fill(*p, port, data);
  // A present controller implies an open port, so the DMA address has been set by scePadPortOpen.
  std::memcpy(ee::Translate(p->dma, kPadDataSize), data, kPadDataSize);
  return kPadDataSize;
}

int scePadInfoMode(int port, int slot, int term, int offs) {
  Port* p = Get(port, slot);
  if (!p || !Present(*p)) return 0;
  switch (term) {
    case kPadInfoModeCurId: return CurrentId(*p);
    case kPadInfoModeCurExId: return HasModes(p->kind) ? CurrentId(*p) : 0;
    case kPadInfoModeCurExOffs: return HasModes(p->kind) && p->analog ? 1 : 0;
    // Offset -1 asks for the number of modes, 2. Offsets 0 and 1 give their ids, 4 digital and 7
    // analog, and match the `offs` of scePadSetMainMode.
    case kPadInfoModeIdTable:
      if (!HasModes(p->kind)) return 0;
      if (offs == -1) return 2;
      if (offs == 0) return 4;
      if (offs == 1) return 7;
      return 0;
    default: return 0;
  }
}

int scePadSetMainMode(int port, int slot, int offs, int lock) {
  Port* p = Get(port, slot);
  if (!p || !HasModes(p->kind) || (offs != 0 && offs != 1)) return 0;
  if (!StartRequest(*p, Request::kMode)) return 0;
  // Stored only after the request was accepted, so a refused call cannot change the parameters of
  // the one still pending.
  p->mode_offs = offs;
  p->mode_lock = lock;
  return 1;
}

int scePadGetReqState(int port, int slot) {
  Port* p = Get(port, slot);
  if (!p) return kPadReqFailed;
  if (p->request != Request::kNone) return kPadReqBusy;
  // A port that has had no request yet reports completion.
  return p->last_failed ? kPadReqFailed : kPadReqComplete;
}

int scePadInfoPressMode(int port, int slot) {
  Port* p = Get(port, slot);
  return p && Present(*p) && p->kind == Kind::kDualShock2 ? 1 : 0;
}

int scePadEnterPressMode(int port, int slot) {
  Port* p = Get(port, slot);
  // Pressure mode can be entered only from analog mode; leaving it has no such condition.
  if (!p || p->kind != Kind::kDualShock2 || !p->analog) return 0;
  return StartRequest(*p, Request::kPressOn) ? 1 : 0;
}

int scePadExitPressMode(int port, int slot) {
  Port* p = Get(port, slot);
  if (!p || p->kind != Kind::kDualShock2) return 0;
  return StartRequest(*p, Request::kPressOff) ? 1 : 0;
}

int scePadInfoAct(int port, int slot, int actno, int term) {
  Port* p = Get(port, slot);
  if (!p || !Present(*p) || !HasModes(p->kind)) return 0;
  // This query is about the controller as a whole and must come before the range check on the
  // motor number.
  if (actno == kPadActCount) return 2;
  // Placeholder descriptions: the small motor (on/off) and the large one (256 levels).
  static const int kInfo[2][4] = {{0, 1, 0, 1}, {1, 1, 1, 8}};
  if (actno < 0 || actno > 1 || term < 0 || term > 3) return 0;
  return kInfo[actno][term];
}

int scePadSetActAlign(int port, int slot, const uint8_t* data) {
  Port* p = Get(port, slot);
  if (!p || !data || !HasModes(p->kind)) return 0;
  if (!StartRequest(*p, Request::kAlign)) return 0;
  // The bytes are in place at once, although the request still reports busy, and they stay even if
  // it then fails.
  std::memcpy(p->align, data, 6);
  return 1;
}

int scePadSetActDirect(int port, int slot, const uint8_t* data) {
  Port* p = Get(port, slot);
  // Motor values need no request: they apply immediately and are accepted while another request is
  // pending.
  if (!p || !data || !Present(*p) || !HasModes(p->kind)) return 0;
  std::memcpy(p->motors, data, 6);
  return 1;
}

namespace pad {

void SetScript(const Script& script) {
  g_script = script;
  // The new script's events are read from the beginning, and those at or before the current frame
  // are applied by the next update. The ports keep their present state.
  g_next_event = 0;
}

bool LoadScriptFile(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read the pad script " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  Script s;
  // Parsing goes into a local script, so a file with errors leaves the current one in place.
  if (!Script::Parse(text.str(), &s, error)) return false;
  SetScript(s);
  return true;
}

void FailNextRequest(int port) {
  Update();
  // The flag hits whichever request finishes next, including one already pending. Connecting or
  // disconnecting clears it.
  g_ports[port & 1].fail_next = true;
}

namespace {

void ApplyLive(const Event& e) {
  // Script events of this frame must be applied before the live one, which is the order
  // RecordedScript reproduces. The event is recorded even when it has no effect on the port.
  Update();
  g_live_events.push_back(e);
  Apply(e);
}

}  // namespace

void Connect(int port, Kind kind) { ApplyLive(Event{Frame(), port & 1, Event::kConnect, kind}); }
void Disconnect(int port) {
  ApplyLive(Event{Frame(), port & 1, Event::kDisconnect, Kind::kNone});
}
void PressAnalogButton(int port) {
  ApplyLive(Event{Frame(), port & 1, Event::kAnalogButton, Kind::kNone});
}

void SetLiveInput(int port, const Input& input) {
  Ensure();
  port &= 1;
  int64_t now = Frame();
  // Only changes are stored, so calling this every frame with the same input does not make the
  // list grow.
  if (LiveAt(port, now) == input) return;
  // A second change in the same frame replaces the first when it is the newest entry for this
  // port.
  if (!g_live.empty() && g_live.back().frame == now && g_live.back().port == port) {
    g_live.back().input = input;
    return;
  }
  g_live.push_back(LiveChange{now, port, input});
}

Input InputNow(int port) { return Combined(port & 1, Frame()); }

std::string RecordedScript(int64_t last_frame) {
  std::vector<Event> events;
  for (const Event& e : g_script.Events())
    if (e.frame <= last_frame) events.push_back(e);
  events.insert(events.end(), g_live_events.begin(), g_live_events.end());
  // The sort is stable and live events were appended last, so within one frame the script's events
  // stay ahead of them.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  std::string text = "# pad input recorded from a run, frames 0-" + std::to_string(last_frame) +
                     "\n";
  for (const Event& e : events) text += FormatEvent(e);
  for (int port = 0; port < 2; ++port) {
    size_t next = 0;  // the live changes in frame order, walked once
    Input live;
    // Must be called with rising frames: `next` only moves forward and `live` keeps the port's
    // last change.
    auto at = [&](int64_t frame) {
      for (; next < g_live.size() && g_live[next].frame <= frame; ++next)
        if (g_live[next].port == port) live = g_live[next].input;
      return Combine(g_script.InputAt(port, frame), live);
    };
    int64_t first = 0;
    Input held = at(0);
    // Equal frames are joined into ranges. The extra step after the last frame closes the open
    // range: with last_frame 9 and a change at frame 4, the lines cover 0-3 and 4-9.
    for (int64_t frame = 1; frame <= last_frame + 1; ++frame) {
      Input now = frame <= last_frame ? at(frame) : Input{};
      if (frame <= last_frame && now == held) continue;
      text += FormatInput(first, frame - 1, port, held);
      first = frame;
      held = now;
    }
  }
  return text;
}

// These three read the port without an update, so they show the state left by the last call that
// made one. The pointers lead into the live port, and the bytes behind them change with later
// calls.
const uint8_t* Motors(int port) { return g_ports[port & 1].motors; }
const uint8_t* ActAlign(int port) { return g_ports[port & 1].align; }
bool ModeLocked(int port) { return g_ports[port & 1].locked; }

}  // namespace pad

/*
 * Starts and stops the device library with waited calls, keeping a running flag that a machine
 * reset clears.
 */
#include "platform/card/dbc.h"

#include "platform/card/client.h"

namespace dbc {
namespace {

struct State {
  uint64_t run = 0;
  bool running = false;
  card::RemoteCall call;
};

State& S() {
  static State s;
  if (s.run != card::RunSerial()) {
    s = State{};
    s.run = card::RunSerial();
  }
  return s;
}

}  // namespace

int Init() {
  State& s = S();
  // Cleared before connecting, so any failure below leaves Running false; only a reply with result
  // 0 sets it again.
  s.running = false;
  if (!card::Connect(&s.call, card::kDbcmanServer)) return -1;
  card::Prepare(s.call, 0);
  if (!card::CallAndWait(s.call, card::kDbcInit, 0, 0) || s.call.reply->result != 0) return -1;
  s.running = true;
  return 0;
}

void End() {
  State& s = S();
  if (s.running && card::Connected(s.call)) {
    card::Prepare(s.call, 0);
    card::CallAndWait(s.call, card::kDbcEnd, 0, 0);
  }
  s.running = false;
}

bool Running() { return S().running; }

}  // namespace dbc

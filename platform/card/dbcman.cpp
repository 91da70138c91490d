// DBCMAN: the device library's side on the I/O processor. The shooter's card module asks it
// whether the device bus is running.
#include <cstring>

#include "platform/card/module_server.h"

namespace card {
namespace {

struct Dbcman {
  ModuleServer server;
  bool running = false;
};

Dbcman& D() {
  static Dbcman d;
  return d;
}

void* Serve(int fno, void* buffer, int size) {
  Call c = OpenCall(D().server, buffer, size);
  switch (fno) {
    case kDbcInit: D().running = true; c.reply->result = 0; break;
    case kDbcEnd: D().running = false; c.reply->result = 0; break;
    default: c.reply->result = -1; break;
  }
  return c.reply;
}

}  // namespace

int DbcmanEntry(int, char**) {
  Dbcman& d = D();
  if (sif::ServerRegistered(kDbcmanServer)) return StartModuleServer(d.server);  // refused: resident
  d.running = false;
  d.server.module = "DBCMAN";
  d.server.number = kDbcmanServer;
  d.server.priority = kDbcmanPriority;
  d.server.func = Serve;
  d.server.request_bytes = sizeof(Request);  // its calls carry no data
  d.server.reply_bytes = sizeof(Reply);
  return StartModuleServer(d.server);
}

bool DbcmanRunning() { return D().running && ModuleLoaded("DBCMAN.IRX"); }

}  // namespace card

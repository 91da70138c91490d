// Test support for the I/O processor's sound servers: a disc on the host with the modules and
// the files a test needs, a machine run whose body is the main CPU's thread, and remote calls
// to the servers from it with 16- or 64-byte blocks in main memory.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/machine.h"
#include "platform/sif/rpc.h"

namespace srvtest {

// A disc tree under a fresh temporary directory: the modules the servers need, and `files`
// (host-relative paths such as "ZEPT/SOUND/IVB/A.IVB").
class Disc {
 public:
  explicit Disc(const std::string& tag, const std::map<std::string, std::vector<uint8_t>>& files = {});
  ~Disc();
  void Add(const std::string& path, const std::vector<uint8_t>& bytes);
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

// Mounts the disc, registers the modules and runs `body` on the main CPU's thread.
platform::RunResult Run(const Disc& disc, std::function<void()> body);

// Loads a module from "cdrom0:\ZEPT\MODULES\<name>;1" (retried until it loads).
void LoadModule(const char* name);
// Binds a client record, waiting until the server is registered.
void Bind(sceSifClientData* cd, uint32_t server);

// A waiting call with `size` bytes of `block` (16 or 64): the reply word.
int32_t Call(sceSifClientData* cd, uint32_t fno, const void* block, int size);
// A waiting call with word 0 = value in a 16-byte block.
int32_t CallValue(sceSifClientData* cd, uint32_t fno, uint32_t value = 0);
// A no-wait call; Poll returns true once it has completed, with its reply word.
void CallNoWait(sceSifClientData* cd, uint32_t fno, const void* block, int size);
bool Poll(sceSifClientData* cd, int32_t* reply);

// A 64-byte block holding a NUL-terminated string at `offset` after `prefix` bytes.
std::vector<uint8_t> NameBlock(const std::string& name, const std::vector<uint8_t>& prefix = {});

// Waits `usec` microseconds of virtual time on the main CPU's thread.
void WaitUs(int64_t usec);
// Waits until `done` holds, at most `usec`; false when it never did.
bool WaitFor(const std::function<bool()>& done, int64_t usec);

}  // namespace srvtest

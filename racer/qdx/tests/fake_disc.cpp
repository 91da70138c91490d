/*
 * Puts a disc in memory behind the file layer by installing a table of four callbacks as its file
 * device. An open looks its exact path up in the shared g_disc and gives out a descriptor, which
 * seeks, reads and closes then find in g_fds. Counters in g_disc use up scripted failures and
 * record the calls. InstallFakeDisc must run before files are added, because it starts from an
 * empty disc.
 */
#include "racer/qdx/tests/fake_disc.h"

#include <algorithm>
#include <cstring>

namespace qdxtest {

namespace {

FakeDisc g_disc;

struct Open {
  const std::vector<uint8_t>* data;
  int32_t pos;
};
std::map<int32_t, Open> g_fds;
int32_t g_next_fd = 3;

int32_t DiscOpen(const char* path, int32_t /*mode*/) {
  g_disc.opened.emplace_back(path);
  if (g_disc.open_failures > 0) {
    --g_disc.open_failures;
    return -1;
  }
  auto it = g_disc.files.find(path);
  if (it == g_disc.files.end()) return -1;
  // Keeps a pointer into the map, so the file must stay in g_disc.files while it is open.
  g_fds[g_next_fd] = {&it->second, 0};
  ++g_disc.open_now;
  return g_next_fd++;
}

int32_t DiscSeek(int32_t fd, int32_t offset, int32_t whence) {
  auto it = g_fds.find(fd);
  if (it == g_fds.end()) return -1;
  if (whence == 2 && g_disc.seek_failures > 0) {
    --g_disc.seek_failures;
    return -1;
  }
  const int32_t size = int32_t(it->second.data->size());
  const int32_t base = whence == 0 ? 0 : whence == 1 ? it->second.pos : size;
  it->second.pos = std::clamp(base + offset, 0, size);
  return it->second.pos;
}

int32_t DiscRead(int32_t fd, void* buffer, int32_t count) {
  ++g_disc.reads;
  auto it = g_fds.find(fd);
  if (it == g_fds.end()) return -1;
  Open& f = it->second;
  int32_t n = std::min<int32_t>(count, int32_t(f.data->size()) - f.pos);
  if (g_disc.short_reads > 0 && n > 0) {
    --g_disc.short_reads;
    // Halving cuts a 3000-byte read to 1500 and a one-byte read to 0.
    n /= 2;
  }
  if (n > 0) std::memcpy(buffer, f.data->data() + f.pos, size_t(n));
  f.pos += n;
  return n;
}

int32_t DiscClose(int32_t fd) {
  ++g_disc.closes;
  if (!g_fds.erase(fd)) return -1;
  --g_disc.open_now;
  return 0;
}

const QdxFileDevice kDevice = {DiscOpen, DiscSeek, DiscRead, DiscClose};

}  // namespace

FakeDisc& InstallFakeDisc() {
  g_disc = FakeDisc{};
  g_fds.clear();
  QdxFile_SetDevice(&kDevice);
  return g_disc;
}

void RemoveFakeDisc() { QdxFile_SetDevice(nullptr); }

}  // namespace qdxtest

/*
 * Starts threads, runs the remote-call loop and decodes request blocks for the sound servers. A
 * thread made with StartThread enters Serve, which registers a handler and does not return. For
 * the handler, Split takes the function number apart and Receive makes a bounded copy of the
 * request, which Word and Half then read. No state is kept here: callers own their Server records
 * and buffers.
 */
#include "iop/voicesrv/sound_server.h"

#include <cstring>
#include <string>

#include "platform/core/console.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/sound/libsd.h"

namespace sndsrv {

int StartThread(void (*entry)(void*), int priority, void* arg) {
  iop::ThreadParam p;
  p.attr = kThreadAttr;
  p.thread = entry;
  p.priority = priority;
  p.stacksize = kStackSize;
  int id = iop::CreateThread(p);
  if (id < 0) return id;
  int r = iop::StartThread(id, arg);
  // The thread exists but has not run, so it is deleted; after a negative result the caller has no
  // thread to clean up.
  if (r < 0) {
    iop::DeleteThread(id);
    return r;
  }
  return id;
}

const char* KernelErrorName(int code) {
  switch (code) {
    case iop::KE_NO_MEMORY: return "KE_NO_MEMORY\n";
    case iop::KE_ILLEGAL_ATTR: return "KE_ILLEGAL_ATTR\n";
    case iop::KE_ILLEGAL_STACK_SIZE: return "KE_ILLEGAL_STACK_SIZE\n";
    case iop::KE_ILLEGAL_CONTEXT: return "KE_ILLEGAL_CONTEXT\n";
    case iop::KE_ILLEGAL_PRIORITY: return "KE_ILLEGAL_PRIORITY\n";
    case iop::KE_ILLEGAL_ENTRY: return "KE_ILLEGAL_ENTRY\n";
    default: return nullptr;
  }
}

void Serve(Server* server, uint32_t number, iop::SifRpcFunc func) {
  iop::sceSifInitRpc(0);
  // The queue is tied to the calling thread, so Serve must be entered on the thread that is to do
  // the serving.
  iop::sceSifSetRpcQueue(&server->queue, iop::GetThreadId());
  iop::sceSifRegisterRpc(&server->serve, number, func, iop::HostPtr<void>(server->buffer), kBlockBytes,
                         nullptr, nullptr, &server->queue);
  iop::sceSifRpcLoop(&server->queue);
}

// The parts are masked but not shifted: 0x325 gives group 0x300, command 0x20 and channel 5.
Function Split(int fno) {
  uint32_t f = uint32_t(fno);
  return Function{f & 0xf00, f & 0xf0, f & 0xf};
}

uint32_t Block::Word(int index) const {
  uint32_t w;
  std::memcpy(&w, bytes + 4 * index, 4);
  return w;
}

uint16_t Block::Half(int offset) const {
  uint16_t h;
  std::memcpy(&h, bytes + offset, 2);
  return h;
}

Block Receive(const void* buffer, int size) {
  Block b;
  if (buffer && size > 0) std::memcpy(b.bytes, buffer, size_t(size < int(kBlockBytes) ? size : int(kBlockBytes)));
  return b;
}

bool CopyName(const uint8_t* field, size_t field_size, char* out, size_t out_size) {
  const void* nul = std::memchr(field, 0, field_size);
  if (!nul) return false;
  size_t len = size_t(static_cast<const uint8_t*>(nul) - field);
  // The NUL needs room too: a name of 15 characters fits 16 bytes, one of 16 does not.
  if (len + 1 > out_size) return false;
  std::memcpy(out, field, len + 1);
  return true;
}

bool AppendName(char* out, size_t out_size, const char* suffix) {
  size_t a = std::strlen(out), b = std::strlen(suffix);
  if (a + b + 1 > out_size) return false;
  std::memcpy(out + a, suffix, b + 1);
  return true;
}

void PrintNamed(const char* message, const char* name) {
  // The finished text is printed through a fixed "%s" format, so a percent sign in a name is not
  // interpreted.
  std::string text = message;
  size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name ? name : "");
  platform::Printf("%s", text.c_str());
}

void SetMasterVolume(int core, uint32_t value) {
  iop::sceSdSetParam(uint16_t(sd::kMasterLeft + core), uint16_t(value >> 16));
  iop::sceSdSetParam(uint16_t(sd::kMasterRight + core), uint16_t(value & 0xffff));
}

}  // namespace sndsrv

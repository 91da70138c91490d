// The remote calls between the card libraries of the main CPU and their modules on the I/O
// processor: the servers, the function numbers and the request and reply records.
//
// Every call carries one request record, followed by up to kChunkBytes of data (the bytes of a
// write); every reply one reply record, followed by up to kChunkBytes of data (the bytes of a
// read, directory entries). A library request that moves more data is sent as several calls.
#pragma once

#include <cstdint>

#include "platform/card/store.h"

namespace card {

// Server numbers of the modules (our own).
constexpr uint32_t kDbcmanServer = 0x80000c00;  // DBCMAN: the device library's side
constexpr uint32_t kMc2Server = 0x80000c01;     // MC2_S1: the shooter's card library's side
constexpr uint32_t kMcservServer = 0x80000c02;  // MCSERV: the racer's card library's side

// Server thread priorities of the modules.
constexpr int kDbcmanPriority = 32;
constexpr int kMc2Priority = 34;
constexpr int kMcservPriority = 38;

constexpr uint32_t kChunkBytes = 8192;

// Request flags: which of the caller's pointers were given (the module sees only the request).
constexpr uint32_t kHasPath = 0x1;     // `path` holds the caller's text
constexpr uint32_t kHasBuffer = 0x2;   // a data buffer, entry table or out-block was given
constexpr uint32_t kHasCount = 0x4;    // an out-word for a count was given
constexpr uint32_t kPathTooLong = 0x8; // the caller's text did not fit
// A write longer than a call carries comes in pieces; the module gathers them and writes the
// card once, whole, at the last piece, so a failing write changes nothing.
constexpr uint32_t kFirstPiece = 0x10;
constexpr uint32_t kLastPiece = 0x20;

struct Request {
  uint32_t sequence;  // echoed by the reply
  int32_t target;     // socket, port or descriptor
  uint32_t flags;
  int32_t args[5];
  char path[kMaxPathLength + 1];  // zero-terminated
};
static_assert(sizeof(Request) == 1056);

struct Reply {
  uint32_t sequence;  // the request's; 0 until a reply came
  int32_t result;
  int32_t values[6];
};
static_assert(sizeof(Reply) == 32);

constexpr uint32_t kRequestBytes = sizeof(Request) + kChunkBytes;
constexpr uint32_t kReplyBytes = sizeof(Reply) + kChunkBytes;

// Device library (DBCMAN).
constexpr int kDbcInit = 1;
constexpr int kDbcEnd = 2;

// The shooter's library (MC2_S1): the control functions; requests use their command number.
constexpr int kMc2Init = 0x80;
constexpr int kMc2End = 0x81;
constexpr int kMc2CreateSocket = 0x82;  // args: device, connection, port
constexpr int kMc2DeleteSocket = 0x83;

// The racer's library (MCSERV): initialisation; commands use their command number.
constexpr int kMcInit = 0x80;

}  // namespace card

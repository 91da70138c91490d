// MCMAN: the racer's card driver on the I/O processor. It keeps each port's state (current
// directory, the card of the last get-info, where a listing goes on) and the open files, and
// does the card work of each command; MCSERV calls it from its server thread once the card's
// time has passed. Results are the racer's library's (mc::kRes*).
#pragma once

#include <cstdint>
#include <string>

#include "platform/card/mc.h"

namespace card::mcman {

// Forgets every port state and open file.
void Reset();

// `path` is null when the request carried no usable text.
int32_t GetInfo(int port, int32_t* type, int32_t* free_clusters, int32_t* formatted);
// An open that truncates (mc::kTruncate with writing) empties the file when its first write
// reaches the card, which then replaces the old contents in one step (Card::WriteOver), or at
// the close when nothing was written: a save killed between the open and its write leaves the
// earlier contents, never an empty file. Until then the descriptor reads the file as empty.
int32_t Open(int port, const std::string* path, int mode);
int32_t Close(int fd);
int32_t Seek(int fd, int offset, int origin);
// `buffer` is null when the caller gave none; `size` as the caller gave it.
int32_t Read(int fd, void* buffer, int size);
// A write in pieces (see kFirstPiece): the pieces are gathered and the file written at the last.
int32_t Write(int fd, const void* buffer, int size, bool first_piece, bool last_piece);
int32_t Flush(int fd);
int32_t MkDir(int port, const std::string* path);
// `previous` (1024 bytes) gets the port's previous directory, when not null.
int32_t ChDir(int port, const std::string* path, char* previous);
int32_t GetDir(int port, const std::string* pattern, int mode, int max_entries, mc::DirEntry* table);
int32_t Delete(int port, const std::string* path);
int32_t Format(int port, bool format);

}  // namespace card::mcman

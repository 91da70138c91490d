// Memory cards holding the shooter's save set, made with the game's own save record and the
// platform's card store: the directory "/DUDOVA-20417" with "orin.ico", the empty marker
// "DUDOVA-20417", "telvoda" (the 324-byte record with its checksum) and "icon.sys", written in
// the order the game writes them.
#pragma once

#include <string>

#include "shooter/frontend/saverecord.h"

namespace savecard {

// The defaults with marks a run can tell apart: the NORMAL table's top row 50000 "SAV" in
// round 7, five lives, the USA country setting and the lab items 0 and 4 bought.
GameSaveRecord SampleRecord();

// Writes the save set holding `record` (its checksum computed here) onto the card in host
// directory `dir`, a new formatted card when the directory is missing or empty. False with a
// message when the card cannot be opened or a file cannot be written.
bool WriteSaveCard(const std::string& dir, const GameSaveRecord& record, std::string* error);

// Writes a full card into host directory `dir` (a new formatted card when it is missing or empty):
// one file "/BISLPS-99999FULL/BISLPS-99999FULL" takes the room until `free_clusters` 1-KB
// clusters are left. False with a message when the card cannot be opened, is too full already,
// or the file cannot be written.
bool WriteFullCard(const std::string& dir, int free_clusters, std::string* error);

// The clusters a full card leaves: one fewer than a new racer save asks for (97).
constexpr int kFullCardFreeClusters = 96;

}  // namespace savecard

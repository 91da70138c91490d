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

}  // namespace savecard

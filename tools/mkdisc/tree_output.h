// Writing the sample disc as a host directory tree: one host file per disc file, directories as
// on the disc. A target that already holds anything other than files and directories of this
// same disc is refused, and a refused or failed write leaves the target as it was: the tree is
// written beside it first and moved into place at the end.
#pragma once

#include <string>

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

// Checks that `target` may take the disc: it does not exist (its parent does), or it is a
// directory holding only this disc's files and directories. False with `error` set otherwise.
bool CheckTreeTarget(const DiscTree& tree, const std::string& target, std::string* error);

// Writes the tree to `target` (after CheckTreeTarget). False with `error` set; nothing changes
// then.
bool WriteTree(const DiscTree& tree, const std::string& target, std::string* error);

}  // namespace mkdisc

// Writing the sample disc as an ISO 9660 image (with libisofs): level 2 names with version ";1",
// no extensions, every time stamp fixed, so the image is the same bytes on every run.
#pragma once

#include <string>

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

// The image's volume name.
extern const char kVolumeId[];

// Checks that `file` may take the image: it does not exist (its directory does), or it is an
// earlier image of this tool (an ISO 9660 volume named kVolumeId). False with `error` set.
bool CheckIsoTarget(const std::string& file, std::string* error);

// Writes the image (after CheckIsoTarget); false with `error` set, and nothing changes then.
bool WriteIso(const DiscTree& tree, const std::string& file, std::string* error);

}  // namespace mkdisc

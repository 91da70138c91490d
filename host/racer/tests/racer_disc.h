// The racer tests' disc: the racer's boot files (the I/O processor's image, the module files, the
// effect banks, the pause picture) and the card screens' pack of the sample disc.
#pragma once

#include <string>

#include "iop/voicesrv/tests/server_fixture.h"

namespace racertest {

srvtest::Disc RacerDisc(const std::string& tag);

}  // namespace racertest

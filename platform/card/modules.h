// The card modules of the I/O processor: DBCMAN and MC2_S1 (the shooter's device library and
// card library sides), MCMAN and MCSERV (the racer's card driver and its server).
//
// RegisterModules makes their code the loader's host modules; the program calls it at start-up,
// before it loads them (see sif::RegisterModule): until then their loads fail with
// kLoadNoModule. Loaded, DBCMAN,
// MC2_S1 and MCSERV each start a server thread that serves their library's remote calls; MCMAN
// holds the racer's card state (ports, open files) that MCSERV works on, so MCSERV refuses to
// start the library without it.
#pragma once

namespace card {

void RegisterModules();

}  // namespace card

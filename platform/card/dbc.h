// The device library: the console's device bus that the shooter's card library rides on. Its
// side on the I/O processor is the module DBCMAN; the card module MC2_S1 works only while the
// library runs.
#pragma once

namespace dbc {

// Starts the device library through DBCMAN (a remote call, waited for): 0, or -1 when DBCMAN
// is not loaded. Calling it again is harmless.
int Init();
// Stops it; the card library's requests are refused afterwards.
void End();
bool Running();

}  // namespace dbc

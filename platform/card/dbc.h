// The device library: the console's device bus that the shooter's card library rides on. Its
// card side is what mc2 needs running; it holds no other state here.
#pragma once

namespace dbc {

// Starts the device library; 0. Calling it again is harmless.
int Init();
// Stops it; the card library's requests are refused afterwards.
void End();
bool Running();

}  // namespace dbc

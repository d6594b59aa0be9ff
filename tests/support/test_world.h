#pragma once
// The service connections every test program starts with: the ones the program's
// start-up makes between layers whose providers need no device or game folder.

namespace tv {

void ConnectTestWorld();

} // namespace tv

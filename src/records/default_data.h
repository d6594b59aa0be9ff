#pragma once
// Rebuilding a missing data folder from the pristine default folder.

namespace tv {

// True when a data folder exists afterwards. With data\ present nothing is asked.
// With default\ present and data\ missing the player is asked; on Yes default\ is
// copied into a temporary sibling folder that is renamed to data\ only when the
// whole copy succeeded, so a failed copy leaves no data\ behind.
bool CreateDefaultData();

} // namespace tv

// How many processors this process may run on, and whether the machine has
// any to spare.
#pragma once

// The processors of the process's affinity mask (so a run pinned to two
// cores counts two), at least 1.
int PlatformCpuCount();
// True when the processors this process may use are all taken already: the
// load over the last minute is at least the number of processors of its
// affinity mask (PlatformCpuCount), however many more the machine has.
bool PlatformMachineBusy();

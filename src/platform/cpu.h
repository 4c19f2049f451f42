// How many processors this process may run on.
#pragma once

// The processors of the process's affinity mask (so a run pinned to two
// cores counts two), at least 1.
int PlatformCpuCount();

#include "platform/cpu.h"

#include <sched.h>
#include <unistd.h>

#include <cstdlib>

#include <thread>

int PlatformCpuCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

bool PlatformMachineBusy() {
  double load[1];
  return getloadavg(load, 1) == 1 && load[0] >= static_cast<double>(PlatformCpuCount());
}

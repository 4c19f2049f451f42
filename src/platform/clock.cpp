// Calendar time for the log and the millisecond clock behind every wait.
#include "platform/clock.h"

#include <chrono>
#include <ctime>

#include "platform/display.h"

CalendarTime GetCalendarTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return CalendarTime{local.tm_wday, local.tm_mon,  local.tm_mday, local.tm_hour,
                      local.tm_min,  local.tm_sec,  local.tm_year + 1900};
}

// Headless runs must not depend on how fast the machine is: their clock only
// moves when the program waits, so a test sees the same timings every time.
static uint32_t VirtualTicks = 0;

void AdvanceVirtualClock(uint32_t ms) { VirtualTicks += ms; }

uint32_t PlatformTicks() {
  if (HeadlessBackend()) return VirtualTicks;
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

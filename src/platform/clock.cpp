// Calendar time for the log and the millisecond clock behind every wait.
#include "platform/clock.h"

#include <chrono>
#include <ctime>

#include "platform/backend.h"

CalendarTime GetCalendarTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Only the year needs shifting: a tm_year of 126 becomes 2026.
  return CalendarTime{local.tm_wday, local.tm_mon,  local.tm_mday, local.tm_hour,
                      local.tm_min,  local.tm_sec,  local.tm_year + 1900};
}

uint32_t PlatformTicks() { return ActiveBackend->ticks(); }

uint32_t WallClockTicks() {
  using namespace std::chrono;
  // Set by the first call, so ticks start near 0 and ignore changes to the system time.
  static const steady_clock::time_point start = steady_clock::now();
  // Wraps after 2^32 ms, about 49.7 days; unsigned subtraction still gives shorter intervals
  // correctly.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

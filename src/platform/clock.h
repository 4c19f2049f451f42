// Calendar time for the log, and the millisecond clock behind delays.
#pragma once
#include <cstdint>

struct CalendarTime {
  int weekday;  // 0 = Sunday
  int month;    // 0 = January
  int day;      // 1..31
  int hour, minute, second;
  int year;     // e.g. 2026
};
CalendarTime GetCalendarTime();

// Milliseconds since some fixed point; virtual (advanced only by delay) on
// the headless backend.
uint32_t PlatformTicks();

// Weak stand-ins for functions whose owners have not landed them yet, so
// that the tests link; the real definitions replace them.
#include <cmath>
#include <cstdint>

__attribute__((weak)) int16_t VectorLength(int dx, int dy) {
  return static_cast<int16_t>(std::hypot(dx, dy) + 0.5);
}

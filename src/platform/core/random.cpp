// PCG32 (one stream): small, fast, and the same on g++ and on the web's libc++,
// unlike the standard library's distributions.
#include "platform/core/random.h"

namespace egg {
namespace {
uint64_t state = 0x853c49e6748fea9bULL;
constexpr uint64_t kIncrement = 0xda3e39cb94b95bdbULL;
}  // namespace

void Random::InitState(uint32_t seed) {
  state = 0;
  NextUInt();
  state += seed;
  NextUInt();
}

uint32_t Random::NextUInt() {
  uint64_t old = state;
  state = old * 6364136223846793005ULL + kIncrement;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::value() {
  // 24 random bits over (2^24 - 1) so that both 0 and 1 can come out.
  return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float a, float b) { return a + (b - a) * value(); }

int Random::Range(int a, int b) {
  if (b <= a) return a;
  auto span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
  // Lemire's multiply-shift with rejection: unbiased for every span.
  uint64_t m = static_cast<uint64_t>(NextUInt()) * span;
  auto low = static_cast<uint32_t>(m);
  if (low < span) {
    uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = static_cast<uint64_t>(NextUInt()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(a + static_cast<int64_t>(m >> 32));
}

}  // namespace egg

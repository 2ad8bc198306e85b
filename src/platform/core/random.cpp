// PCG32 (one stream): small, fast, and the same on g++ and on the web's libc++,
// unlike the standard library's distributions.
#include "platform/core/random.h"

namespace egg {
namespace {
uint64_t state = 0x853c49e6748fea9bULL;
constexpr uint64_t kIncrement = 0xda3e39cb94b95bdbULL;

uint32_t Next(uint64_t& s) {
  uint64_t old = s;
  s = old * 6364136223846793005ULL + kIncrement;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

void Seed(uint64_t& s, uint32_t seed) {
  s = 0;
  Next(s);
  s += seed;
  Next(s);
}

float Value(uint64_t& s) {
  // 24 random bits over (2^24 - 1) so that both 0 and 1 can come out.
  return static_cast<float>(Next(s) >> 8) / 16777215.0f;
}

int IntRange(uint64_t& s, int a, int b) {
  if (b <= a) return a;
  auto span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
  // Lemire's multiply-shift with rejection: unbiased for every span.
  uint64_t m = static_cast<uint64_t>(Next(s)) * span;
  auto low = static_cast<uint32_t>(m);
  if (low < span) {
    uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = static_cast<uint64_t>(Next(s)) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(a + static_cast<int64_t>(m >> 32));
}
}  // namespace

void Random::InitState(uint32_t seed) { Seed(state, seed); }
uint32_t Random::NextUInt() { return Next(state); }
float Random::value() { return Value(state); }
float Random::Range(float a, float b) { return a + (b - a) * value(); }
int Random::Range(int a, int b) { return IntRange(state, a, b); }

void RandomStream::InitState(uint32_t seed) { Seed(state_, seed); }
uint32_t RandomStream::NextUInt() { return Next(state_); }
float RandomStream::value() { return Value(state_); }
float RandomStream::Range(float a, float b) { return a + (b - a) * value(); }
int RandomStream::Range(int a, int b) { return IntRange(state_, a, b); }

}  // namespace egg

/*
 * Supplies seeds from the system's random device and normally distributed floats from an engine.
 * UrandomReader holds its file descriptor from construction to destruction.
 */
#include "backends/host/math/random.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

namespace {
constexpr char kUrandom[] = "/dev/urandom";
}  // namespace

UrandomReader::UrandomReader() {
  do {
    fd_ = ::open(kUrandom, O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  CHECK(fd_ >= 0) << "cannot open " << kUrandom << ": " << std::strerror(errno);
}

UrandomReader::~UrandomReader() { ::close(fd_); }

uint32_t UrandomReader::Next() {
  unsigned char bytes[4];
  size_t got = 0;
  // read may return fewer bytes than asked or be interrupted by a signal, so bytes are collected
  // until four are there.
  while (got < sizeof(bytes)) {
    const ssize_t n = ::read(fd_, bytes + got, sizeof(bytes) - got);
    if (n < 0 && errno == EINTR) continue;
    CHECK(n > 0) << "cannot read " << kUrandom << ": "
                 << (n == 0 ? "end of file" : std::strerror(errno));
    got += static_cast<size_t>(n);
  }
  uint32_t v;
  std::memcpy(&v, bytes, sizeof(v));
  return v;
}

float PolarNormal::Next(RandomEngine* engine) {
  // One pass yields two values; the second waits in saved_, so the next call does not touch the
  // engine.
  if (has_saved_) {
    has_saved_ = false;
    return saved_;
  }
  const float two_pow_minus_63 = static_cast<float>(kTwoPowMinus64 * 2.0);
  float u;
  float v;
  float s;
  // Points outside the unit circle are drawn again, as is s = 0, for which log(s) / s is
  // undefined.
  do {
    u = static_cast<float>((*engine)()) * two_pow_minus_63 - 1.f;
    v = static_cast<float>((*engine)()) * two_pow_minus_63 - 1.f;
    s = u * u + v * v;
  } while (s > 1.f || s == 0.f);
  const float f = std::sqrt(-2.f * std::log(s) / s);
  saved_ = v * f;
  has_saved_ = true;
  return u * f;
}

uint64_t Urandom53BitSeed() {
  UrandomReader reader;
  const uint64_t a = reader.Next();
  const uint64_t b = reader.Next();
  // The 21 low bits of a above the 32 of b make 53, which a double holds exactly.
  return ((a & ((uint64_t{1} << 21) - 1)) << 32) | b;
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik

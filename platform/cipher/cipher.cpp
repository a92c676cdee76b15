#include "platform/cipher/cipher.hpp"

#include <cstdint>

namespace vorel::platform {
namespace {

// splitmix64: a well-mixed 64-bit stream from one seed.
std::uint64_t next(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// FNV-1a over the key: every byte of the key changes the whole stream.
std::uint64_t seedOf(std::string_view key) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : key) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h ^ (static_cast<std::uint64_t>(key.size()) << 56);
}

}  // namespace

std::string cipher(std::string_view bytes, std::string_view key) {
  std::string out(bytes);
  std::uint64_t state = seedOf(key);
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i % 8 == 0) word = next(state);
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) ^ static_cast<unsigned char>(word >> (8 * (i % 8))));
  }
  return out;
}

}  // namespace vorel::platform

// SHA-256, the hash that chains the journal's records: 32 bytes over any bytes, fed in pieces
// of any size. A small implementation of our own, checked against the published test vectors.
#ifndef VELP_SHARED_BASE_SHA256_H_
#define VELP_SHARED_BASE_SHA256_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velp {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
 public:
  Sha256();

  // Adds bytes to what is hashed; pieces of any size give what one piece of them all gives.
  Sha256& Update(std::span<const uint8_t> bytes);
  Sha256& Update(std::string_view bytes);

  // The hash of everything added. The object is spent: make a new one for the next hash.
  Sha256Digest Finish();

 private:
  void Block(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes added
};

// The digest as 64 lower-case hex digits.
std::string HexText(std::span<const uint8_t> bytes);

}  // namespace velp

#endif  // VELP_SHARED_BASE_SHA256_H_

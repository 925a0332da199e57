// SHA-256 against the published test vectors, messages around the padding's block edges, and
// pieces of every size giving what one piece gives.
#include "shared/base/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace velp {
namespace {

// Hashes the message in a single Update. The temporary hasher lives until the end of the whole
// expression, so chaining the calls is fine.
std::string Hash(std::string_view message) { return HexText(Sha256().Update(message).Finish()); }

// Padding takes at least 9 bytes, one marker and eight for the length. So 55 + 9 = 64 fits one
// block and 56 + 9 = 65 needs a second. 119 and 120 are the same edge one block later: 128 fits
// two blocks, 129 needs a third.
TEST(Sha256Test, KnownDigests) {
  struct Row {
    const char* name;
    std::string message;
    const char* digest;
  } rows[] = {
      {"one block", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"a million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      // The length fits the first block's end (55), just does not (56), and fills it (64).
      {"55 bytes", std::string(55, 'x'),
       "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {"56 bytes", std::string(56, 'x'),
       "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
      {"63 bytes", std::string(63, 'x'),
       "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
      {"64 bytes", std::string(64, 'x'),
       "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
      {"119 bytes", std::string(119, 'x'),
       "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
      {"120 bytes", std::string(120, 'x'),
       "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Hash(row.message), row.digest);
  }
}

TEST(Sha256Test, PiecesOfAnySizeGiveTheSameDigest) {
  std::string message;
  // The step 31 is odd, so the byte values repeat only after 256 bytes. Blocks that are swapped,
  // lost or read twice therefore change the digest.
  for (int i = 0; i < 300; ++i) message += static_cast<char>(i * 31 + 7);
  const std::string whole = Hash(message);
  // Sizes up to 130 cover pieces smaller than a block, exactly one block (64), exactly two (128)
  // and a little more, so buffered and direct input meet in many ways.
  for (size_t piece = 1; piece <= 130; ++piece) {
    SCOPED_TRACE(piece);
    Sha256 h;
    for (size_t at = 0; at < message.size(); at += piece) {
      // substr shortens the last piece by itself: with pieces of 130 the 300 bytes go in as 130,
      // 130 and 40.
      h.Update(std::string_view(message).substr(at, piece));
    }
    EXPECT_EQ(HexText(h.Finish()), whole);
  }
}

}  // namespace
}  // namespace velp

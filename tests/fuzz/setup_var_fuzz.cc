// Setup.Var as velparse reads it, and the setup block as the station takes it from the
// environment: any text is read to a block or a failure naming its line, never more.
#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/parser.h"
#include "shared/base/setup_block.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velp;
  const std::string text(fuzz::AsText(data, size));
  setup::StringLines lines(text);
  const setup::ParseResult result = setup::ParseSetupLines(lines);
  if (result.failure && result.failure->Message().empty()) fuzz::Broken("a failure without words");
  // The block handed over survives its encoding.
  const std::string encoded = EncodeSetupBlock(result.block);
  const std::optional<SetupBlock> decoded = DecodeSetupBlock(encoded);
  if (!decoded || EncodeSetupBlock(*decoded) != encoded) fuzz::Broken("setup block round trip");
  // And a block text from elsewhere is taken or refused, nothing else.
  if (const std::optional<SetupBlock> other = DecodeSetupBlock(text)) {
    (void)EncodeSetupBlock(*other);
  }
  return 0;
}

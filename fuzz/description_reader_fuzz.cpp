// Fuzz target of the model-description reader: statement reader, value
// scanners, keyword handlers and option nodes, as the driver reads a whole
// data file (a refused one says why). The first byte chooses the
// ANSI code page (odd: 932, so that double-byte characters are read; even:
// 1252); the rest is the description text.
#include <cstddef>
#include <cstdint>

#include "common/description/desc_parse.h"
#include "platform/sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1u << 20) return 0;
  kelp::sandbox::SetAnsiCodePage(data[0] & 1 ? 932 : 1252);
  const uint8_t* text = data + 1;
  uint32_t length = static_cast<uint32_t>(size - 1);
  int refusal = kDescAccepted;
  DescParseState* state = DescParseWhole(text, length, &refusal);
  if ((state != nullptr) != (refusal == kDescAccepted) || (state != nullptr) != !*DescRefusalText(refusal))
    __builtin_trap();
  DescFreeParseState(state);
  WCHAR version[16] = {};
  DescProbeBufferVersion(text, length, version);
  return 0;
}

// The rule compiler and the block builder over any description text: every
// parse must give a block that the checked relocation accepts, and the block
// is walked whole.
#include <cstdint>
#include <cstdlib>

#include "common/description/compiled_image.h"
#include "common/description/desc_parse.h"
#include "tests/support/desc_image_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  DescParseState* state = DescParseBuffer(data, static_cast<uint32_t>(size));
  if (!state) return 0;
  CompiledDescription* block = DescSerialize(state);
  DescFreeParseState(state);
  if (!block) return 0;
  if (!DescRelocate(block, block->header.size)) std::abort();  // the builder made a block it cannot read
  DescDumpImage(block);
  DescFreeBlock(block);
  return 0;
}

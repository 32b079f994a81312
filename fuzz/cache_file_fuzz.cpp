// The loader of compiled-description cache files: any bytes that pass the
// file's size check go through the checked relocation, and a block it accepts
// is walked whole.
#include <cstdint>
#include <cstring>

#include "common/description/compiled_image.h"
#include "tests/support/desc_image_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size <= kDescHeaderSize || size >= kDescMaxBlockSize) return 0;
  auto* block = static_cast<CompiledDescription*>(GlobalAlloc(GPTR, size));
  if (!block) return 0;
  std::memcpy(block, data, size);
  // A file whose size field differs from its length is never relocated; give
  // every input that chance.
  DescSetField<uint32_t>(block, 32, static_cast<uint32_t>(size));
  if (DescRelocate(block, static_cast<uint32_t>(size))) DescDumpImage(block);
  DescFreeBlock(block);
  return 0;
}

/*
 * Classifies paper codes and turns stored custom-size codes into slot numbers, reading the
 * context's raw settings where needed.
 */
#include "common/validators/paper_codes.h"

#include "common/derived/custom_paper.h"
#include "common/optionkeys/option_keys.h"

namespace {

// Only the low 32 bits of the raw value count; code 384 gives 0 and 393 gives 9.
int StoredSizeIndex(UINT64 raw) {
  const auto code = static_cast<DWORD>(raw);
  return OptIsStoredPaperCode(code) ? static_cast<int>(code - kPaperStoredFirst) : -1;
}

}  // namespace

int ValIsUserPaperCode(DWORD code, const DriverContext* ctx) {
  // Rejected before the scan, so a slot whose code is 0 cannot match.
  if (code == 0) return 0;
  const int count = OptCustomPaperSlotCount(ctx);
  for (int slot = 0; slot < count; ++slot)
    if (OptCustomPaperCode(slot, count, ctx) == code) return 1;
  return 0;
}

int ValIsFollowPaperSize(DWORD code) { return code == kValFollowPaperSize ? 1 : 0; }

int ValIsCustomPaperCode(DWORD code) {
  return code == kPaperCustom || code == kPaperPrintFree || OptIsStoredPaperCode(code) ? 1 : 0;
}

int ValGetPaperSizeUserIndex(const DriverContext* ctx) {
  return StoredSizeIndex(OptGetRaw(ctx, opt::dmPaperSize));
}

int ValGetOutPaperUserIndex(const DriverContext* ctx) {
  return StoredSizeIndex(OptGetRaw(ctx, opt::kdmOutPaperSize));
}

// Text-field character test.
#include "common/derived/input_char.h"

#include "common/tables/capability_set.h"

namespace {
constexpr UINT kCapabilityEightBitText = 2;
}  // namespace

BOOL DerIsValidInputCharWith(WCHAR ch, int kind, bool eightBit) {
  if (kind != kInputCharNoQuote && kind != kInputCharAny) return FALSE;
  const unsigned c = static_cast<unsigned>(ch);
  // Backspace lies below 0x20, so it must be accepted before the range test, which would refuse
  // it.
  if (c == 0x08) return TRUE;  // backspace
  const unsigned last = eightBit ? 0xFF : 0x7E;
  if (c < 0x20 || c > last) return FALSE;
  if (kind == kInputCharAny) return TRUE;
  // Only the no-quote kind gets this far. The colon is inside both ranges, so it needs its own
  // test on the text mode.
  if (c == '"') return FALSE;
  if (c == ':') return eightBit ? TRUE : FALSE;
  return TRUE;
}

BOOL StrIsValidInputChar(WCHAR ch, int kind) {
  return DerIsValidInputCharWith(ch, kind, CtxHasCapability(kCapabilityEightBitText));
}

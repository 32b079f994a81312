// Device character-set codes.
#include "common/lookup/charset_codes.h"

namespace {

struct CharsetRow {
  uint32_t windowsCharset;
  uint32_t deviceCode;
};

// Windows character-set numbers as the GDI headers define them.
constexpr CharsetRow kCharsets[] = {
    {128, 1},   // SHIFTJIS_CHARSET
    {0, 2},     // ANSI_CHARSET
    {238, 3},   // EASTEUROPE_CHARSET
    {161, 4},   // GREEK_CHARSET
    {204, 5},   // RUSSIAN_CHARSET
    {162, 6},   // TURKISH_CHARSET
    {186, 7},   // BALTIC_CHARSET
    {134, 8},   // GB2312_CHARSET
    {136, 9},   // CHINESEBIG5_CHARSET
    {177, 10},  // HEBREW_CHARSET
    {178, 11},  // ARABIC_CHARSET
    {222, 12},  // THAI_CHARSET
    {130, 13},  // JOHAB_CHARSET
    {129, 13},  // HANGUL_CHARSET
};

}  // namespace

uint32_t LkpCharsetDeviceCode(uint32_t windowsCharset) {
  for (const CharsetRow& r : kCharsets) {
    if (r.windowsCharset == windowsCharset) return r.deviceCode;
  }
  return 0;
}

DWORD StrGetAnsiCharsetCode() {
  CHARSETINFO info{};
  if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(GetACP())), &info,
                            TCI_SRCCODEPAGE)) {
    return 0;
  }
  return LkpCharsetDeviceCode(info.ciCharset);
}

/*
 * Decides for each kind of stored option value whether it stays or gives way to a default. Most
 * handlers reduce their rule to one condition and pass it to KeepOrStore, which honours it only in
 * check mode. The answer tells the caller what happened: 1 means the value was kept, and 0 comes
 * from the paths that store a replacement, or from the handler that does nothing. Replacements are
 * written raw, without another check of the new value.
 */
#include "common/validators/reset_handlers.h"

#include "common/optionkeys/option_keys.h"
#include "common/text/ui_language.h"
#include "common/units/length_units.h"
#include "common/validators/paper_codes.h"
#include "common/validators/public_field_checks.h"
#include "common/validators/value_helpers.h"

namespace {

constexpr DWORD kMarginLimitTenthMm = 500;  // 50 mm
constexpr LONG kLastStandardPaper = 118;

int Store(DriverContext* ctx, OptionKey* key, DWORD value) {
  OptStoreRaw(ctx, key, value);
  return 0;
}

// Keeps the value in check mode when `keep` holds; otherwise stores the default.
int KeepOrStore(bool keep, int mode, DriverContext* ctx, OptionKey* key, DWORD rowDefault) {
  // In any other mode the condition is ignored and the default is stored even over an acceptable
  // value.
  if (mode == kValResetCheck && keep) return 1;
  return Store(ctx, key, rowDefault);
}

}  // namespace

int ValResetStaticSet(WORD id, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx) {
  return KeepOrStore(ValInKeySet(id, value), mode, ctx, key, rowDefault);
}

// The mode is ignored, so even check mode overwrites the value.
int ValResetAlways(WORD, DWORD, OptionKey* key, DWORD rowDefault, int, DriverContext* ctx) {
  return Store(ctx, key, rowDefault);
}

// The default is the only accepted value, so the key ends up holding it either way; the answer
// tells whether a write took place.
int ValResetModelId(WORD, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx) {
  return KeepOrStore(value == rowDefault, mode, ctx, key, rowDefault);
}

int ValResetPreset(WORD, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx) {
  return KeepOrStore(ValIsPresetNumber(value), mode, ctx, key, rowDefault);
}

int ValResetResolution(WORD id, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx) {
  // KeepOrStore does not fit here, because the replacement may be the print quality instead of the
  // default. If the stored value is outside the set and dmPrintQuality holds a valid 600, 600 is
  // stored and the answer is 0.
  if (mode == kValResetCheck && ValInKeySet(id, value)) return 1;
  const auto quality = static_cast<DWORD>(OptGetRaw(ctx, opt::dmPrintQuality));
  return Store(ctx, key, ValIsPrintQualityValid(quality, ctx) ? quality : rowDefault);
}

int ValResetOutputPaper(WORD, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx) {
  // The static set consulted is that of dmPaperSize, not the one of the option being reset.
  const bool keep = ValInRange(value, 1, kLastStandardPaper) || ValInKeySet(opt::dmPaperSize, value) ||
                    ValIsFollowPaperSize(value);
  return KeepOrStore(keep, mode, ctx, key, rowDefault);
}

int ValResetTrayId(WORD, DWORD, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx) {
  // The constant condition keeps any value in check mode, yet other modes still store the default,
  // unlike ValResetKeep.
  return KeepOrStore(true, mode, ctx, key, rowDefault);
}

int ValResetScale(WORD, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx) {
  return KeepOrStore(ValInRange(value, 20, 400), mode, ctx, key, rowDefault);
}

int ValResetMargin(WORD, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx) {
  // The limit follows the stored resolution: 50 mm is 2362 dots at 1200 dpi, so at 600 dpi 1181 is
  // kept and 1182 replaced. A resolution of 0 makes the limit 0, and only a zero margin is kept.
  const auto dpi = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmDstResolutionW));
  return KeepOrStore(value <= OptUserToDevice(kUserUnitTenthMm, kMarginLimitTenthMm, dpi), mode, ctx, key,
                     rowDefault);
}

int ValResetFontPoint(WORD, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx) {
  return KeepOrStore(ValInRange(value, 6, 100), mode, ctx, key, rowDefault);
}

int ValResetPaperSource(WORD, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx) {
  return KeepOrStore(ValIsKnownPaperSource(value), mode, ctx, key, rowDefault);
}

int ValResetAdjustment(WORD, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx) {
  // A negative adjustment arrives as its unsigned 32-bit pattern, -50 as 4294967246, so the range
  // has to be compared as signed.
  return KeepOrStore(ValInRange(value, -50, 50), mode, ctx, key, rowDefault);
}

int ValResetLanguage(WORD, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx) {
  // Validity comes from the language table, so a new row there is accepted here without a change.
  return KeepOrStore(StrIsKnownLangIndex(value), mode, ctx, key, rowDefault);
}

int ValResetGamma(WORD, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx) {
  return KeepOrStore(ValInRange(value, 1, 9), mode, ctx, key, rowDefault);
}

int ValResetCycle(WORD, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx) {
  return KeepOrStore(ValInRange(value, 1, 99), mode, ctx, key, rowDefault);
}

int ValResetKeep(WORD, DWORD, OptionKey*, DWORD, int, DriverContext*) { return 1; }

// Answers 0 like a reset although the stored value is untouched, so 0 alone does not prove a
// write.
int ValResetNone(WORD, DWORD, OptionKey*, DWORD, int, DriverContext*) { return 0; }

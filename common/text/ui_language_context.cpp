/*
 * Turns a context's raw kdmLanguageID into its code, "us" for unknown indexes.
 */
#include "common/optionkeys/option_keys.h"
#include "common/text/ui_language.h"

const WCHAR* StrGetUiLangCode(const DriverContext* context) {
  return StrGetLangCode(static_cast<uint32_t>(OptGetRaw(context, opt::kdmLanguageID)));
}

/*
 * Maps the Windows user's default locale to a table index, or 0xFFFF.
 */
#include "common/text/ui_language.h"

uint16_t StrGetUserDefaultLangIndex() { return StrLangIndexFromLcid(GetUserDefaultLCID()); }

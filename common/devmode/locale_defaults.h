// The machine's part of the driver's own default settings: the user-interface
// language, the default paper, the display unit and the locale code, as the
// user's Windows locale and the driver's help file give them. The first
// install of a printer writes them into the default device mode it hands out;
// a printer whose default device mode is not this driver's gets them the same
// way (common/devmode/devmode_defaults.h).
#pragma once

#include "platform/win32.h"

struct DriverContext;

struct DmLocaleChoice {
  WORD language;    // kdmLanguageID and kdmDspLanguageID
  WORD paper;       // dmPaperSize: Letter or A4
  WORD unit;        // kdmDspUnit: 1 inch, 0 millimetre
  WORD localeCode;  // kdmLocaleID
};

// Locale code 1, 2 or 5 (the first digit of a North or Latin American
// country code of the user's locale), else 0.
WORD DmGetLocaleCode();
// Codes 1, 2 and 5 take Letter and the inch unit, the others A4 and millimetres.
bool DmIsLetterLocale(WORD code);
void DmPaperAndUnitOfLocale(WORD code, WORD* paper, WORD* unit);

// The language of the user's locale (the help file's when the locale's is
// not one of the driver's), with the locale code and its paper and unit.
DmLocaleChoice DmLocaleDefaultChoice(DriverContext* ctx);
// What the driver's help file and type make of a choice: a help file of
// another language gives its language (a Japanese one with A4 and
// millimetres), a driver of type 0 takes A4. Answers which fields changed
// (kDmLocaleLanguage, kDmLocalePaper, kDmLocaleUnit).
enum : UINT { kDmLocaleLanguage = 1, kDmLocalePaper = 2, kDmLocaleUnit = 4 };
UINT DmSettleLocaleChoice(DriverContext* ctx, DmLocaleChoice* choice);
// The choice into the context's settings: both language keys, the locale
// code, the display unit, the paper with its extents and form name, and the
// paper of each tray whose description loads it with the other region's
// standard paper (A4 or Letter) while it still holds that paper.
void DmApplyLocaleChoice(DriverContext* ctx, const DmLocaleChoice& choice);
// The default choice, settled, into the context's settings.
void DmApplyLocaleDefaults(DriverContext* ctx);

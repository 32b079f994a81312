#include "common/devmode/locale_defaults.h"

#include "common/context/driver_context.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/paper_sync.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/driver_constants.h"
#include "common/tables/option_ids.h"
#include "common/text/ui_language.h"

namespace {

constexpr WORD kPaperLetter = 1;
constexpr WORD kPaperA4 = 9;
constexpr WORD kLanguageJapanese = 0;

WORD HelpLanguage(DriverContext* ctx) {
  const DevmodeSeams& seams = DmSeams();
  return seams.helpLangIndex ? static_cast<WORD>(seams.helpLangIndex(ctx)) : kLangIndexDefault;
}

}  // namespace

WORD DmGetLocaleCode() {
  WCHAR country[8] = {};
  if (GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_ICOUNTRY, country, 8) <= 0) return 0;
  const WCHAR first = country[0];
  return first == TEXT('1') || first == TEXT('2') || first == TEXT('5') ? static_cast<WORD>(first - TEXT('0'))
                                                                        : 0;
}

bool DmIsLetterLocale(WORD code) { return code == 1 || code == 2 || code == 5; }

void DmPaperAndUnitOfLocale(WORD code, WORD* paper, WORD* unit) {
  *paper = DmIsLetterLocale(code) ? kPaperLetter : kPaperA4;
  *unit = DmIsLetterLocale(code) ? 1 : 0;
}

DmLocaleChoice DmLocaleDefaultChoice(DriverContext* ctx) {
  DmLocaleChoice c{};
  c.language = StrGetUserDefaultLangIndex();
  if (c.language == kLangIndexNone) c.language = HelpLanguage(ctx);
  c.localeCode = DmGetLocaleCode();
  DmPaperAndUnitOfLocale(c.localeCode, &c.paper, &c.unit);
  return c;
}

UINT DmSettleLocaleChoice(DriverContext* ctx, DmLocaleChoice* choice) {
  const DmLocaleChoice before = *choice;
  const WORD help = HelpLanguage(ctx);
  if (help != choice->language) {
    choice->language = help;
    if (help == kLanguageJapanese) {
      choice->paper = kPaperA4;
      choice->unit = 0;
    }
  }
  if (TblGetConstantNumber(ctx, kDcDriverType) == 0) choice->paper = kPaperA4;
  UINT changed = 0;
  if (choice->language != before.language) changed |= kDmLocaleLanguage;
  if (choice->paper != before.paper) changed |= kDmLocalePaper;
  if (choice->unit != before.unit) changed |= kDmLocaleUnit;
  return changed;
}

void DmApplyLocaleChoice(DriverContext* ctx, const DmLocaleChoice& choice) {
  if (!ctx || !ctx->keys || !ctx->settings) return;
  OptSetRaw(ctx, opt::kdmLanguageID, choice.language);
  OptSetRaw(ctx, opt::kdmDspLanguageID, choice.language);
  OptSetRaw(ctx, opt::kdmLocaleID, choice.localeCode);
  OptSetRaw(ctx, opt::kdmDspUnit, choice.unit);
  // The default paper is the locale's: its extents and form name with it.
  OptSetRaw(ctx, opt::dmPaperSize, choice.paper);
  DmApplyPaperSize(choice.paper, opt::dmPaperSize, ctx, nullptr);
}

void DmApplyLocaleDefaults(DriverContext* ctx) {
  if (!ctx || !ctx->keys || !ctx->settings) return;
  DmLocaleChoice choice = DmLocaleDefaultChoice(ctx);
  DmSettleLocaleChoice(ctx, &choice);
  DmApplyLocaleChoice(ctx, choice);
}

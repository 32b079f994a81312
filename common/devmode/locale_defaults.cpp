/*
 * Works out language, paper, display unit and locale code from the Windows locale, then writes
 * them into the settings of a driver context. DmApplyLocaleDefaults runs the whole path:
 * DmLocaleDefaultChoice builds a choice, DmSettleLocaleChoice adjusts it to the help file and
 * driver type, and DmApplyLocaleChoice stores it. Settling has to come before storing, because the
 * paper stored also decides which trays are switched.
 */
#include "common/devmode/locale_defaults.h"

#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/paper_sync.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/driver_constants.h"
#include "common/tables/option_ids.h"
#include "common/text/ui_language.h"
#include "common/valuemap/option_choices.h"

namespace {

constexpr WORD kPaperLetter = 1;
constexpr WORD kPaperA4 = 9;
constexpr WORD kLanguageJapanese = 0;
constexpr WORD kTraySlots = 32;  // the paper keys kdmTray1Paper and on, one a tray slot

// The node must be of a pick kind, as its data is walked as a list of value entries; an empty list
// gives false.
bool Offers(const DescOptionNode* node, DWORD valueId) {
  for (auto* e = static_cast<const DescValueEntry*>(DescNodeData(node)); e; e = DescEntryNext(e))
    if (DescEntryValueId(e) == valueId) return true;
  return false;
}

// A tray the description loads with the other standard paper (A4 where the
// locale's is Letter, Letter where it is A4) and that still holds it is
// loaded with the locale's paper, when the tray takes that paper.
void ApplyLocaleTrayPapers(DriverContext* ctx, WORD paper) {
  const WORD other = paper == kPaperLetter ? kPaperA4 : kPaperLetter;
  for (WORD slot = 0; slot < kTraySlots; ++slot) {
    const auto id = static_cast<WORD>(opt::kdmTray1Paper + slot);
    const DescOptionNode* node = DescFindOptionNode(id, ctx);
    OptionKey* key = node && DescIsPickKind(DescNodeFlags(node)) ? OptFindKey(ctx, id) : nullptr;
    if (!key) continue;
    const DWORD held = OptMapValueToChoice(ctx, key, other), wanted = OptMapValueToChoice(ctx, key, paper);
    // Both the description's default and the current value must be the other paper. With paper 9
    // the other is 1, so a tray whose default is Letter but which now holds something else keeps
    // its setting.
    if (static_cast<DWORD>(DescNodeDefaultValue(node)) != held || OptGetValue(ctx, key) != held) continue;
    if (Offers(node, wanted)) OptSetByKey(ctx, key, wanted);
  }
}

WORD HelpLanguage(DriverContext* ctx) {
  const DevmodeSeams& seams = DmSeams();
  return seams.helpLangIndex ? static_cast<WORD>(seams.helpLangIndex(ctx)) : kLangIndexDefault;
}

}  // namespace

// Just the first character of the country code counts: "1" gives 1, "52" gives 5 and "81" gives 0.
// A failed query also gives 0, which leads to A4 and millimetres.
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
  // The locale code is left alone here. With code 1, a non-Japanese language, a Japanese help file
  // and a driver type other than 0, paper goes from 1 to 9 and unit from 1 to 0, so the answer is
  // 1 + 2 + 4 = 7.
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
  // The default paper is the locale's: its extents and form name with it,
  // and the paper of the trays loaded by default with the other region's.
  OptSetRaw(ctx, opt::dmPaperSize, choice.paper);
  DmApplyPaperSize(choice.paper, opt::dmPaperSize, ctx, nullptr);
  ApplyLocaleTrayPapers(ctx, choice.paper);
}

void DmApplyLocaleDefaults(DriverContext* ctx) {
  // Checked here as well as in DmApplyLocaleChoice, because the two steps before it already use
  // the context.
  if (!ctx || !ctx->keys || !ctx->settings) return;
  DmLocaleChoice choice = DmLocaleDefaultChoice(ctx);
  DmSettleLocaleChoice(ctx, &choice);
  DmApplyLocaleChoice(ctx, choice);
}

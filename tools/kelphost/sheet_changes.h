// What a property sheet changed, as the host tells it after the sheet
// closed: one line "changed: SYMBOL OLD -> NEW" per option whose value
// differs between the settings the sheet started from and those it left (the
// option key's symbolic name, each value as its value symbol, its number or
// its text; secrets as ***). A document sheet is read from the device modes
// before and after, a printer sheet from the printer's stored settings.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace kelphost {

// An option as read: its symbolic name, its value as stored (texts as their
// text) and as shown.
struct OptionText {
  std::string name;
  std::string stored;
  std::string shown;
};
// By option id.
using OptionTexts = std::map<WORD, OptionText>;

// A driver context of the printer (no user interface) that reads settings
// for the comparison; every call builds it anew from the printer's stored
// settings.
class SheetSettingsReader {
 public:
  explicit SheetSettingsReader(HANDLE printer);
  ~SheetSettingsReader();
  SheetSettingsReader(const SheetSettingsReader&) = delete;
  SheetSettingsReader& operator=(const SheetSettingsReader&) = delete;

  // The options of a device mode of this driver (false: not one of its own).
  bool DevmodeOptions(const std::vector<BYTE>& devmode, OptionTexts* out);
  // The options of the printer's stored printer settings.
  bool PrinterOptions(OptionTexts* out);
  // The printer's display language as a language installer leaves it in the
  // driver's user INI ("KelpInstDone" 1, "DispLang" the language index):
  // the sheets show the resource library of that language.
  bool SetDisplayLanguage(int language);

 private:
  HANDLE printer_;
};

// One "changed:" line per option whose stored value differs, in id order (a
// choice whose text follows another option, such as the landscape names of
// the N-up types, is no change of its own).
void PrintChangedOptions(const OptionTexts& before, const OptionTexts& after);

}  // namespace kelphost

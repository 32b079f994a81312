#include "tools/kelphost/sheet_changes.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/description/desc_lookups.h"
#include "common/description/description_cache.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/install/install_locale.h"
#include "common/modules/noninterface_table.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/storage/font_list_table.h"
#include "common/sys/locks.h"
#include "common/sys/printer_facts.h"
#include "common/tables/dialog_aux_lists.h"
#include "common/tables/option_ids.h"
#include "common/tables/symbol_tables.h"
#include "common/valuemap/choice_mapping.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "tools/kelphost/commands.h"

namespace kelphost {
namespace {

// The header fields of the device mode and its environment bytes are the
// device mode's own bookkeeping, not options the sheet shows.
constexpr WORD kFirstPublicOption = 7;  // dmOrientation
constexpr WORD kFirstHeaderField = 697;
constexpr WORD kLastDevmodeField = 722;
constexpr UINT kTextChars = 1025;
constexpr WORD kCheckListKind = 49;
constexpr UINT64 kLandscape = 2;  // dmOrientation

std::string SymbolicName(DriverContext* ctx, const OptionKey& key) {
  const auto id = static_cast<WORD>(key.id);
  if (const NameRecord* name = TblFindNameBySymbol(ctx, TblOptionSymbol(id)))
    if (name->optionId == id && name->name) return name->name;
  const std::string own = Narrow(OptGetKeyName(ctx, id));
  if (!own.empty()) return own;
  std::string number(1, '#');
  return number.append(std::to_string(id));
}

bool IsText(const OptionKey& key) {
  const UINT type = TblValueType(key.typeCode);
  return TblIsAnsiType(type) || TblIsWideType(type) || TblIsKeptStringType(type);
}
bool IsBlock(const OptionKey& key) {
  const UINT type = TblValueType(key.typeCode);
  return type == kVtBlock || type == kVtBlockField;
}

std::string ValueText(DriverContext* ctx, const OptionKey& key) {
  const auto id = static_cast<WORD>(key.id);
  if (TblIsSecretKey(id)) return "***";
  if (IsText(key)) {
    WCHAR text[kTextChars] = {};
    OptGetString(ctx, &key, text, kTextChars);
    std::string quoted(1, '"');
    quoted.append(Narrow(text)).push_back('"');
    return quoted;
  }
  if (IsBlock(key)) return "(block)";
  UINT64 value = OptGetValue(ctx, &key);
  // An option whose choices differ for portrait and landscape (the N-up,
  // binding, staple and punch kinds) is named as the document's orientation
  // names it: a booklet turns the stapled sheet, not the document.
  if (key.info && key.info->valueMap && VmapHasLandscapeList(id)) {
    const bool landscape = OptGetRaw(ctx, opt::dmOrientation) == kLandscape;
    value = VmapToChoice(VmapSelectList(key.info->valueMap, landscape), id,
                         static_cast<uint32_t>(OptLoadRaw(ctx, &key)), nullptr,
                         [ctx](uint16_t option) { return OptGetRaw(ctx, option); });
  }
  if (key.info && key.info->valueMap)
    if (const SymbolRecord* symbol = TblFindSymbolByChoice(ctx, id, static_cast<WORD>(value)))
      if (symbol->name) return symbol->name;
  return std::to_string(static_cast<LONG>(static_cast<DWORD>(value)));
}

// The font list a key refers to, when it is one of the three reference keys.
// Its number is a handle that each context issues anew when it loads the list,
// so two reads of the same stored list never share it: the list is its value.
bool ListOfKey(const OptionKey& key, FontList* list) {
  for (FontList l : kFontLists)
    if (StoreFontListKeys(l).refId == key.id) {
      *list = l;
      return true;
    }
  return false;
}

// The keys a control of the sheets shows: its own, and the row options of an
// option check list (its list names one option a row, 0 ends it).
std::set<WORD> ShownKeys(DriverContext* ctx) {
  std::set<WORD> shown;
  for (WORD d = 0; ctx->dialogs && d < ctx->dialogs->count; ++d) {
    const DialogDesc& dialog = ctx->dialogs->records[d];
    for (SHORT i = 0; dialog.items && i < dialog.itemCount; ++i) {
      const DialogItem& item = dialog.items[i];
      if (const OptionKey* key = OptItemKey(ctx, &item)) shown.insert(static_cast<WORD>(key->id));
      if (item.kind == kCheckListKind && item.auxList) {
        const auto* rows = static_cast<const AuxCheckRows*>(item.auxList);
        for (WORD option : rows->options) {
          if (option == 0) break;
          shown.insert(option);
        }
      }
    }
  }
  return shown;
}

// The options of a section with their texts: the keys the model description
// describes or a control shows (not the values derived from them, nor the
// device mode's own header and environment fields).
void Collect(DriverContext* ctx, UINT section, OptionTexts* out) {
  out->clear();
  const std::set<WORD> shown = ShownKeys(ctx);
  for (UINT i = 0; i < ctx->keys->count; ++i) {
    const OptionKey& key = ctx->keys->keys[i];
    const auto id = static_cast<WORD>(key.id);
    if (TblKeySection(key.typeCode) != section) continue;
    if (section == kSectionDevmode &&
        (id < kFirstPublicOption || (id >= kFirstHeaderField && id <= kLastDevmodeField)))
      continue;
    if (!shown.count(id) && !DescFindOptionNode(id, ctx)) continue;
    OptionText& t = (*out)[id];
    t.name = SymbolicName(ctx, key);
    FontList list;
    if (ListOfKey(key, &list)) {
      DWORD count = 0;
      const void* records = StoreFontListOf(ctx, ctx->settings, list, &count);
      t.shown = "list(";
      t.shown.append(std::to_string(count)).push_back(')');
      t.stored.assign(static_cast<const char*>(records),
                      records ? count * StoreFontListKeys(list).recordSize : 0);
      continue;
    }
    t.shown = ValueText(ctx, key);
    if (IsText(key) || IsBlock(key)) {
      t.stored = t.shown;
      if (IsBlock(key))
        if (const BYTE* field = OptGetValuePtr(ctx, &key))
          t.stored.assign(reinterpret_cast<const char*>(field), TblTypeSize(key.typeCode));
    } else {
      t.stored = std::to_string(OptLoadRaw(ctx, &key));
    }
  }
}

DriverContext* Build(HANDLE printer) { return CtxBuild(printer, printer, 0, kCtxKindUi, 0, nullptr); }

}  // namespace

SheetSettingsReader::SheetSettingsReader(HANDLE printer) : printer_(printer) {
  CtxCacheInit();
  SysInitLocks();
  // The host plays a library without a user interface.
  CtxSeams().modules.table = UcfNonInterfaceModules;
}

SheetSettingsReader::~SheetSettingsReader() {
  CtxCacheExpire(TRUE);
  DescCacheFreeAll();
  SysDeleteLocks();
}

bool SheetSettingsReader::DevmodeOptions(const std::vector<BYTE>& devmode, OptionTexts* out) {
  if (devmode.size() < dm::kDevmodeSize || !DmIsPrivateValidIn(devmode.data(), devmode.size())) return false;
  DriverContext* ctx = Build(printer_);
  if (!ctx) return false;
  std::memcpy(ctx->settings, devmode.data(), dm::kDevmodeSize);
  Collect(ctx, kSectionDevmode, out);
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
  return true;
}

bool SheetSettingsReader::PrinterOptions(OptionTexts* out) {
  DriverContext* ctx = Build(printer_);
  if (!ctx) return false;
  Collect(ctx, kSectionPrinter, out);
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
  return true;
}

bool SheetSettingsReader::SetDisplayLanguage(int language) {
  DriverContext* ctx = Build(printer_);
  if (!ctx) return false;
  WCHAR ini[kPathChars] = {};
  const WCHAR* printer = CtxGetPrinterName(ctx);
  const std::string digits = std::to_string(language);
  const std::u16string value(digits.begin(), digits.end());
  const bool written = InstUserIniPath(ctx, ini) && printer &&
                       SysIniWriteString(printer, TEXT("KelpInstDone"), TEXT("1"), ini) &&
                       SysIniWriteString(printer, TEXT("DispLang"), value.c_str(), ini);
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
  return written;
}

void PrintChangedOptions(const OptionTexts& before, const OptionTexts& after) {
  for (const auto& [id, now] : after) {
    auto was = before.find(id);
    if (was == before.end() || was->second.stored == now.stored) continue;
    std::printf("changed: %s %s -> %s\n", now.name.c_str(), was->second.shown.c_str(), now.shown.c_str());
  }
}

}  // namespace kelphost

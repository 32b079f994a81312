// The static driver tables, built at compile time from the catalogue files of
// this folder: the option keys (option_keys.def with option_key_attributes.def,
// undescribed_keys.def and value_maps.def), the NAME table, the value-symbol and
// resource-symbol tables, the message table, and the TableRoot that reaches them.
#include <array>

#include "common/tables/control_options.h"
#include "common/tables/dialog_table.h"
#include "common/tables/driver_constants.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/tables/static_key_table.h"
#include "common/tables/symbol_index.h"
#include "common/tables/symbol_tables.h"
#include "common/tables/table_root.h"

// A const object at namespace scope has internal linkage unless it is declared extern. kRoot takes
// only its address, which is a constant expression without the contents.
extern const DriverConstants kStaticDriverConstants;

namespace {

// ---------------------------------------------------------------- key rows

struct FieldType {
  UINT valueType;
  UINT size;
};
constexpr FieldType U8{kVtU8, 1};
constexpr FieldType S8{kVtS8, 1};
constexpr FieldType U16{kVtU16, 2};
constexpr FieldType S16{kVtS16, 2};
constexpr FieldType U32{kVtU32, 4};
// The text sizes are byte counts and go into the type code unchanged, for wide text too.
constexpr FieldType ANSI(UINT bytes) { return {kVtAnsiField, bytes}; }
constexpr FieldType WIDE(UINT bytes) { return {kVtWideField, bytes}; }
constexpr UINT DM = kSectionDevmode;
constexpr UINT PRN = kSectionPrinter;
constexpr UINT WORK = kSectionWork;

// Makes a row with normal storage and no attributes; BuildKeys fills in symbol, marks, value map
// and storage names afterwards. The initialisers are positional, so they must follow the member
// order of StaticOptionKey.
constexpr StaticOptionKey Field(UINT id, const WCHAR* name, UINT section, UINT offset, FieldType t) {
  return {id,
          0,
          TblMakeTypeCode(section, t.valueType, t.size),
          offset,
          kStorageNormal,
          nullptr,
          nullptr,
          nullptr,
          0,
          0,
          name};
}
// As Field, but the bit number selects the value type through TblBitType, and the size is that of
// the whole word holding the bit, so several bit keys can share one offset.
constexpr StaticOptionKey Bit(UINT id, const WCHAR* name, UINT section, UINT offset, UINT width, UINT bit) {
  return {id,
          0,
          TblMakeTypeCode(section, TblBitType(bit), width),
          offset,
          kStorageNormal,
          nullptr,
          nullptr,
          nullptr,
          0,
          0,
          name};
}

// ---------------------------------------------------------------- value maps

#define VALUE_MAP(key) constexpr ValuePair kVm_##key[] = {
// The symbol is dropped here; the same row gives it to kListedSymbols in a later expansion of
// value_maps.def.
#define PAIR(key, value, choice, symbol) {value, choice},
#define HIDDEN(key, value) {value, kChoiceHidden},
// Has the same contents as the end row below, so the contents alone do not tell the two apart.
#define LANDSCAPE(key) {0, 0},
// Closes the array that VALUE_MAP opened, after a zero pair that ends the map, since the key
// record holds just a pointer and no length.
#define END_VALUE_MAP(key) \
  { 0, 0 }                 \
  }                        \
  ;
#include "common/tables/value_maps.def"
// the row macros are undefined here
#include "common/tables/value_map_rows_end.h"

// ---------------------------------------------------------------- NAME table

// A name the control-to-option table binds stands for its option: the option's
// id and symbol number replace the number the NAME row gives.
constexpr NameRecord NameRow(WORD id, WORD symbol, const char* text) {
  // Only a row with id 0 is looked up by its text; a row that brings its own id keeps both its
  // numbers.
  const WORD option = id == 0 ? TblControlOptionId(text) : 0;
  return option ? NameRecord{option, TblOptionSymbol(option), 0, text} : NameRecord{id, symbol, 0, text};
}

// The order of rows counts: the indexes and the symbol pass in BuildKeys prefer the earlier of two
// records with the same key, so the catalogue's KPD_ names come before those of names.def.
constexpr NameRecord kNames[] = {
#define KEY(id, name, section, offset, type) {id, TblOptionSymbol(id), 0, "KPD_" #name},
#define BIT(id, name, section, offset, width, bit) {id, TblOptionSymbol(id), 0, "KPD_" #name},
#define KEY_SYMBOLIC KEY
#define BIT_SYMBOLIC BIT
#define KEY_UNNAMED(id, section, offset, type)
#define BIT_UNNAMED(id, section, offset, width, bit)
#include "common/tables/option_keys.def"
// the row macros are undefined here
#include "common/tables/catalogue_rows_end.h"
#define KEY_NAME(id, text) {id, TblOptionSymbol(id), 0, text},
#define NAME(id, symbol, text) NameRow(id, symbol, text),
#include "common/tables/names.def"
#undef KEY_NAME
#undef NAME
};

// ---------------------------------------------------------------- key table

[[noreturn]] inline void CatalogueError(const char*) { throw 0; }  // not a constant: stops the build

// Places the catalogue rows by id, checks for gaps, then adds attributes, value maps and symbols
// in further passes that reach the rows by id. It runs as a constant initialiser, so a failed
// check stops the build rather than the driver.
constexpr std::array<StaticOptionKey, kStaticKeyCount> BuildKeys() {
  // Value-initialised, so id 0 marks a position that has not been filled.
  std::array<StaticOptionKey, kStaticKeyCount> k{};
  UINT previous = 0;
  auto place = [&](const StaticOptionKey& key) {
    // The strict comparison also turns away a duplicate id, and id 0 on the first row.
    if (key.id <= previous) CatalogueError("catalogue rows out of id order");
    previous = static_cast<UINT>(key.id);
    // Must come before the position is computed: id 1561 would give 1561 - 10001 + 1560, which
    // wraps round to a huge unsigned index.
    if (!TblStaticKeyIdValid(previous)) CatalogueError("id outside the two ranges");
    // Id 1560 lands at position 1559, id 10001 at 1560 and id 10434 at 1993, the last one.
    k[TblStaticKeyPosition(previous)] = key;
  };
#define KEY(id, name, section, offset, type) place(Field(id, TEXT(#name), section, offset, type));
#define BIT(id, name, section, offset, width, bit) place(Bit(id, TEXT(#name), section, offset, width, bit));
// A symbolic key gets no name in its record, although kNames still lists its KPD_ text and
// kBuiltInFuncNames its BF_ text.
#define KEY_SYMBOLIC(id, name, section, offset, type) place(Field(id, nullptr, section, offset, type));
#define BIT_SYMBOLIC(id, name, section, offset, width, bit) \
  place(Bit(id, nullptr, section, offset, width, bit));
#define KEY_UNNAMED(id, section, offset, type) place(Field(id, nullptr, section, offset, type));
#define BIT_UNNAMED(id, section, offset, width, bit) place(Bit(id, nullptr, section, offset, width, bit));
#include "common/tables/option_keys.def"
// the row macros are undefined here
#include "common/tables/catalogue_rows_end.h"
  // Past this loop each position holds its own id, so a key can be reached by arithmetic instead
  // of a search.
  for (UINT i = 0; i < kStaticKeyCount; ++i) {
    if (k[i].id == 0) CatalogueError("a key is missing");
  }

  // Does not check the id itself; an id outside the two ranges gives an index past the array,
  // which a constant evaluation rejects.
  auto at = [&](UINT id) -> StaticOptionKey& { return k[TblStaticKeyPosition(id)]; };
// Both ends are included. A range must stay within one block of ids, because the loop visits each
// number between them and 1561 to 10000 have no position.
#define STORE_NONE(first, last) \
  for (UINT i = first; i <= last; ++i) at(i).storageKind = kStorageNone;
#define MODEL_INI(key, value_name)             \
  at(opt::key).storageKind = kStorageModelIni; \
  at(opt::key).valueName = TEXT(value_name);
// Leaves the storage kind as it is; only the section and value name are set.
#define PRINTER_DATA(key, ini_section, value_name) \
  at(opt::key).iniSection = TEXT(ini_section);     \
  at(opt::key).valueName = TEXT(value_name);
#define SPECIAL(key, code) at(opt::key).specialCode = code;
// Marks are or-ed in, so one key can carry several of them.
#define LAYOUT(key) at(opt::key).marks |= kStateLayout;
#define QUALITY(key) at(opt::key).marks |= kStateQuality;
#define WATERMARK(key) at(opt::key).marks |= kStateWatermark;
#include "common/tables/option_key_attributes.def"
#undef STORE_NONE
#undef MODEL_INI
#undef PRINTER_DATA
#undef SPECIAL
#undef LAYOUT
#undef QUALITY
#undef WATERMARK

// Second use of value_maps.def: the heading row now links the key to the array made above and the
// other rows expand to nothing. A key without a map keeps its null pointer.
#define VALUE_MAP(key) at(opt::key).valueMap = kVm_##key;
#define PAIR(key, value, choice, symbol)
#define HIDDEN(key, value)
#define LANDSCAPE(key)
#define END_VALUE_MAP(key)
#include "common/tables/value_maps.def"
// the row macros are undefined here
#include "common/tables/value_map_rows_end.h"

  // A key's symbol is the symbol of the first NAME record that names its id.
  for (const NameRecord& r : kNames) {
    // Such a name belongs to no option, so it has no key to give a symbol to.
    if (r.optionId == 0) continue;
    // The id may come from the control-to-option table instead of the catalogue, so it is checked
    // before it is used as a position.
    if (!TblStaticKeyIdValid(r.optionId)) CatalogueError("a name names no key");
    // Zero doubles as "not set yet": a record with symbol 0 leaves the place open for a later
    // record of the same id.
    if (at(r.optionId).symbolId == 0) at(r.optionId).symbolId = r.symbol;
  }
  // Keys the description does not decide keep their name but carry no symbol.
#define UNDESCRIBED(key) at(opt::key).symbolId = 0;
#include "common/tables/undescribed_keys.def"
#undef UNDESCRIBED
  // The clearing has to stay behind the name pass, which would otherwise see the zero as unset and
  // put the symbol back.
  return k;
}

// Being constexpr forces BuildKeys to run in the compiler. It has to stand before Symbol, whose
// constant uses read it.
constexpr std::array<StaticOptionKey, kStaticKeyCount> kKeys = BuildKeys();

// ---------------------------------------------------------------- symbols

constexpr SymbolRecord Symbol(UINT option, UINT choice, DWORD value, const char* name) {
  // Takes the symbol number from the finished key table, so an undescribed key gives 0. The choice
  // is cut to 16 bits while the value keeps 32: a value of 70000 passed as both would be stored as
  // choice 4464 and value 70000.
  return {static_cast<WORD>(option),
          static_cast<WORD>(kKeys[TblStaticKeyPosition(option)].symbolId),
          static_cast<WORD>(choice),
          0,
          1,
          0,
          name,
          value,
          0};
}

// The NAME-table symbol of the pseudo option KPD_ConditionOption.
constexpr WORD kConditionOptionSymbol = 30;

// Pairs from the value maps come first, then value_symbols.def; where two records share a name or
// a choice, the index keeps the earlier one. Hidden pairs get no symbol at all.
constexpr SymbolRecord kListedSymbols[] = {
#define VALUE_MAP(key)
#define PAIR(key, value, choice, symbol) Symbol(opt::key, choice, value, #symbol),
#define HIDDEN(key, value)
#define LANDSCAPE(key)
#define END_VALUE_MAP(key)
#include "common/tables/value_maps.def"
// the row macros are undefined here
#include "common/tables/value_map_rows_end.h"
#define VALUE(key, value, symbol) Symbol(opt::key, value, value, #symbol),
#define CONDITION_VALUE(choice, symbol) {0, kConditionOptionSymbol, choice, 0, 1, 0, #symbol, choice, 0},
#include "common/tables/value_symbols.def"
#undef VALUE
#undef CONDITION_VALUE
};

// The action kinds "BF_" + key name (bits: + "_" + bit number) of the built-in
// function handler, one per named key from id 35 in table order, numbered from
// 10000.
constexpr const char* kBuiltInFuncNames[] = {
#define KEY(id, name, section, offset, type) "BF_" #name,
#define BIT(id, name, section, offset, width, bit) "BF_" #name "_" #bit,
#define KEY_SYMBOLIC KEY
#define BIT_SYMBOLIC BIT
#define KEY_UNNAMED(id, section, offset, type) nullptr,
#define BIT_UNNAMED(id, section, offset, width, bit) nullptr,
#include "common/tables/option_keys.def"
// the row macros are undefined here
#include "common/tables/catalogue_rows_end.h"
};
// Unnamed keys hold a null entry so that an index here is also the key's position in kKeys.
static_assert(sizeof(kBuiltInFuncNames) / sizeof(kBuiltInFuncNames[0]) == kStaticKeyCount);
constexpr UINT kFirstBuiltInFuncKey = 34;  // position of id 35
constexpr DWORD kFirstBuiltInFuncValue = 10000;

// Must skip the same entries as BuildValueSymbols, because the result fixes the size of the array
// filled there.
constexpr UINT CountBuiltInFuncNames() {
  UINT n = 0;
  for (UINT i = kFirstBuiltInFuncKey; i < kStaticKeyCount; ++i) n += kBuiltInFuncNames[i] != nullptr;
  return n;
}
constexpr UINT kListedSymbolCount = sizeof(kListedSymbols) / sizeof(kListedSymbols[0]);
constexpr UINT kValueSymbolCount = kListedSymbolCount + CountBuiltInFuncNames();

// Copies the listed symbols, then appends one record for each built-in function name. The listed
// ones therefore win in the indexes if a name or choice occurs in both groups.
constexpr std::array<SymbolRecord, kValueSymbolCount> BuildValueSymbols() {
  std::array<SymbolRecord, kValueSymbolCount> s{};
  UINT n = 0;
  for (const SymbolRecord& r : kListedSymbols) s[n++] = r;
  DWORD value = kFirstBuiltInFuncValue;
  for (UINT i = kFirstBuiltInFuncKey; i < kStaticKeyCount; ++i) {
    // An unnamed key uses up no number: if ids 35 and 37 had names and 36 had none, they would get
    // 10000 and 10001. Naming a key thus shifts the numbers of the keys behind it.
    if (!kBuiltInFuncNames[i]) continue;
    // The number serves as choice and value alike. At most 1,960 keys follow the start position,
    // so it ends at 11959 or lower and fits the 16-bit choice.
    s[n++] = Symbol(opt::wdmBuiltInFunc, value, value, kBuiltInFuncNames[i]);
    ++value;
  }
  return s;
}
constexpr std::array<SymbolRecord, kValueSymbolCount> kValueSymbols = BuildValueSymbols();

// These records belong to no option: option id and symbol are 0, and the resource id stands as
// both choice and value, so a lookup by choice finds them under option 0.
constexpr SymbolRecord kResourceSymbols[] = {
#define RESOURCE(id, symbol) {0, 0, id, 0, 0, 0, #symbol, id, 0},
#include "common/tables/resource_symbols.def"
#undef RESOURCE
    {0, 0, 0, 0, 0, 0, nullptr, 0, 0},  // end; not counted
};
// The subtraction keeps the end row out of the descriptor's count and out of the indexes.
constexpr UINT kResourceSymbolCount = sizeof(kResourceSymbols) / sizeof(kResourceSymbols[0]) - 1;

// ---------------------------------------------------------------- messages

constexpr MessageRecord kMessages[] = {
#define MESSAGE(id, textId, name) {id, textId, 0, name, 0},
#include "common/tables/messages.def"
#undef MESSAGE
};

// ---------------------------------------------------------------- root

constexpr TableDescriptor kKeyTable = {kStaticKeyCount, kKeys.data()};
constexpr TableDescriptor kNameTable = {sizeof(kNames) / sizeof(kNames[0]), kNames};
constexpr TableDescriptor kValueSymbolTable = {kValueSymbolCount, kValueSymbols.data()};
constexpr TableDescriptor kResourceSymbolTable = {kResourceSymbolCount, kResourceSymbols};
constexpr TableDescriptor kMessageTable = {sizeof(kMessages) / sizeof(kMessages[0]), kMessages};

// ---------------------------------------------------------------- indexes

constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);
constexpr size_t kMessageCount = sizeof(kMessages) / sizeof(kMessages[0]);
// A slot stores position + 1 after a plain cast to 16 bits. Without this limit record 65,535
// (counting from 0) would be stored as 0 and look like an empty slot.
static_assert(kNameCount < 0xFFFF && kValueSymbolCount < 0xFFFF && kMessageCount < 0xFFFF,
              "record positions fit the 16-bit slots");

// Reads through the name without a null check, so it relies on Named having filtered the record
// first.
template <typename Record>
constexpr uint32_t ByName(const Record& r) {
  return TblHashText(r.name);
}
template <typename Record>
constexpr bool SameName(const Record& a, const Record& b) {
  return TblSameText(a.name, b.name);
}
template <typename Record>
constexpr bool Named(const Record& r) {
  return r.name != nullptr;
}
// For numeric keys, where 0 is a key like any other and no record is left out.
constexpr auto Always = [](const auto&) { return true; };
// This hash must stay the same as the one TblFindNameBySymbol computes, or lookups start at the
// wrong slot and miss.
constexpr uint32_t BySymbol(const NameRecord& r) { return TblHashNumber(r.symbol); }
constexpr bool SameSymbol(const NameRecord& a, const NameRecord& b) { return a.symbol == b.symbol; }
// Option 3 with choice 5 makes the key 0x00030005. Lookups in symbol_lookup.cpp build it in the
// same way.
constexpr uint32_t ByChoice(const SymbolRecord& r) {
  return TblHashNumber(TblChoiceKey(r.optionId, r.choice));
}
// Compares exactly the two fields that go into the hash; a field used in just one of the two would
// split or merge keys.
constexpr bool SameChoice(const SymbolRecord& a, const SymbolRecord& b) {
  return a.optionId == b.optionId && a.choice == b.choice;
}
constexpr uint32_t ById(const MessageRecord& r) { return TblHashNumber(r.id); }
constexpr bool SameId(const MessageRecord& a, const MessageRecord& b) { return a.id == b.id; }

// Slot counts double from 16 up to at least twice the record count: 1,000 records get 2,048 slots.
// The spare slots guarantee that a probe for an absent key meets an empty one and ends.
constexpr size_t kNameSlots = TblIndexSlots(kNameCount);
constexpr size_t kValueSlots = TblIndexSlots(kValueSymbolCount);
constexpr size_t kResourceSlots = TblIndexSlots(kResourceSymbolCount);
constexpr size_t kMessageSlots = TblIndexSlots(kMessageCount);

// Each table is indexed twice, by text and by number, over the same records; the slots hold
// positions, so reordering a table needs no change here.
constexpr auto kNameByText = TblBuildIndex<kNameSlots>(kNames, kNameCount, ByName<NameRecord>,
                                                       SameName<NameRecord>, Named<NameRecord>);
constexpr auto kNameBySymbol = TblBuildIndex<kNameSlots>(kNames, kNameCount, BySymbol, SameSymbol, Always);
constexpr auto kValueByName =
    TblBuildIndex<kValueSlots>(kValueSymbols.data(), kValueSymbolCount, ByName<SymbolRecord>,
                               SameName<SymbolRecord>, Named<SymbolRecord>);
constexpr auto kValueByChoice =
    TblBuildIndex<kValueSlots>(kValueSymbols.data(), kValueSymbolCount, ByChoice, SameChoice, Always);
constexpr auto kResourceByName =
    TblBuildIndex<kResourceSlots>(kResourceSymbols, kResourceSymbolCount, ByName<SymbolRecord>,
                                  SameName<SymbolRecord>, Named<SymbolRecord>);
constexpr auto kResourceByChoice =
    TblBuildIndex<kResourceSlots>(kResourceSymbols, kResourceSymbolCount, ByChoice, SameChoice, Always);
constexpr auto kMessageById = TblBuildIndex<kMessageSlots>(kMessages, kMessageCount, ById, SameId, Always);
constexpr auto kMessageByName = TblBuildIndex<kMessageSlots>(kMessages, kMessageCount, ByName<MessageRecord>,
                                                             SameName<MessageRecord>, Named<MessageRecord>);

// A byte array by itself may start at any address; the alignment allows fields of up to eight
// bytes to be read in place.
alignas(8) constinit const BYTE kSettingsStandIn[kRootSettingsStandInSize] = {};
alignas(8) constinit const BYTE kWorkAreaTemplate[kWorkAreaSize] = {};

// The initialisers are positional and must follow the members of TableRoot. With constinit the
// root is complete before any start-up code runs, so other static initialisers may already use it.
constinit const TableRoot kRoot = {
    nullptr,
    nullptr,
    0,
    &kKeyTable,
    &kStaticDialogTable,
    &kNameTable,
    &kValueSymbolTable,
    &kResourceSymbolTable,
    &kMessageTable,
    &kStaticDriverConstants,
    kSettingsStandIn,
    nullptr,
    kWorkAreaTemplate,
    nullptr,
    nullptr,
};

}  // namespace

const TableRoot* TblGetRoot() { return &kRoot; }
// Callers compare this address to decide whether an index applies, so it must be the same
// descriptor that TblGetStaticIndexes names.
const TableDescriptor* TblNameTable() { return &kNameTable; }
const TableDescriptor* TblValueSymbolTable() { return &kValueSymbolTable; }
const TableDescriptor* TblResourceSymbolTable() { return &kResourceSymbolTable; }
const TableDescriptor* TblMessageTable() { return &kMessageTable; }

// Pairs each descriptor with the two indexes made from its records. Positions from an index mean
// nothing in another table, so descriptor and indexes have to stay together.
const TblStaticIndexes& TblGetStaticIndexes() {
  // The mask is the slot count less one, which works as a wrap-round only because the counts are
  // powers of two.
  static constexpr TblStaticIndexes kIndexes = {
      &kNameTable,
      {kNameByText.data(), kNameSlots - 1},
      {kNameBySymbol.data(), kNameSlots - 1},
      &kValueSymbolTable,
      {kValueByName.data(), kValueSlots - 1},
      {kValueByChoice.data(), kValueSlots - 1},
      &kResourceSymbolTable,
      {kResourceByName.data(), kResourceSlots - 1},
      {kResourceByChoice.data(), kResourceSlots - 1},
      &kMessageTable,
      {kMessageById.data(), kMessageSlots - 1},
      {kMessageByName.data(), kMessageSlots - 1},
  };
  return kIndexes;
}

/*
 * Builds the static dialog and item records at compile time from the .def lists, then serves
 * lookups by dialog id and item index. The item list is expanded several times in the same order,
 * so one index means the same item in kNamedItems, kItemSymbols and kItems. BuildItems adds help
 * ids and the extra fields, BuildDialogs points each dialog at its run of items, and
 * BuildFirstItems records where each run starts. Static assertions stop the build when the lists
 * disagree in count, order or kind.
 */
#include "common/tables/dialog_table.h"

#include <array>

#include "common/tables/control_options.h"
#include "common/tables/dialog_aux_lists.h"
#include "common/tables/symbol_tables.h"
#include "common/tables/table_root.h"

namespace {

// The item table, read once at build time: the dialog headers and the items
// in one sequence, so the build can check each header's count.
struct ShapeRow {
  bool header;
  WORD id;     // dialog id (header) or control id (item)
  WORD count;  // item count (header) or kind (item)
};

constexpr ShapeRow kShape[] = {
#define DIALOG_ITEMS(id, count) {true, id, count},
#define ITEM(control, ui, symbol, kind) {false, control, kind},
#include "common/tables/dialog_items.def"
#undef ITEM
#undef DIALOG_ITEMS
};

// The UI id of an item: the symbol number of the option it shows, else the
// item's own number.
constexpr WORD ItemUiId(WORD own, const char* symbol) {
  const WORD option = TblControlOptionId(symbol);
  return option ? TblOptionSymbol(option) : own;
}

constexpr DialogItem kNamedItems[] = {
#define DIALOG_ITEMS(id, count)
#define ITEM(control, ui, symbol, k) {.uiId = ItemUiId(ui, #symbol), .controlId = control, .kind = k},
#include "common/tables/dialog_items.def"
#undef ITEM
#undef DIALOG_ITEMS
};

// Runs parallel to kNamedItems: position is the only link between an item and its symbol, so both
// must be expanded from the same list without skipping a row.
constexpr const char* kItemSymbols[] = {
#define DIALOG_ITEMS(id, count)
#define ITEM(control, ui, symbol, kind) #symbol,
#include "common/tables/dialog_items.def"
#undef ITEM
#undef DIALOG_ITEMS
};

struct DialogRow {
  WORD id, node, flags;
  const char* name;
  WORD help;
};

constexpr DialogRow kDialogRows[] = {
#define DIALOG(id, symbol, node, flags, help) {id, node, flags, #symbol, help},
#include "common/tables/dialog_table.def"
#undef DIALOG
};
static_assert(std::size(kDialogRows) == kDialogCount, "79 dialogs");
// BuildItems copies exactly kDialogItemCount entries, so the constant in the header has to change
// together with the item list.
static_assert(std::size(kNamedItems) == kDialogItemCount, "1,397 items");

// The item fields beyond name, control id and kind (dialog_item_fields.def).
enum FieldKind { kFieldLink, kFieldAction, kFieldNotice, kFieldFlags, kFieldAux };
struct FieldRow {
  WORD dialog;
  WORD control;
  FieldKind kind;
  DWORD value;
  // Set by AUX rows only, since an address cannot be carried in the DWORD value; null in the
  // others.
  const void* aux;
};
constexpr FieldRow kFieldRows[] = {
#define LINK(dialog, control, linked) {dialog, control, kFieldLink, linked, nullptr},
#define LINK_GROUP(dialog, control, option) \
  {dialog, control, kFieldLink, TblOptionSymbol(opt::option), nullptr},
#define ACTION(dialog, control, kind) {dialog, control, kFieldAction, kind, nullptr},
#define NOTICE(dialog, control, string) {dialog, control, kFieldNotice, string, nullptr},
#define FLAGS(dialog, control, flags) {dialog, control, kFieldFlags, flags, nullptr},
#define AUX(dialog, control, list) {dialog, control, kFieldAux, 0, &tbl_aux::list},
#include "common/tables/dialog_item_fields.def"
#undef LINK
#undef LINK_GROUP
#undef ACTION
#undef NOTICE
#undef FLAGS
#undef AUX
};

[[noreturn]] inline void FieldError(const char*) { throw 0; }  // not a constant: stops the build

// Controls without a help id of their own: labels, group boxes and the
// closing buttons (whose help is the system's).
constexpr bool HasHelp(const DialogItem& item) {
  if (item.kind == 1 || item.kind == 4) return false;
  switch (item.controlId) {
    case IDOK:
    case IDCANCEL:
    case IDYES:
    case IDNO:
    case IDCLOSE:
    case IDHELP:
      return false;
    default:
      return true;
  }
}
// An item's help id is this base plus its index in the whole item table: index 12 gives 30012, and
// the last possible one, 1396, gives 31396, which still fits a WORD. Items without help leave gaps
// in the numbering. Inserting an item shifts the help ids of the items after it.
constexpr WORD kFirstItemHelpId = 30000;

constexpr std::array<DialogItem, kDialogItemCount> BuildItems() {
  std::array<DialogItem, kDialogItemCount> items{};
  for (size_t i = 0; i < kDialogItemCount; ++i) items[i] = kNamedItems[i];
  // The first item of each dialog, in table order.
  std::array<size_t, kDialogCount + 1> first{};
  // Running sums of the header counts: dialogs of 5 and 3 items would start at 0 and 5, and the
  // next at 8.
  size_t dialog = 0, index = 0;
  for (const ShapeRow& row : kShape) {
    if (!row.header) continue;
    first[dialog++] = index;
    index += row.count;
  }
  // The extra last entry marks the end of the table, so that first[d + 1] also bounds the last
  // dialog.
  first[kDialogCount] = index;
  // Turns a dialog id into its position in kDialogRows, which then indexes `first`. That array
  // follows the header order of kShape, so the result is right only while both lists share one
  // order, which ShapeMatches enforces.
  auto dialogPosition = [](WORD id) -> size_t {
    for (size_t i = 0; i < kDialogCount; ++i)
      if (kDialogRows[i].id == id) return i;
    FieldError("a field row names no dialog");
  };
  for (size_t d = 0; d < kDialogCount; ++d) {
    // In a dialog whose own help id is 0, the items keep helpId 0 as well.
    if (kDialogRows[d].help == 0) continue;
    for (size_t i = first[d]; i < first[d + 1]; ++i)
      if (HasHelp(items[i])) items[i].helpId = static_cast<WORD>(kFirstItemHelpId + i);
  }
  for (const FieldRow& f : kFieldRows) {
    const size_t d = dialogPosition(f.dialog);
    DialogItem* item = nullptr;
    // The search stays within the dialog's own run, because a control id need not be unique across
    // dialogs. If it occurs twice in one dialog, only the first item gets the field.
    for (size_t i = first[d]; i < first[d + 1] && !item; ++i)
      if (items[i].controlId == f.control) item = &items[i];
    if (!item) FieldError("a field row names no control of its dialog");
    switch (f.kind) {
      case kFieldLink:
        item->linkedControl = static_cast<WORD>(f.value);
        break;
      case kFieldAction:
        item->actionKind = static_cast<WORD>(f.value);
        break;
      case kFieldNotice:
        item->disabledNotice = static_cast<WORD>(f.value);
        break;
      case kFieldFlags:
        // FLAGS rows for one item add up, whereas a repeated LINK, ACTION or NOTICE row replaces
        // the earlier value and a second AUX row stops the build.
        item->flags |= f.value;
        break;
      case kFieldAux:
        if (item->auxList) FieldError("two auxiliary lists for one item");
        item->auxList = f.aux;
        break;
    }
  }
  return items;
}

// Needs static storage: the dialog records built below hold pointers into this array.
constexpr std::array<DialogItem, kDialogItemCount> kItems = BuildItems();

// Every header's count equals the items that follow it, and the headers name
// the dialogs of the dialog table in its order.
constexpr bool ShapeMatches() {
  size_t dialog = 0;
  size_t i = 0;
  while (i < std::size(kShape)) {
    const ShapeRow& h = kShape[i++];
    // The bound on `dialog` is tested before kDialogRows is indexed, so a surplus header makes the
    // check fail instead of reading past the table.
    if (!h.header || dialog >= kDialogCount || h.id != kDialogRows[dialog].id) return false;
    WORD seen = 0;
    while (i < std::size(kShape) && !kShape[i].header) ++seen, ++i;
    if (seen != h.count) return false;
    ++dialog;
  }
  // Catches the opposite case, where the item list ends before every dialog has had its header.
  return dialog == kDialogCount;
}
static_assert(ShapeMatches(), "each dialog's item count and order match the dialog table");

constexpr size_t ItemsOfKind(WORD kind) {
  size_t n = 0;
  for (const DialogItem& item : kItems) n += item.kind == kind;
  return n;
}
struct KindCount {
  WORD kind;
  size_t count;
};
// Adding, removing or retyping an item means updating this table too: turning the one item of kind
// 49 into kind 50 would make their counts 0 and 3. The counts sum to 1,397, and a kind may be
// listed only once, or its items would be added to the total twice.
constexpr KindCount kKindCounts[] = {{1, 361}, {2, 125}, {4, 39},  {21, 308}, {22, 141}, {23, 21}, {41, 94},
                                     {42, 6},  {43, 6},  {47, 27}, {48, 101}, {49, 1},   {50, 2},  {61, 99},
                                     {63, 41}, {81, 5},  {82, 7},  {84, 11},  {105, 2}};
constexpr bool KindsMatch() {
  size_t total = 0;
  for (const KindCount& k : kKindCounts) {
    if (ItemsOfKind(k.kind) != k.count) return false;
    total += k.count;
  }
  return total == kDialogItemCount;  // and no item of another kind
}
static_assert(KindsMatch(), "the items of each control kind");

constexpr std::array<DialogDesc, kDialogCount> BuildDialogs() {
  std::array<DialogDesc, kDialogCount> d{};
  size_t item = 0;
  size_t dialog = 0;
  for (const ShapeRow& row : kShape) {
    if (!row.header) continue;
    const DialogRow& r = kDialogRows[dialog];
    // The static records are never written: each context copies the items.
    d[dialog] = {r.id,    r.node,
                 r.flags, r.name,
                 r.help,  const_cast<DialogItem*>(&kItems[item]),
                 0,       static_cast<SHORT>(row.count),
                 0,       nullptr,
                 0,       0};
    item += row.count;
    ++dialog;
  }
  return d;
}

constexpr std::array<DialogDesc, kDialogCount> kDialogs = BuildDialogs();

struct FirstItem {
  WORD dialog;
  UINT index;
};
// Keyed by dialog id, so the static position can also be found for a context's record, whose item
// pointer does not lead into kItems.
constexpr std::array<FirstItem, kDialogCount> BuildFirstItems() {
  std::array<FirstItem, kDialogCount> f{};
  UINT index = 0;
  for (size_t i = 0; i < kDialogCount; ++i) {
    f[i] = {kDialogs[i].id, index};
    index += static_cast<UINT>(kDialogs[i].itemCount);
  }
  return f;
}
constexpr std::array<FirstItem, kDialogCount> kFirstItems = BuildFirstItems();

}  // namespace

// constinit guarantees initialisation at compile time, so the initialisers of other static objects
// can read the table whatever order they run in.
constinit const TableDescriptor kStaticDialogTable = {kDialogCount, kDialogs.data()};

const DialogDesc* TblStaticDialog(WORD dialogId) {
  for (const DialogDesc& d : kDialogs)
    if (d.id == dialogId) return &d;
  return nullptr;
}

UINT TblDialogFirstItemIndex(WORD dialogId) {
  for (const FirstItem& f : kFirstItems)
    if (f.dialog == dialogId) return f.index;
  // One past the last index, so adding an item offset still lands out of range and
  // TblDialogItemSymbol answers null.
  return kDialogItemCount;
}

const char* TblDialogItemSymbol(UINT index) {
  return index < kDialogItemCount ? kItemSymbols[index] : nullptr;
}

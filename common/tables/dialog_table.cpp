#include "common/tables/dialog_table.h"

#include <array>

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

constexpr DialogItem kItems[] = {
#define DIALOG_ITEMS(id, count)
#define ITEM(control, ui, symbol, k) {.uiId = ui, .controlId = control, .kind = k},
#include "common/tables/dialog_items.def"
#undef ITEM
#undef DIALOG_ITEMS
};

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
static_assert(std::size(kItems) == kDialogItemCount, "1,397 items");

// Every header's count equals the items that follow it, and the headers name
// the dialogs of the dialog table in its order.
constexpr bool ShapeMatches() {
  size_t dialog = 0;
  size_t i = 0;
  while (i < std::size(kShape)) {
    const ShapeRow& h = kShape[i++];
    if (!h.header || dialog >= kDialogCount || h.id != kDialogRows[dialog].id) return false;
    WORD seen = 0;
    while (i < std::size(kShape) && !kShape[i].header) ++seen, ++i;
    if (seen != h.count) return false;
    ++dialog;
  }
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

constinit const TableDescriptor kStaticDialogTable = {kDialogCount, kDialogs.data()};

const DialogDesc* TblStaticDialog(WORD dialogId) {
  for (const DialogDesc& d : kDialogs)
    if (d.id == dialogId) return &d;
  return nullptr;
}

UINT TblDialogFirstItemIndex(WORD dialogId) {
  for (const FirstItem& f : kFirstItems)
    if (f.dialog == dialogId) return f.index;
  return kDialogItemCount;
}

const char* TblDialogItemSymbol(UINT index) {
  return index < kDialogItemCount ? kItemSymbols[index] : nullptr;
}

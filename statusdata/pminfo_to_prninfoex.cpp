// The device-management record of a peripheral kind converted into the
// extended printer-information record.
#include <cstring>

#include "statusdata/pminfo.h"
#include "statusdata/pminfo_tables.h"
#include "statusdata/prninfo_convert.h"
#include "statusdata/status_errors.h"

namespace quodat {
namespace {

// A pointer of all ones, or null, means the part is absent.
template <class T>
const T* Present(const T* p) {
  // Both markers of absence become null, so callers need a single null test. The pointer is
  // compared here but not read through.
  return (!p || reinterpret_cast<uintptr_t>(p) == UINTPTR_MAX) ? nullptr : p;
}
// The tests run from the outside in, so the count is read only from a list that is present. An
// absent list, an all-ones count or an absent item array gives 0, and the callers' loops then do
// not run.
uint32_t Count(const PmList* list) {
  if (!Present(list) || list->count == 0xFFFFFFFFu || !Present(list->items)) return 0;
  return list->count;
}
template <class T>
const T* Item(const PmList* list, uint32_t i) {
  // Call this only with i below Count(list), which has already checked the list and its array. A
  // single entry may still be absent; callers skip the null.
  return Present(static_cast<const T*>(list->items[i]));
}

// Returns the code of the first row with the same name, or otherwise when the name is absent or
// unknown.
int ByName(const NameCode* table, size_t n, const char* name, int otherwise) {
  if (!Present(name)) return otherwise;
  // The comparison includes the terminator, so "Tray 3 (LCT)" does not stop at the row "Tray 3".
  // The limit of 64 bounds the read of a name that lacks one.
  for (size_t i = 0; i < n; ++i)
    if (std::strncmp(table[i].name, name, 64) == 0) return table[i].code;
  return otherwise;
}
// Takes the row count from the array type, so a table can grow without a change at its callers.
template <size_t N>
int ByName(const NameCode (&table)[N], const char* name, int otherwise) {
  return ByName(table, N, name, otherwise);
}

// Adds one status for each matching row. With kind 1, the word 0x400080 adds 10003 and 10023; with
// kind 0x80000001 it adds neither, while bit 27 would still add the no-response code.
DWORD AddStatusBits(PrnInfoEx* info, uint32_t kind, uint32_t word) {
  bool suppress = kind & 0x80000000u;
  for (const StatusBit& row : kStatusBits) {
    if (row.kind != (kind & 0xFFFF) || !(word & row.mask)) continue;
    if (suppress && row.suppressible) continue;
    if (!ResInfoAddEngineStatus(info, row.code, nullptr)) return kErrMemory;
  }
  return kOk;
}

// Appends to the status list without clearing it, since the caller may combine it with statuses
// from the status word.
DWORD AddEngineStatuses(PrnInfoEx* info, const PmList* engine) {
  uint32_t n = Count(engine);
  for (uint32_t i = 0; i < n; ++i) {
    auto* s = Item<PmEngineStatus>(engine, i);
    if (!s) continue;
    if (s->state == 0xFFFFFFFFu || s->state == 3) info->error_present = 1;
    // The loop goes on when the list is full, because later entries can still raise error_present.
    if (ResInfoListFull(info, InfoList::EngineStatus)) continue;
    if (!ResInfoAddEngineStatus(info, s->code, Present(s->text))) return kErrMemory;
  }
  return kOk;
}

// The first test that hits decides, so the lowest level wins: 0x900 holds both 0x100 and 0x800 and
// gives 10. All ones must be tested first, or it would hit 0x12 and give 0.
int16_t RemainingPercent(uint32_t level) {
  if (level == 0xFFFFFFFFu) return 100;
  if (level & 0x12) return 0;
  if (level & 0x100) return 10;
  if (level & 0x200) return 25;
  if (level & 0x400) return 50;
  if (level & 0x800) return 75;
  return 100;
}

// Appends without clearing, so that two tray lists can be joined by two calls. The tail starts as
// null; on the second call the first append walks to the end once, and later ones continue from
// there.
DWORD AddTrays(PrnInfoEx* info, const PmList* trays) {
  uint32_t n = Count(trays);
  ItemHeader* tail = nullptr;
  // Stopping at the cap here keeps a long list from being reported as a memory failure, since
  // ResInfoAppendItem returns null for both.
  for (uint32_t i = 0; i < n && !ResInfoListFull(info, InfoList::TrayInfo); ++i) {
    auto* t = Item<PmTray>(trays, i);
    if (!t) continue;
    auto* item = static_cast<TrayItem*>(ResInfoAppendItem(info, InfoList::TrayInfo, sizeof(TrayItem), &tail));
    if (!item) return kErrMemory;
    item->tray = static_cast<uint16_t>(ByName(kTrayNames, t->name, 0));
    // Flag 0x100 overrides the dimensions with 2, the same code an unmatched size gets. A missing
    // height is caught before the lookup, as the table has no row without a height.
    if (t->flags & 0x100)
      item->paper = 2;
    else if (t->height == kNotGiven)
      item->paper = 41;
    else
      item->paper = PaperSizeByDimensions(t->width, t->height);
    item->remaining = RemainingPercent(t->level);
    int16_t media = 0;  // without a media bit the media name decides; its table is empty
    // This is equality and not a mask test: 4 gives media 5, while 6 matches no row and leaves 0.
    for (const CodeMap& m : kMediaBits)
      if (t->media_bit == m.from) media = static_cast<int16_t>(m.to);
    item->media = media;
    item->flags = t->flags;
  }
  return kOk;
}

// Flag 1 selects the status word, 2 the engine statuses, 4 the emulations and 8 the fonts. Both
// status sources append to one list, so it is cleared once before either runs. An error return
// leaves the groups converted so far in the record.
DWORD ConvertPrinter(uint32_t kind, const PmPrinter* pm, uint32_t flags, PrnInfoEx* info) {
  if (flags & 3) ResInfoClearList(info, InfoList::EngineStatus);
  if (flags & 1) {
    if (const uint32_t* st = Present(pm->status)) {
      // For kind 1, the word 0x8400001 sets ready, no_response and printing, clears not_ready, and
      // adds the no-response code and 10023. When the word is absent these fields keep their old
      // values.
      uint32_t w = *st;
      info->ready = w & 1;
      info->not_ready = !(w & 1);
      info->no_response = (w >> 27) & 1;
      info->printing = (w >> 22) & 1;
      if (DWORD e = AddStatusBits(info, kind, w)) return e;
    }
  }
  if (flags & 4) {
    ResInfoClearList(info, InfoList::LoadedEmul);
    uint32_t n = Count(pm->emulations);
    ItemHeader* tail = nullptr;
    for (uint32_t i = 0; i < n && !ResInfoListFull(info, InfoList::LoadedEmul); ++i) {
      auto* e = Item<PmEmulation>(pm->emulations, i);
      if (!e) continue;
      auto* item =
          static_cast<EmulItem*>(ResInfoAppendItem(info, InfoList::LoadedEmul, sizeof(EmulItem), &tail));
      if (!item) return kErrMemory;
      item->id = static_cast<uint16_t>(ByName(kEmulationNames, e->name, 0));
      // The limit of 15 leaves room for the terminator in the 16-byte field.
      CopyBounded(item->version, Present(e->version), 15);
      // The shortened copy in the item is the source, so these texts hold at most 15 characters
      // too. If a name repeats, the later version replaces the earlier one.
      if (item->id == 1 && !ResInfoSetString(info, InfoText::MainProgVersion, item->version))
        return kErrMemory;
      if (item->id == 2 && !ResInfoSetString(info, InfoText::KPSVersion, item->version)) return kErrMemory;
    }
    info->emulation_word = 0;
  }
  if (flags & 8) {
    ResInfoClearList(info, InfoList::LoadedFont);
    // Only the number of fonts is carried over: each item stays zero-filled, with id 0.
    uint32_t n = Count(pm->fonts);
    ItemHeader* tail = nullptr;
    for (uint32_t i = 0; i < n && !ResInfoListFull(info, InfoList::LoadedFont); ++i)
      if (!ResInfoAppendItem(info, InfoList::LoadedFont, sizeof(FontItem), &tail)) return kErrMemory;
  }
  if (flags & 2) return AddEngineStatuses(info, pm->engine);
  return kOk;
}

// The flag bits differ in meaning from those of ConvertPrinter: 1 is the system part, 2 and 0x400
// the two tray lists, 4 the output bins and 0x40 the options. The status list is not touched.
DWORD ConvertMachine(const PmMachine* pm, uint32_t flags, PrnInfoEx* info) {
  if (flags & 1) {
    if (auto* sys = Present(static_cast<const PmSystem*>(pm->system))) {
      if (!ResInfoSetString(info, InfoText::ModelName, Present(sys->model))) return kErrMemory;
      info->model_number = 255;
      if (!ResInfoSetString(info, InfoText::SYSVersion, Present(sys->version))) return kErrMemory;
      // Whole kilobytes, with the remainder dropped: 1536 bytes give 1.
      info->memory_kb = static_cast<int32_t>(sys->memory_bytes / 1024);
      if (!ResInfoSetString(info, InfoText::MakerName, Present(sys->maker))) return kErrMemory;
      // Null text frees the field and allocates nothing, so there is no failure to check.
      ResInfoSetString(info, InfoText::Description, nullptr);
    }
  }
  // The list is cleared once for both sources; clearing it inside AddTrays would drop the first
  // list's trays when both flags are set.
  if (flags & 0x402) {
    ResInfoClearList(info, InfoList::TrayInfo);
    if (flags & 2)
      if (DWORD e = AddTrays(info, pm->trays)) return e;
    if (flags & 0x400)
      if (DWORD e = AddTrays(info, pm->trays2)) return e;
    info->tray_word = 0;
  }
  if (flags & 4) {
    ResInfoClearList(info, InfoList::OutBinInfo);
    uint32_t n = Count(pm->bins);
    ItemHeader* tail = nullptr;
    for (uint32_t i = 0; i < n && !ResInfoListFull(info, InfoList::OutBinInfo); ++i) {
      auto* b = Item<PmBin>(pm->bins, i);
      if (!b) continue;
      auto* item =
          static_cast<OutBinItem*>(ResInfoAppendItem(info, InfoList::OutBinInfo, sizeof(OutBinItem), &tail));
      if (!item) return kErrMemory;
      // An unknown bin becomes 255, whereas an unknown tray becomes 0.
      item->bin = static_cast<uint16_t>(ByName(kBinNames, b->name, 255));
      item->state = (b->flags & 1) ? 2 : 0;
    }
    info->bin_word = 255;
  }
  if (flags & 0x40) {
    ResInfoClearList(info, InfoList::DeviceInfo);
    uint32_t n = Count(pm->options);
    // No test for a full list is needed, because ResInfoAddDeviceItem reports a full list or a
    // repeated option as success.
    for (uint32_t i = 0; i < n; ++i) {
      auto* code = Item<int32_t>(pm->options, i);
      if (!code) continue;
      // A code outside the table keeps option 0 and is still added; several such codes share one
      // item.
      uint16_t option = 0;
      for (const CodeMap& m : kDeviceOptionCodes)
        if (static_cast<uint32_t>(*code) == m.from) option = m.to;
      if (!ResInfoAddDeviceItem(info, option)) return kErrMemory;
    }
  }
  return kOk;
}

}  // namespace

int16_t PaperSizeByDimensions(uint32_t width, uint32_t height) {
  // Widths and heights are compared as unsigned values within +-2 mm; a width
  // that is not given matches only the rows without a width, by height.
  auto within = [](uint32_t row, uint32_t v, uint32_t tol) {
    // The lower bound stops at 0 instead of wrapping, so 1 with tolerance 2 accepts 0 to 3. The
    // upper bound is 64 bits wide so that values near the 32-bit maximum do not wrap either.
    uint64_t lo = v >= tol ? v - tol : 0, hi = static_cast<uint64_t>(v) + tol;
    return row >= lo && row <= hi;
  };
  uint32_t tol = width == kNotGiven ? 0 : 2;
  // For 211 by 298 the accepted ranges are 209 to 213 and 296 to 300, so the row 210 by 297 gives
  // 8.
  for (const PaperDim& row : kPaperDims)
    if (within(row.width, width, tol) && within(row.height, height, tol)) return row.code;
  return 2;
}

// Both ends of the range count: 40001 and 49999 are in, 40000 is not.
bool IsErrorClassCode(uint32_t code) {
  return (code >= 40001 && code <= 49999 && code != 40342 && code != 40440) || code == 50199;
}

// Checks the arguments before the record is changed, then converts by the low 16 bits of kind. The
// cast of pminfo depends on kind alone, so the caller must pass the matching structure.
DWORD ResPMInfoToPrnInfoEx(uint32_t kind, const void* pminfo, char letter, uint32_t flags, PrnInfoEx* info) {
  if (!pminfo || !info || info->version < kMinRecordVersion) return kErrParam;
  char want = 0;
  switch (kind & 0xFFFF) {
    case 1:
      want = 'd';
      break;
    case 2:
      want = 'e';
      break;
    case 4:
      want = 'g';
      break;
    case 8:
      want = 'f';
      break;
    case 0x8000:
      want = 'h';
      break;
    default:
      return kErrParam;
  }
  // The letter is a second tag for the kind, and a mismatch is refused before pminfo is read.
  if (letter != want) return kErrParam;
  DWORD err = kOk;
  if ((kind & 0xFFFF) == 1) {
    err = ConvertPrinter(kind, static_cast<const PmPrinter*>(pminfo), flags, info);
  } else if ((kind & 0xFFFF) == 0x8000) {
    // Returning here skips the fallback status below, since a machine record supplies no statuses.
    return ConvertMachine(static_cast<const PmMachine*>(pminfo), flags, info);
  } else {
    auto* pm = static_cast<const PmPeripheral*>(pminfo);
    // Each conversion rebuilds the status list, as for printers, so that a
    // record polled again does not keep statuses the device has cleared.
    if (flags & 3) ResInfoClearList(info, InfoList::EngineStatus);
    // Engine statuses come before the status-word codes here, the reverse of the order for
    // printers.
    if (flags & 2) err = AddEngineStatuses(info, pm->engine);
    if (!err && (flags & 1))
      if (const uint32_t* st = Present(pm->status)) err = AddStatusBits(info, kind, *st);
  }
  if (err) return err;
  // When engine statuses were asked for and neither source left an item, 10001 stands in, so the
  // list is not empty on success. This must follow both sources.
  if ((flags & 2) && !info->pEngineStatus)
    if (!ResInfoAddEngineStatus(info, 10001, nullptr)) return kErrMemory;
  return kOk;
}

}  // namespace quodat

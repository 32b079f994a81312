// Named access to the fields and lists of the extended printer-information
// record. Texts and items are global blocks owned by the record.
#include "statusdata/prn_info.h"

#include <cstring>

namespace quodat {

// Maps each list name to its head and count inside the record, so that one set of routines can
// clear, test and extend lists of different item types. This works because the items begin with
// the same link and size. Additions go through ResInfoAppendItem, which keeps head, chain and
// count in step and enforces the cap. Items and texts are allocated with GlobalAlloc and released
// with GlobalFree, and the record has to start with valid or null pointers because replacing or
// clearing frees what is there.
ListField ResInfoListField(PrnInfoEx* info, InfoList list) {
  switch (list) {
    case InfoList::EngineStatus:
      return {&info->pEngineStatus, &info->engine_count};
    case InfoList::LoadedEmul:
      return {&info->pLoadedEmul, &info->emul_count};
    case InfoList::LoadedFont:
      return {&info->pLoadedFont, &info->font_count};
    case InfoList::TrayInfo:
      return {&info->pTrayInfo, &info->tray_count};
    case InfoList::OutBinInfo:
      return {&info->pOutBinInfo, &info->bin_count};
    case InfoList::DeviceInfo:
      return {&info->pDeviceInfo, &info->device_count};
    case InfoList::EmulUniqInfo:
      return {&info->pEmulUniqInfo, &info->emuluniq_count};
    case InfoList::CounterInfo:
      return {&info->pCounterInfo, &info->counter_count};
    case InfoList::SupplyInfo:
      return {&info->pSupplyInfo, &info->supply_count};
    case InfoList::ColorCorrection:
      return {&info->pColorCorrection, &info->colorcorr_count};
    case InfoList::CustomMediaInfo:
      return {&info->pCustomMediaInfo, &info->custommedia_count};
  }
  // The callers use the result without a null test, so a new InfoList value needs its own case
  // above.
  return {nullptr, nullptr};
}

void ResInfoClearList(PrnInfoEx* info, InfoList list) {
  ListField f = ResInfoListField(info, list);
  auto* item = static_cast<ItemHeader*>(*f.head);
  while (item) {
    // The link must be read before its block is freed.
    ItemHeader* next = item->next;
    GlobalFree(item);
    item = next;
  }
  *f.head = nullptr;
  *f.count = 0;
}

bool ResInfoListFull(PrnInfoEx* info, InfoList list) {
  return *ResInfoListField(info, list).count >= kInfoListMaxItems;
}

void* ResInfoAppendItem(PrnInfoEx* info, InfoList list, uint32_t size, ItemHeader** tail) {
  ListField f = ResInfoListField(info, list);
  // Null also means a full list; callers that must tell this from lack of memory ask
  // ResInfoListFull first.
  if (*f.count >= kInfoListMaxItems) return nullptr;
  // The list's end: the caller's, or found by a walk of at most the cap.
  ItemHeader* last = tail ? *tail : nullptr;
  if (!last && *f.head) {
    last = static_cast<ItemHeader*>(*f.head);
    // The walk has its own limit, so a chain longer than the cap, or one that loops, ends in null
    // instead of running on.
    for (uint32_t n = 1; last->next; ++n) {
      if (n >= kInfoListMaxItems) return nullptr;
      last = last->next;
    }
  }
  // GPTR zero-fills the block, so the new item's next is already null and it can end the chain.
  // The size must cover the whole item, header included.
  auto* item = static_cast<ItemHeader*>(GlobalAlloc(GPTR, size));
  if (!item) return nullptr;
  item->size = size;
  if (last)
    last->next = item;
  else
    *f.head = item;
  ++*f.count;
  if (tail) *tail = item;
  return item;
}

void CopyBounded(char* out, const char* text, size_t max_chars) {
  size_t n = 0;
  if (text)
    while (n < max_chars && text[n]) ++n;
  // With null text n is 0, and the copy is skipped so that memcpy never gets the null pointer.
  if (n) std::memcpy(out, text, n);
  out[n] = 0;
}

int ResInfoSetString(PrnInfoEx* info, InfoText field, const char* text, size_t max_chars) {
  char** slot = nullptr;
  switch (field) {
    case InfoText::ModelName:
      slot = &info->pModelName;
      break;
    case InfoText::MakerName:
      slot = &info->pMakerName;
      break;
    case InfoText::Description:
      slot = &info->pDescription;
      break;
    case InfoText::SYSVersion:
      slot = &info->pSYSVersion;
      break;
    case InfoText::MainProgVersion:
      slot = &info->pMainProgVersion;
      break;
    case InfoText::KPSVersion:
      slot = &info->pKPSVersion;
      break;
  }
  if (!slot) return 0;
  // The old text is freed before the new one is copied, so text must not point into this same
  // field. If the allocation then fails, the field stays null.
  if (*slot) GlobalFree(*slot);
  *slot = nullptr;
  if (!text) return 1;
  size_t n = 0;
  while (n < max_chars && text[n]) ++n;
  auto* copy = static_cast<char*>(GlobalAlloc(GPTR, n + 1));
  if (!copy) return 0;
  CopyBounded(copy, text, n);
  *slot = copy;
  return 1;
}

bool ResInfoHasDeviceItem(const PrnInfoEx* info, uint16_t option) {
  for (auto* item = static_cast<const DeviceItem*>(info->pDeviceInfo); item;
       item = reinterpret_cast<const DeviceItem*>(item->next))
    if (item->option == option) return true;
  return false;
}

bool ResInfoAddDeviceItem(PrnInfoEx* info, uint16_t option) {
  // One item per option: a repeated answer adds nothing.
  if (ResInfoHasDeviceItem(info, option) || ResInfoListFull(info, InfoList::DeviceInfo)) return true;
  auto* item = static_cast<DeviceItem*>(ResInfoAppendItem(info, InfoList::DeviceInfo, sizeof(DeviceItem)));
  // A full list was handled above, so null is reported as lack of memory.
  if (!item) return false;
  item->option = option;
  return true;
}

// Walks by the address of the link, which lets the head and later items be unlinked in the same
// way. After a removal the link stays put, as it already leads to the next item to test.
void ResInfoRemoveDeviceItem(PrnInfoEx* info, uint16_t option) {
  auto** link = reinterpret_cast<ItemHeader**>(&info->pDeviceInfo);
  while (*link) {
    auto* item = reinterpret_cast<DeviceItem*>(*link);
    if (item->option == option) {
      *link = item->next;
      GlobalFree(item);
      --info->device_count;
    } else {
      link = &item->next;
    }
  }
}

TrayItem* ResInfoEnsureTray(PrnInfoEx* info, uint16_t tray) {
  for (auto* item = static_cast<TrayItem*>(info->pTrayInfo); item;
       item = reinterpret_cast<TrayItem*>(item->next))
    if (item->tray == tray) return item;
  auto* item = static_cast<TrayItem*>(ResInfoAppendItem(info, InfoList::TrayInfo, sizeof(TrayItem)));
  if (item) item->tray = tray;
  return item;
}

EngineStatusItem* ResInfoAddEngineStatus(PrnInfoEx* info, uint32_t code, const char* text) {
  auto* item = static_cast<EngineStatusItem*>(
      ResInfoAppendItem(info, InfoList::EngineStatus, sizeof(EngineStatusItem)));
  if (!item) return nullptr;
  // Keeps the low 16 bits only: 410023 becomes 16807. The full value goes into code.
  item->code16 = static_cast<uint16_t>(code);
  item->code = code;
  CopyBounded(item->text, text, sizeof item->text - 1);
  return item;
}

void ResInfoFreeAll(PrnInfoEx* info) {
  // Both loops count from 0 to the last enumerator, so a value added after it must also move the
  // bound here. The record itself is not freed.
  for (int l = 0; l <= static_cast<int>(InfoList::CustomMediaInfo); ++l)
    ResInfoClearList(info, static_cast<InfoList>(l));
  for (int t = 0; t <= static_cast<int>(InfoText::KPSVersion); ++t)
    ResInfoSetString(info, static_cast<InfoText>(t), nullptr);
}

}  // namespace quodat

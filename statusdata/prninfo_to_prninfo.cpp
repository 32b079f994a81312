// The extended record converted into the fixed 2,400-byte record.
#include <cstring>
#include <initializer_list>

#include "statusdata/prninfo_convert.h"
#include "statusdata/status_errors.h"

namespace quodat {
namespace {

// Flattens the extended record into a zeroed 2,400-byte block, writing each group selected by the
// flags at fixed byte offsets. Linked lists become tables of limited length, each with a count of
// the entries written, and items beyond the limit are left out. The device options are not copied
// as a list but tested one by one and turned into set values. The source is only read, and the
// small helpers do unaligned writes, bounded text copies and steps along a list.
void Put32(uint8_t* rec, size_t off, uint32_t v) { std::memcpy(rec + off, &v, 4); }
// Takes max_chars + 1 bytes with the terminator: the model name at 852 with 255 characters may run
// to 1107, just before the maker name at 1108.
void PutText(uint8_t* rec, size_t off, const char* text, size_t max_chars) {
  CopyBounded(reinterpret_cast<char*>(rec + off), text, max_chars);
}

template <class Item>
const Item* Next(const Item* item) {
  return reinterpret_cast<const Item*>(item->next);
}

}  // namespace

DWORD ResPrnInfoExToPrnInfo(const PrnInfoEx* info, void* prninfo, uint32_t flags) {
  if (!info || !prninfo || info->version < kMinRecordVersion) return kErrParam;
  auto* rec = static_cast<uint8_t*>(prninfo);
  // The whole block is cleared whatever the flags, so the caller's buffer must hold all 2,400
  // bytes and groups not asked for read as zero.
  std::memset(rec, 0, kPrnInfoSize);
  Put32(rec, 1384, kPrnInfoSize);
  if (flags & 2) {
    Put32(rec, 4, info->ready);
    Put32(rec, 1856, info->no_response);
    rec[1381] = info->not_ready;
    rec[1383] = info->printing;
  }
  if (flags & 0x400) {
    PutText(rec, 852, info->pModelName, 255);
    PutText(rec, 1108, info->pMakerName, 15);
    PutText(rec, 1124, info->pDescription, 255);
    rec[1380] = info->model_number;
  }
  if (flags & 4) {
    PutText(rec, 20, info->pSYSVersion, 15);
    Put32(rec, 16, static_cast<uint32_t>(info->memory_kb));
  }
  if (flags & 8) {
    // The remaining-paper table holds 16 trays; the other two hold 64.
    uint32_t n = 0;
    // Entries are 8 bytes, a tray code and then its value, so the third tray has its paper at 356.
    // At 64 entries the first table ends at 848, where its count begins; a higher limit would
    // overwrite it.
    for (auto* t = static_cast<const TrayItem*>(info->pTrayInfo); t && n < 64; t = Next(t), ++n) {
      Put32(rec, 336 + n * 8, t->tray);
      // Widening through int32_t keeps the sign of a negative 16-bit code.
      Put32(rec, 340 + n * 8, static_cast<uint32_t>(static_cast<int32_t>(t->paper)));
      Put32(rec, 1864 + n * 8, t->tray);
      Put32(rec, 1868 + n * 8, static_cast<uint32_t>(static_cast<int32_t>(t->media)));
      if (n < 16) {
        Put32(rec, 1424 + n * 8, t->tray);
        Put32(rec, 1428 + n * 8, static_cast<uint32_t>(static_cast<int32_t>(t->remaining)));
      }
    }
    Put32(rec, 848, n);
    // With 20 trays the count at 848 is 20 and this one is 16.
    Put32(rec, 1552, n < 16 ? n : 16);
    Put32(rec, 8, static_cast<uint32_t>(info->tray_word));
  }
  if (flags & 0x10) {
    uint32_t n = 0;
    // Sixteen bins of 8 bytes fill 1556 to 1683, right up to the count.
    for (auto* b = static_cast<const OutBinItem*>(info->pOutBinInfo); b && n < 16; b = Next(b), ++n) {
      Put32(rec, 1556 + n * 8, b->bin);
      Put32(rec, 1560 + n * 8, b->state);
    }
    Put32(rec, 1684, n);
    Put32(rec, 1716, info->bin_word);
  }
  if (flags & 0x100) {
    uint32_t n = 0;
    for (auto* e = static_cast<const EmulItem*>(info->pLoadedEmul); e && n < 32; e = Next(e), ++n)
      Put32(rec, 72 + n * 4, e->id);
    Put32(rec, 200, n);
    Put32(rec, 68, static_cast<uint32_t>(info->emulation_word));
    PutText(rec, 52, info->pKPSVersion, 15);
    PutText(rec, 36, info->pMainProgVersion, 15);
  }
  if (flags & 0x200) {
    uint32_t n = 0;
    for (auto* f = static_cast<const FontItem*>(info->pLoadedFont); f && n < 32; f = Next(f), ++n)
      Put32(rec, 204 + n * 4, f->id);
    Put32(rec, 332, n);
  }
  if (flags & 0x80000) {
    auto* first = static_cast<const EngineStatusItem*>(info->pEngineStatus);
    // Exactly one status puts its 16-bit code in the first field; none or several take the other
    // branch.
    if (first && !first->next) {
      Put32(rec, 0, first->code16);
      Put32(rec, 1720, first->code);
      Put32(rec, 1848, 1);
    } else {
      uint32_t n = 0, sum = 0;
      for (auto* s = first; s && n < 32; s = Next(s), ++n) {
        Put32(rec, 1720 + n * 4, s->code);
        sum += s->code;
      }
      Put32(rec, 1848, n);
      // The low 16 bits of the sum go into the upper half and 107 into the lower. Codes 10003 and
      // 10023 add up to 20026 and give 1312424043; an empty list gives plain 107.
      Put32(rec, 0, ((sum & 0xFFFF) << 16) + 107);
    }
    rec[1382] = info->error_present;
  }
  if ((flags & 0x20000) && ResInfoHasDeviceItem(info, 1)) Put32(rec, 1688, 1);
  // From here on the options are tested whatever the flags. They are found only if an earlier
  // conversion filled the device list.
  if (ResInfoHasDeviceItem(info, 3)) Put32(rec, 1692, 0x10003);
  // The bits combine: options 33 and 26 together give 0x840.
  uint32_t finisher =
      (ResInfoHasDeviceItem(info, 33) ? 0x800 : 0) | (ResInfoHasDeviceItem(info, 26) ? 0x40 : 0);
  Put32(rec, 1704, finisher);
  if (ResInfoHasDeviceItem(info, 204)) Put32(rec, 1708, 0x100);
  // One of these options is enough, and several still give 2.
  for (uint16_t punch : {12, 132, 133, 134, 142})
    if (ResInfoHasDeviceItem(info, punch)) Put32(rec, 1712, 2);
  return kOk;
}

}  // namespace quodat

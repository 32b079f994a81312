/*
 * Moves the custom media slots between option keys and two printer-data values, a count and a
 * block of fixed-size records. The media table links each slot to its three keys, and record i
 * belongs to table row i in both directions, so the row order is part of the stored format.
 * Loading resets every row first and then fills in what the stored block really holds, so a failed
 * load leaves empty slots instead of old ones.
 */
#include "common/storage/custom_media.h"

#include <cstring>

#include "common/context/context_fields.h"
#include "common/lookup/sheet_tables.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/printer_data.h"
#include "common/sys/memory.h"
#include "common/tables/capability_set.h"

namespace {

constexpr DWORD kNameBytes = 257;  // the name keys' field

// Slots in use: wdmCustomMediaMaxNum, at most the table's rows.
DWORD SlotCount(DriverContext* ctx) {
  // The table ends at a row whose slot is 0. Capping at its row count keeps the loops that step
  // through the rows by slot number inside the table: with 16 rows, a setting of 20 gives 16.
  DWORD rows = 0;
  for (const CustomMediaRow* r = TblGetCustomMediaTable(); r->slot; ++r) ++rows;
  const auto max = static_cast<DWORD>(OptGetRaw(ctx, opt::wdmCustomMediaMaxNum));
  return max < rows ? max : rows;
}

}  // namespace

BOOL StoreCustomMediaInUse(DriverContext* ctx) {
  return CtxHasCapability(kCapDeviceCustomMedia) && CtxTestModelFlags(ctx, 1) ? TRUE : FALSE;
}

void OptResetCustomMedia(DriverContext* ctx) {
  OptSetRaw(ctx, opt::wdmCustomMediaDataNum, OptGetRaw(ctx, opt::wdmCustomMediaMaxNum));
  // Goes through all rows, not just the slots in use, so no row beyond the current maximum keeps
  // an old name.
  for (const CustomMediaRow* r = TblGetCustomMediaTable(); r->slot; ++r) {
    OptSetRaw(ctx, r->quotKey, 1);
    OptStoreRaw(ctx, OptFindKey(ctx, r->nameKey), 0);  // a text key stored as 0 is cleared
    OptSetRaw(ctx, r->charsetKey, 0);
  }
}

int StoreSaveCustomMedia(HANDLE printer, DriverContext* ctx) {
  if (!ctx) return 0;
  const DWORD slots = SlotCount(ctx);
  // With no slots, one byte is still requested, so a null result means that the allocation failed.
  auto* records =
      static_cast<CustomMediaRecord*>(SysAllocZero(slots ? slots * sizeof(CustomMediaRecord) : 1));
  if (!records) return 0;
  const CustomMediaRow* r = TblGetCustomMediaTable();
  for (DWORD i = 0; i < slots; ++i, ++r) {
    records[i].quot = static_cast<DWORD>(OptGetRaw(ctx, r->quotKey));
    records[i].charset = static_cast<DWORD>(OptGetRaw(ctx, r->charsetKey));
    if (const BYTE* name = OptGetValuePtr(ctx, OptFindKey(ctx, r->nameKey))) {
      // Copies the key's whole 257-byte field and forces its last byte to zero, which leaves at
      // most 256 bytes of text. The remaining 3 bytes of the record's name stay zero from the
      // allocation.
      std::memcpy(records[i].name, name, kNameBytes);
      records[i].name[kNameBytes - 1] = 0;
    }
  }
  const WORD count = static_cast<WORD>(OptGetRaw(ctx, opt::wdmCustomMediaDataNum));
  // Low byte first, as the load puts it together again: 300 is stored as 2C 01.
  const BYTE countBytes[2] = {static_cast<BYTE>(count & 0xFF), static_cast<BYTE>(count >> 8)};
  const BOOL ok =
      StoreWritePrinterDataBinary(printer, countBytes, sizeof countBytes, TEXT("CustomMediaDataNum")) &&
      StoreWritePrinterDataBinary(printer, records, slots * sizeof(CustomMediaRecord),
                                  TEXT("CustomMediaData"));
  SysFree(records);
  return ok ? 1 : 0;
}

int StoreLoadCustomMedia(HANDLE printer, DriverContext* ctx) {
  if (!ctx) return 0;
  OptResetCustomMedia(ctx);
  BYTE countBytes[2] = {};
  DWORD got = 0;
  if (!PathReadPrinterDataSized(printer, countBytes, sizeof countBytes, TEXT("CustomMediaDataNum"), &got))
    return 0;
  const DWORD n = static_cast<DWORD>(countBytes[0] | (countBytes[1] << 8));
  const DWORD slots = SlotCount(ctx);
  if (n == 0 || slots == 0) return 0;
  const DWORD bytes = slots * sizeof(CustomMediaRecord);
  auto* records = static_cast<CustomMediaRecord*>(SysAllocZero(bytes));
  int result = 0;
  if (records && PathReadPrinterDataSized(printer, records, bytes, TEXT("CustomMediaData"), &got)) {
    // No more slots than the model has, nor than the stored block holds.
    DWORD take = n < slots ? n : slots;
    // The stored count may promise more than the block contains. With n = 5, 16 slots and 804
    // bytes read, 804 / 268 = 3 records are taken and the other rows stay reset.
    if (take > got / sizeof(CustomMediaRecord)) take = got / sizeof(CustomMediaRecord);
    OptSetRaw(ctx, opt::wdmCustomMediaDataNum, n < slots ? n : slots);
    const CustomMediaRow* r = TblGetCustomMediaTable();
    for (DWORD i = 0; i < take; ++i, ++r) {
      OptSetRaw(ctx, r->quotKey, records[i].quot);
      char name[kNameBytes];
      // The stored name need not be terminated, so it is ended in a local copy before it is handed
      // on as text.
      std::memcpy(name, records[i].name, kNameBytes);
      name[kNameBytes - 1] = 0;
      OptStoreRaw(ctx, OptFindKey(ctx, r->nameKey), reinterpret_cast<UINT_PTR>(name));
      OptSetRaw(ctx, r->charsetKey, records[i].charset);
    }
    result = 1;
  }
  SysFree(records);
  return result;
}

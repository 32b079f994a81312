// The static dialog table: one DialogDesc per property page, sub-dialog and
// file dialog of the property sheets, in table order. The context factory
// gives every context its own copy (CtxCloneDialogRecords); this table is
// never written.
#pragma once

#include "common/context/dialog_records.h"
#include "platform/win32.h"

struct TableDescriptor;

// Dialog flags.
inline constexpr WORD kDialogDocumentPage = 0x1;
inline constexpr WORD kDialogPrinterPage = 0x2;
inline constexpr WORD kDialogModal = 0x4;
inline constexpr WORD kDialogPresetSheetPage = 0x10;
inline constexpr WORD kDialogQualitySheetPage = 0x20;
inline constexpr WORD kDialogFileMask = 0x3F00;  // the file dialogs
inline constexpr WORD kDialogFolderChooser = 0x8000;

inline constexpr WORD kDialogCount = 79;
// The items of all dialogs together (common/tables/dialog_items.def).
inline constexpr UINT kDialogItemCount = 1397;

// The table as the root reaches it (count, then the DialogDesc records).
extern const TableDescriptor kStaticDialogTable;
inline const TableDescriptor* TblDialogTable() { return &kStaticDialogTable; }
// The KPD_... symbol of the item at that position of the static item table
// (the items of all dialogs back to back in table order); none beyond it.
const char* TblDialogItemSymbol(UINT index);
// The index in that table of the first item of the dialog with that id;
// kDialogItemCount for an id that no dialog has.
UINT TblDialogFirstItemIndex(WORD dialogId);
// The static record of the dialog with that id; none for an unknown id.
const DialogDesc* TblStaticDialog(WORD dialogId);
// Whether the dialog is a file dialog or the folder chooser.
inline bool TblIsFileDialog(const DialogDesc& d) {
  return (d.flags & (kDialogFileMask | kDialogFolderChooser)) != 0;
}

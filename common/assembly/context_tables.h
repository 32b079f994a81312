// What the context code reads of the static tables and the option-key model:
// the root image it copies, the key, dialog and constants copies, the size and
// section layout of the settings block, and the few fixed fields it tests.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct ContextWorkArea;
struct OptionKey;
struct SupportedModel;

// Copies the static image every context starts from: the shared table slots,
// everything else empty.
void CtxCopyRootImage(DriverContext* ctx);
// The zero template of the work area.
const ContextWorkArea* CtxWorkAreaTemplate();

// The context's own copies of the key table (each record with its own info
// record), the dialog table (each dialog with its own item array) and the
// driver constants. Each clone returns false without memory, leaving what it
// made in the context for the matching free.
bool CtxCloneKeys(DriverContext* ctx);
bool CtxCloneDialogs(DriverContext* ctx);
bool CtxCloneConstants(DriverContext* ctx);
void CtxFreeKeys(DriverContext* ctx);
void CtxFreeDialogs(DriverContext* ctx);
void CtxFreeConstants(DriverContext* ctx);
// The seam fillers behind CtxCloneDialogs and CtxFreeDialogs: the static
// dialog table copied record by record, each dialog's items into an array of
// its own.
BOOL CtxCloneDialogRecords(DriverContext* ctx);
void CtxFreeDialogRecords(DriverContext* ctx);

// A context whose job-binding word has bit 0 set is never cached.
bool CtxIsJobBindingContext(const DriverContext* ctx);

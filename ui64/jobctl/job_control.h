// The job-control client of the user-interface library: the binding of the
// maker's job-control library for a context, the item table that maps its
// items to options, and the operations the entry points, the sheets, the
// install and the device-mode merge call. Without the library every exchange
// answers its status and the settings keep their own values.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct JobCtlBinding;
struct JobCtlOps;

// Operation codes of JobCtlDispatch.
enum : DWORD {
  kJobCtlOpIdle = 0x30001,
  kJobCtlOpOpen = 0x10004,
  kJobCtlOpClose = 0x20008,
  kJobCtlOpRead = 256,
  kJobCtlOpWrite = 512,
  kJobCtlOpWriteAlt = 1024,
  kJobCtlOpReadMasked = 0x30040,
  kJobCtlOpWriteMasked = 0x30080,
};

// Item masks the callers use.
inline constexpr DWORD kJobMaskUserCode = 0x1;
inline constexpr DWORD kJobMaskWriteOnly = 0x700;

DWORD JobCtlDispatch(DriverContext* ctx, DWORD operation, DWORD mask);
DWORD JobCtlIdle(DriverContext* ctx);
DWORD JobCtlOpen(DriverContext* ctx);
DWORD JobCtlClose(DriverContext* ctx);
DWORD JobCtlReadItems(DriverContext* ctx, DWORD mask);
DWORD JobCtlWriteItems(DriverContext* ctx, DWORD mask);
DWORD JobCtlWriteItemsAlt(DriverContext* ctx, DWORD mask);
DWORD JobCtlReadMasked(DriverContext* ctx, DWORD mask);
DWORD JobCtlWriteMasked(DriverContext* ctx, DWORD mask);

DWORD JobCtlBind(JobCtlBinding* binding, DriverContext* ctx);
DWORD JobCtlUnbind(JobCtlBinding* binding, DriverContext* ctx);
DWORD JobCtlOpenPrinter(DriverContext* ctx);
DWORD JobCtlClosePrinter(DriverContext* ctx);
DWORD JobCtlReadItem(DriverContext* ctx, DWORD item);
DWORD JobCtlWriteItem(DriverContext* ctx, DWORD item, DWORD mode);
DWORD JobCtlCallNotify(DriverContext* ctx, DWORD code);
void JobCtlSetLanguage(DriverContext* ctx);
DWORD JobCtlBeginEnd(const JobCtlOps* ops, void* handle, DWORD a, DWORD b);
DWORD JobCtlCtxBeginEnd(DriverContext* ctx, DWORD a, DWORD b);
DWORD JobCtlGetItemValue(const JobCtlOps* ops, void* handle, DWORD item, DWORD* value);
DWORD JobCtlCtxGetItemValue(DriverContext* ctx, DWORD item, DWORD* value);
DWORD JobCtlQueryItem9(const JobCtlOps* ops, void* handle);
int JobCtlQueryPrintPrompt(DriverContext* ctx);
int JobCtlProbe(DriverContext* ctx);
int JobCtlTakeLogCode(DriverContext* ctx);
void JobCtlSyncUserCode(DriverContext* ctx);
DWORD JobCtlLoadSavedItems(DriverContext* ctx, DWORD mask);
DWORD JobCtlSaveItems(DriverContext* ctx, DWORD mask);

// Puts the client into the seam tables of the common code (install, commit,
// device-mode merge, settings-file load); the library's attach code and the
// tests that play the library call it.
void JobCtlInstallSeams();

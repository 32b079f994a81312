// The feature modules of a context and the three dispatchers that reach them:
// actions, window messages and events go to the modules in table order until
// one answers.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

using UcfActionHandler = int (*)(DriverContext* ctx, WORD action, void* privateBlock);
using UcfUiHandler = int (*)(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message,
                             WPARAM wparam, LPARAM lparam, void* privateBlock);
using UcfEventHandler = int (*)(DriverContext* ctx, DWORD event, void* params, void* privateBlock);

// One feature module: the size of its private block, the block (in a
// context's copy), and its handlers (any may be null).
struct UcfModule {
  DWORD64 privateSize;
  void* privateBlock;
  UcfActionHandler action;
  UcfUiHandler ui;
  UcfEventHandler event;
};
static_assert(sizeof(void*) != 8 || sizeof(UcfModule) == 40, "module record is 40 bytes");

// A context's copy of the module table, with the private blocks it owns.
struct UcfModuleList {
  UcfModule* records;
  LONG count;
};

// Event ids the common code sends (the modules' answers travel in the block).
enum CtxEvent : DWORD {
  kEventModulesStart = 1,
  kEventModulesEnd = 2,
  kEventLoadStored = 12,
  kEventSnapshotPushed = 26,
  kEventSnapshotRestored = 27,
};

// Builds the context's module list from the static table, gives each module
// its private block and sends event 1. Returns FALSE when the list or a
// private block cannot be allocated (nothing is left behind).
BOOL CtxUcfStart(DriverContext* ctx);
// Sends event 2 and frees the private blocks and the list.
void CtxUcfEnd(DriverContext* ctx);

void CtxUcfAction(DriverContext* ctx, WORD action);
INT_PTR CtxUcfUiMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message,
                        WPARAM wparam, LPARAM lparam);
void CtxSendEvent(DriverContext* ctx, DWORD event, void* params);
// Event 12 with a block whose first word is preset to 1; returns that word.
DWORD CtxRaiseLoadStored(DriverContext* ctx);

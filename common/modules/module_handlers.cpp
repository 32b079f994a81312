/*
 * Stateless fillers for unused table slots: each ignores its arguments and returns 0.
 */
#include "common/modules/module_handlers.h"

int UcfNoAction(DriverContext*, WORD, void*) { return 0; }

int UcfNoUi(DriverContext*, DialogDesc*, DialogItem*, DWORD, WPARAM, LPARAM, void*) { return 0; }

int UcfNoEvent(DriverContext*, DWORD, void*, void*) { return 0; }

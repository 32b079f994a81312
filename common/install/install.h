// The install and upgrade of a printer's settings as the entry points of the
// user-interface library call them. One header for those callers:
//
// Every entry point, before it works on a printer:
//   InstEnsureUpToDate(printer, flags, info) must answer 1, else the entry
//   point fails. Flags kInstCheckConnection for the property sheets and the
//   document properties without a sheet, 0 for device capabilities and the
//   server synchronisation; the driver upgrade calls InstEnsureUpToDate1.
//   The property-sheet and document-property entry points then call
//   InstSyncClientState(context) for the context they built, for a printer
//   whose sections were not where its name says (InstIsPrinterRenamed).
//   Every context build first puts a printer's sections under its name
//   (InstSettleSections, through the context seams).
//
// Printer event INITIALIZE (in the spooler's own security context): when
// InstIsBatchInstallDone(printer) is 0 and InstHasBatchSection(printer) is
// 0, under the global mutex and an InstInProgressScope:
//   InstApplyInstallData(printer, nullptr, 0, kInstModeInitialize), then
//   InstWriteInstallTime(printer, kInstTypeInstall, kInstPlaceMachine).
//
// Printer event ADD_CONNECTION: under the global mutex (capability 7) and an
// InstInProgressScope, InstApplyInstallData(printer, nullptr, 0,
// kInstModeConnection); InstWriteInstallTime(printer, 1, 0); then, each only
// when the one before answered 1: InstPrepareDataFolder(printer),
// InstRunUpgradeStep(printer, kInstUserFirstUse), InstCopyUserSections(printer,
// info) (kInstCopyFailed fails the event). These per-user steps create and
// fill the connecting user's data folder; they refuse a folder or file that
// is a link, but they are best run impersonating the client.
//
// Printer event DELETE_CONNECTION: InstWriteBatchInstallDone(modelIni,
// printerName, 0) and "DrvInstVersion" emptied.
//
// Device-mode conversion: InstApplyInstallData with kInstModeConvertDefault
// (CDM_DRIVER_DEFAULT for a first install), kInstModeInitialize or
// kInstModeWithStored (CDM_CONVERT), under the global mutex and an
// InstInProgressScope; InstWriteInstallTime afterwards; for local printers
// InstUpdateModelRegistry. A converted device mode of this driver's version
// or an older minor one also gets InstInstallListedFiles(ctx, 0x1000) and
// InstUpdatePrinterInfo(printer, 0, TRUE, ctx); the older minor one
// InstApplyListDefaults and, with the default lock on, InstSaveLockDefaults.
#pragma once

#include "common/install/batch_install.h"
#include "common/install/default_lists.h"
#include "common/install/install_check.h"
#include "common/install/install_markers.h"
#include "common/install/install_modes.h"
#include "common/install/install_seams.h"
#include "common/install/list_defaults.h"
#include "common/install/model_registry.h"
#include "common/install/printer_info.h"
#include "common/install/printer_rename.h"
#include "common/install/settings_package.h"
#include "common/install/terminal_server.h"

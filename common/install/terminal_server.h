// Per-user copies in terminal-server mode: every user works on a copy of the
// printer's model INI in the user's own data folder (the profile's "_kelp"),
// with copies of the preset and quality files it lists. These steps create
// the copies at a user's first use, upgrade them after the machine copy was
// installed again, move entries that still point into the machine data
// folder, and take over what older versions kept in LocalAppDataLow.
//
// The files copied into the user's folder come only from the machine data
// folder (or the old LocalAppDataLow folder), by bare file name, never
// through a link, and the user's folder itself must be no link: these steps
// may run with the spooler's rights on the printer-event road.
#pragma once

#include "platform/win32.h"

// Upgrade kinds of InstGetUpgradeKind.
enum InstUpgradeKind : WORD {
  kInstUpToDate = 0,
  kInstUserFirstUse = 1,  // no copy yet, or older than the printer's first install
  kInstMachineNewer = 2,  // the machine copy was installed again since
  kInstAdminChanged = 3,  // as 2, and the administrator changed the settings
};
// States of InstGetTsIniState.
enum InstTsIniState : int {
  kInstTsIniCorrected = 0,
  kInstTsIniError = 1,
  kInstTsIniNeedsCorrecting = 2,
  kInstTsIniMissing = 3,
};
// Answers of InstCopyUserSections: note that 0 is success.
enum InstCopyResult : int {
  kInstCopyOk = 0,
  kInstCopyFailed = 1,
};

// The current user's upgrade kind; 0 (kind 0) when the paths cannot be built.
int InstGetUpgradeKind(HANDLE printer, WORD* kind);
// Creates the user's data folder and copies the machine's preset and quality
// files into it; 0 when a path cannot be built.
int InstPrepareDataFolder(HANDLE printer);
// The upgrade step of a kind; 1, or 0 when an install step failed.
int InstRunUpgradeStep(HANDLE printer, WORD kind);
// The batch settings and the lists of the machine copy into the user's copy.
int InstCopyUserSections(HANDLE printer, const PRINTER_INFO_2W* info);
// "DrvDefJobMergePath" and "DrvDefPreviewPath" of the user's copy := the
// user's folders "KMP" and "PREVIEW"; 0 when a path is missing.
int InstWriteUserMergePaths(HANDLE printer);
int InstGetTsIniState(HANDLE printer, const PRINTER_INFO_2W* info);
int InstCorrectTsIni(HANDLE printer, const PRINTER_INFO_2W* info);
// Takes over the copies older versions kept in LocalAppDataLow; 1, 0 without memory.
int InstMigrateLocalLow(HANDLE printer, const PRINTER_INFO_2W* info);

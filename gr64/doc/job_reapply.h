// The job's settings brought up to date at the start of every document and
// carried over when GDI replaces a PDEV in mid-job: the stored settings
// reloaded with the job's strings kept, the device mode merged again, the
// page fitted to the region's standard paper, the job strings asked of the
// job-control library; and, for a reset PDEV, the device modes merged and
// the job strings copied into the new PDEV's context.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct PdevRecord;

// The reload of the start of a document for a context: `devmode` (size bytes,
// none: the context's own settings) merged under `mergeFlags`; always 1.
int JobCmdReapplyJob(DriverContext* ctx, const BYTE* devmode, DWORD size, DWORD mergeFlags, HANDLE printer,
                     DWORD jobId);
// The same for a PDEV with its copy of the job's device mode.
void JobCmdReapplyJob(PdevRecord* pdev, DWORD mergeFlags);

// The kdmFrontFunc bits of the two paper fits (first and second set).
inline constexpr DWORD kJobFrontFuncFit = 0x08;
inline constexpr DWORD kJobFrontFuncFit2 = 0x20;

// Collation and paper fitting for the job, then feature-module event 37.
void JobCmdAdjustPage(DriverContext* ctx);
// The fit steps of JobCmdAdjustPage alone (by kdmFrontFunc).
void JobCmdFitPage(DriverContext* ctx);
void JobCmdSavePaper(DriverContext* ctx);
void JobCmdSavePaper2(DriverContext* ctx);
void JobCmdPaperSaved(DriverContext* ctx, BOOL save);
void JobCmdRestorePaper(DriverContext* ctx);
BOOL JobCmdFirstSetSaved(DriverContext* ctx);
void JobCmdMarkFirstSet(DriverContext* ctx, BOOL saved);
void JobCmdRememberSecondSet(DriverContext* ctx, BOOL save);
void JobCmdRestoreSecondSet(DriverContext* ctx);
BOOL JobCmdSecondSetSaved(DriverContext* ctx);
void JobCmdMarkSecondSet(DriverContext* ctx, BOOL saved);

// The device modes of DrvResetPDEV (whole driver device modes of `size`
// bytes): 1 when `newer` now holds the older one's settings except the listed
// fields, which keep the newer one's values; 0 (nothing changed) when one is
// missing or the media differ.
int JobCmdMergeDevmodes(DriverContext* ctx, const BYTE* older, BYTE* newer, DWORD size);
// 1 when both are present with the same dmColor, dmPrintQuality and duplex bit.
int JobCmdSameMedia(DriverContext* ctx, const BYTE* a, const BYTE* b);
void JobCmdMergeFields(DriverContext* ctx, BYTE* target, const BYTE* source);
// The job strings of the old context written into the new one.
void JobCmdCopyJobStrings(DriverContext* newer, DriverContext* older);

// The device-query call source of the working device mode (1 when the
// printer's device query succeeded, else 0).
void BidiSelectSettingsSource(DriverContext* ctx);

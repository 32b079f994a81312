// Helpers only the query library has: rule and value answers without a user
// interface, presets by number, a user value of the job-control plug-in, the
// device-query errors of a session, and small path and platform tests.
#pragma once

#include "common/plugins/job_control_ops.h"
#include "platform/win32.h"

struct DriverContext;
struct OptionKey;
struct RuleSet;

int StrIsAbsolutePath(const WCHAR* path);
int SysIsWin98Family();
void ListLoadPresetByIndex(DriverContext* ctx, int n);
int StoreSaveWorkKeys(DriverContext* ctx);
int ValValidateOptionValueById(const OptionKey* key, WORD optionId, DWORD value, DriverContext* ctx);
void DmApplyDefaultTrays(DriverContext* ctx);
const RuleSet* DescFindRuleSetById(WORD optionId, const DriverContext* ctx);
LONG RuleEvalItemDisableJudge(const RuleSet* ruleSet, WORD value, DriverContext* ctx);
LONG RuleIsValueDisabledById(WORD optionId, WORD value, DriverContext* ctx);
LONG RuleIsValueDisabledBySymbol(WORD symbol, WORD value, DriverContext* ctx);
LONG RuleValueDisplayStateBySymbol(WORD symbol, WORD value, DriverContext* ctx);
// The words of the option's PJL variable that a trial finds selectable, in
// the buffer protocol of the constraint exports.
int ValListSelectableWords(DriverContext* ctx, WORD optionId, DWORD size, char* buffer, DWORD* out);

// --- The job-control plug-in -------------------------------------------------------

// The writer's operation table (interface version 257): open and close as in
// the main table, the fourth writes one item.
inline constexpr DWORD kJobCtlWriteInterfaceVersion = 257;
struct JobCtlWriteOps {
  DWORD(WINAPI* open)(const WCHAR* printerName, void** session);  // 0 = opened
  DWORD(WINAPI* close)(void* session);
  void* reserved;
  DWORD(WINAPI* writeItem)(void* session, DWORD kind, DWORD subKind, const WCHAR* text, const DWORD* record);
};
// Writes one item of the user through the plug-in: 1 when written.
int JobCtlWriteUserValue(HANDLE printer, DWORD kind, DWORD subKind, const WCHAR* text, DWORD value);

// Buffer bytes of an item kind.
DWORD JobCtlItemSize(DWORD kind);
// Reads one item of the user into `buffer` (JobCtlItemSize(kind) bytes); 1
// when read, else 0.
int JobCtlReadUserValue(HANDLE printer, DWORD kind, DWORD subKind, WCHAR* buffer);

// --- Device-configuration errors --------------------------------------------------

// The driver-query error of a Win32 error the device-query module left: 200,
// 201 (out of memory), 202 (bad environment), or 0 for ERROR_SEM_IS_SET.
int BidiMapErrorCode(DWORD error);
// Takes the thread's last error at once and, when the context belongs to a
// driver-query session, stores its mapped code as the session's last error.
void BidiRecordLastError(DriverContext* ctx);

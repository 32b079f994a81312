/*
 * Turns option ids, symbols and preset numbers into the nodes, rule sets and keys that the common
 * services work on, and passes their answers back. The word list tries a variable's values against
 * the context before it copies the accepted ones. Reading and writing a job-control item follow
 * one sequence: printer info, library, interface table, session, item, then release. The error
 * functions at the end turn a thread error into a session's code, so they have to run straight
 * after the call that failed.
 */
#include "exclude/helpers/query_helpers.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/description/compiled_image.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_parse_state.h"
#include "common/devmode/selectable_values.h"
#include "common/devquery/device_query_state.h"
#include "common/lists/list_keys.h"
#include "common/lists/presets.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/cond_list.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_nodes.h"
#include "common/storage/stored_options.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/tables/option_ids.h"
#include "common/tables/pjl_variables.h"
#include "common/validators/option_validation.h"
#include "exclude/query/query_session.h"

int StrIsAbsolutePath(const WCHAR* path) {
  // Once the empty string is ruled out, path[1] is at worst the terminator, and the && below stops
  // before path[2] is read. "C:\x" and "\\server" give 1; "C:x" and "\x" give 0.
  if (!path || !path[0]) return 0;
  if (path[0] == '\\' && path[1] == '\\') return 1;
  return path[1] == ':' && path[2] == '\\' ? 1 : 0;
}

int SysIsWin98Family() {
  OSVERSIONINFOW v = {};
  // GetVersionExW fails unless the structure's size is filled in first.
  v.dwOSVersionInfoSize = sizeof(v);
  if (!GetVersionExW(&v)) return 0;
  // Windows 95 is version 4.0 of this platform, so the minor version test leaves it out; 98 (4.10)
  // and Me (4.90) pass.
  return v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && v.dwMinorVersion != 0 ? 1 : 0;
}

void ListLoadPresetByIndex(DriverContext* ctx, int n) {
  // Preset numbers run from 0 to 15; for another number, nothing is loaded.
  if (!ctx || n < 0 || n > 15) return;
  WCHAR key[40] = {};
  ListMakePresetKey(key, n, 0);
  ListLoadPreset(ctx, key);
}

int StoreSaveWorkKeys(DriverContext* ctx) { return ctx ? StoreSaveKeys(ctx->printer, ctx, 3, 2) : 0; }

int ValValidateOptionValueById(const OptionKey* key, WORD optionId, DWORD value, DriverContext* ctx) {
  const DescOptionNode* node = DescFindOptionNodeVariant(optionId, ctx);
  return ValCheckOptionValue(const_cast<OptionKey*>(key), optionId, value, ctx, node);
}

void DmApplyDefaultTrays(DriverContext* ctx) { BidiCopyDefaultTrays(ctx); }

const RuleSet* DescFindRuleSetById(WORD optionId, const DriverContext* ctx) {
  if (optionId == 0) return nullptr;
  const DescOptionNode* node = DescFindOptionNode(optionId, ctx);
  return node ? DescNodeRuleSet(node) : nullptr;
}

LONG RuleEvalItemDisableJudge(const RuleSet* ruleSet, WORD value, DriverContext* ctx) {
  if (!ruleSet) return 1;
  // Value 0 runs the disable program of the rule set itself; another value runs the program of its
  // own value rule. A missing rule set or value rule is answered with 1.
  if (value == 0) return RuleEvalProgram(DescRef(ruleSet, kRuleSetDisable), ctx);
  const BYTE* rule = RuleFindValueRule(ruleSet, value);
  if (!rule) return 1;
  return RuleEvalProgram(DescRef(rule, kValueRuleDisable), ctx);
}

LONG RuleIsValueDisabledById(WORD optionId, WORD value, DriverContext* ctx) {
  const RuleSet* set = DescFindRuleSetById(optionId, ctx);
  // The item judge would answer 1 for a null set, so the test here is what lets a caller tell "no
  // rule set" (-1) apart.
  return set ? RuleEvalItemDisableJudge(set, value, ctx) : -1;
}

LONG RuleIsValueDisabledBySymbol(WORD symbol, WORD value, DriverContext* ctx) {
  const RuleSet* set = DescFindExclusive(symbol, ctx);
  // This path uses the common judge, not RuleEvalItemDisableJudge, so that function's handling of
  // value 0 cannot be assumed here.
  return set ? RuleEvalDisableJudge(set, value, ctx) : -1;
}

LONG RuleValueDisplayStateBySymbol(WORD symbol, WORD value, DriverContext* ctx) {
  const RuleSet* set = DescFindExclusive(symbol, ctx);
  return set ? RuleEvalDisplayJudge(set, value, ctx) : -1;
}

int ValListSelectableWords(DriverContext* ctx, WORD optionId, DWORD size, char* buffer, DWORD* out) {
  if (out) *out = 0;
  if (!ctx) return -1;
  const TableDescriptor* table = TblGetPjlVarTable();
  const PjlVariable* vars = TblRecords<PjlVariable>(table);
  const PjlVariable* v = nullptr;
  // The first record that fits wins and ends the loop. A record passed over for its condition does
  // not end it, so a later one with the same option id can still be taken.
  for (UINT64 i = 0; i < table->count && !v; ++i) {
    if (vars[i].optionId != optionId || !(vars[i].access & (kPjlJobCommand | kPjlPrinterOption))) continue;
    // The condition counts only for records with the printer-option bit; a record with just the
    // job-command bit is taken without evaluating it.
    if ((vars[i].access & kPjlPrinterOption) && vars[i].condition &&
        !RuleEvalCondListMapped(ctx, vars[i].condition))
      continue;
    v = &vars[i];
  }
  const PjlValueList* list = v ? TblPjlValuesOf(*v) : nullptr;
  if (!list || !list->records || list->count == 0) return 0;
  // One byte per value keeps the outcome of its trial, so the copy below writes exactly the words
  // that were measured and no trial runs twice.
  auto* pass = static_cast<BYTE*>(SysAllocZero(static_cast<SIZE_T>(list->count)));
  if (!pass) return -1;
  UINT64 needed = 0;
  for (UINT64 k = 0; k < list->count; ++k) {
    const PjlValue& p = list->records[k];
    if (!p.word || !ValTrySelectValue(ctx, v, &p)) continue;
    pass[k] = 1;
    needed += std::strlen(p.word) + 1;
  }
  int rc = 0;
  // With no word accepted the result is 0 and the buffer is not touched, not even with a closing
  // NUL; only a length of 0 tells the caller so.
  if (needed > 0) {
    // One more byte for the NUL that closes the list. "ON" and "OFF" need 3 + 4 + 1 = 8 bytes; a
    // size of 7 returns 1 with 8 in the out pointer and copies nothing.
    ++needed;
    if (out) *out = static_cast<DWORD>(needed);
    if (!buffer || size < needed) {
      rc = 1;
    } else {
      char* w = buffer;
      for (UINT64 k = 0; k < list->count; ++k) {
        if (!pass[k]) continue;
        const size_t n = std::strlen(list->records[k].word) + 1;
        std::memcpy(w, list->records[k].word, n);
        w += n;
      }
      *w = 0;
    }
  }
  SysFree(pass);
  return rc;
}

// --- The job-control plug-in -------------------------------------------------------

DWORD JobCtlItemSize(DWORD kind) {
  // Sizes are bytes of wide text with its NUL: 34 holds 16 characters, 130 holds 64, 258 holds 128
  // and 18 holds 8. The default of 2 has room for the NUL alone, so the reader can always
  // terminate its buffer.
  switch (kind) {
    case 2:
    case 5:
      return 34;
    case 6:
      return 130;
    case 9:
      return 258;
    case 1:
    case 3:
    case 4:
    case 7:
    case 8:
      return 18;
    default:
      return 2;
  }
}

int JobCtlReadUserValue(HANDLE printer, DWORD kind, DWORD subKind, WCHAR* buffer) {
  if (!printer || !buffer) return 0;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(JobCtlGetPrinterInfo(printer, 2));
  if (!info) return 0;
  int result = 0;
  WCHAR path[MAX_PATH * 2] = {};
  SysGetDriverDirFile(printer, path, kJobCtlLibrary);
  // The plug-in is loaded only from the driver directory, by its full path.
  HMODULE module = PlugLoadJobControl(path);
  JobCtlGetInterfaceFn getInterface = nullptr;
  JobCtlDisposeInterfaceFn dispose = nullptr;
  if (module) PlugJobControlEntries(module, &getInterface, &dispose);
  const void* table = nullptr;
  const JobCtlOps* ops = nullptr;
  // No table is requested unless the entry that disposes of it was found too.
  if (getInterface && dispose && getInterface(kJobCtlVersions[0], &table) == 0 && table) {
    ops = static_cast<const JobCtlOps*>(table);
    void* session = nullptr;
    if (ops->open && ops->close && ops->getItem && ops->open(info->pPrinterName, &session) == 0) {
      const DWORD size = JobCtlItemSize(kind);
      DWORD needed = 0;
      // This call has no buffer and only asks for the size. Its answer is compared with
      // kJobCtlNoItem alone, so another nonzero code does not stop the read.
      const DWORD answer = ops->getItem(session, kind, subKind, nullptr, 0, &needed);
      if (answer != kJobCtlNoItem && needed != 0 && needed <= kJobCtlMaxAnswerBytes) {
        if (needed <= size) {
          result = ops->getItem(session, kind, subKind, buffer, size, &needed) == 0;
        } else if (BYTE* temp = static_cast<BYTE*>(SysAllocZero(needed))) {
          // An answer longer than the caller's buffer is read whole and then cut. For kind 1 with
          // 40 bytes needed, 18 are copied and the last two cleared, which leaves 8 characters.
          if (ops->getItem(session, kind, subKind, temp, needed, &needed) == 0) {
            std::memcpy(buffer, temp, size);
            reinterpret_cast<BYTE*>(buffer)[size - 2] = 0;
            reinterpret_cast<BYTE*>(buffer)[size - 1] = 0;
            result = 1;
          }
          SysFree(temp);
        }
        // Runs after a failed read as well, so the buffer is terminated but its text counts only
        // when the result is 1. Without an item, or with a size outside the limits, the buffer
        // stays as it was.
        if (size >= 2) {
          reinterpret_cast<BYTE*>(buffer)[size - 2] = 0;
          reinterpret_cast<BYTE*>(buffer)[size - 1] = 0;
        }
      }
      ops->close(session);
    }
  }
  // The dispose function lies in the plug-in, so it has to run before FreeLibrary.
  if (ops && dispose) dispose(ops);
  if (module) FreeLibrary(module);
  SysFree(info);
  return result;
}

int JobCtlWriteUserValue(HANDLE printer, DWORD kind, DWORD subKind, const WCHAR* text, DWORD value) {
  if (!printer) return 0;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(JobCtlGetPrinterInfo(printer, 2));
  if (!info) return 0;
  int result = 0;
  WCHAR path[MAX_PATH * 2] = {};
  SysGetDriverDirFile(printer, path, kJobCtlLibrary);
  // The plug-in is loaded only from the driver directory, by its full path.
  HMODULE module = PlugLoadJobControl(path);
  JobCtlGetInterfaceFn getInterface = nullptr;
  JobCtlDisposeInterfaceFn dispose = nullptr;
  if (module) PlugJobControlEntries(module, &getInterface, &dispose);
  const void* table = nullptr;
  const JobCtlWriteOps* ops = nullptr;
  if (getInterface && dispose && getInterface(kJobCtlWriteInterfaceVersion, &table) == 0 && table) {
    ops = static_cast<const JobCtlWriteOps*>(table);
    void* session = nullptr;
    if (ops->open && ops->close && ops->writeItem && ops->open(info->pPrinterName, &session) == 0) {
      // The value travels in the first of four DWORDs; the other three are zero.
      const DWORD record[4] = {value, 0, 0, 0};
      result = ops->writeItem(session, kind, subKind, text, record) == 0 ? 1 : 0;
      ops->close(session);
    }
  }
  if (table && dispose) dispose(table);
  if (module) FreeLibrary(module);
  SysFree(info);
  return result;
}

// --- Device-configuration errors --------------------------------------------------

int BidiMapErrorCode(DWORD error) {
  static const DWORD kTable[][2] = {{2, 200},   {7, 200},  {14, 201},  {10, 202}, {5, 200},
                                    {103, 200}, {59, 200}, {101, 200}, {102, 0},  {55, 200},
                                    {56, 201},  {57, 200}, {8, 200},   {9, 200},  {58, 200},
                                    {60, 200},  {1, 200},  {6, 200},   {17, 200}, {18, 200}};
  for (const auto& row : kTable)
    if (row[0] == error) return static_cast<int>(row[1]);
  // An unlisted error also gives 200, so only four rows change the outcome: 14 and 56 give 201, 10
  // gives 202 and 102 gives 0.
  return 200;
}

void BidiRecordLastError(DriverContext* ctx) {
  // Read before anything else, because a call in between could overwrite the thread's last error.
  const DWORD error = GetLastError();
  if (const int handle = QryHandleOfContext(ctx)) QrySetLastError(handle, BidiMapErrorCode(error));
}

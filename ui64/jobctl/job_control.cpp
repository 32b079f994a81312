/*
 * Exchanges job items, such as the user code or passwords, between the driver's options and a
 * job-control library loaded at run time. JobCtlBind loads the library and agrees on an interface
 * version, JobCtlOpenPrinter opens the printer, and the item functions then work on that
 * connection; closing goes in reverse. The state of all this sits in the binding inside the
 * context's work area. JobCtlDispatch turns operation codes and row masks into these calls, and
 * JobCtlInstallSeams hands the functions to the common code as pointers.
 */
#include "ui64/jobctl/job_control.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_seams.h"
#include "common/install/install_seams.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/plugins/job_control_ops.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/storage/sheet_commit.h"
#include "common/storage/stored_options.h"
#include "common/storage/stored_user_code.h"
#include "common/sys/memory.h"
#include "common/sys/printer_facts.h"
#include "common/tables/capability_set.h"
#include "common/tables/job_items.h"
#include "common/tables/option_key.h"
#include "common/text/ui_language.h"
#include "ui64/usercode/user_code.h"

namespace {

constexpr DWORD kTelLineChars = 16;
// Counts the terminator: Copy16 stores at most 15 characters of text.
constexpr DWORD kWriteOnlyChars = 16;
constexpr DWORD kLogCodeChars = 9;
constexpr DWORD kItem9AskAtPrint = 0x100;
constexpr DWORD kProcessFlagItem9Skip = 0x2;
constexpr DWORD kFamilyFlagsOff = 0;  // no process feature flag is ever set
constexpr DWORD kSettingsFileItems = 14494;

// Dereferences the context and its work area unchecked, so callers test Usable first;
// JobCtlOpenPrinter and JobCtlClosePrinter leave that test to their own callers.
JobCtlBinding& Binding(DriverContext* ctx) { return ctx->work->jobControl; }

bool Usable(DriverContext* ctx) { return ctx && ctx->work; }

// A bound library is not enough: items can be exchanged only once the printer is open as well.
bool OpenHandle(DriverContext* ctx) {
  const JobCtlBinding& b = Binding(ctx);
  return b.ops && b.handle;
}

// A block freed when it leaves scope.
// An answer of the job-control library, which may be a password or the
// network key: wiped as it goes.
struct Block {
  // The allocation can fail, so users test `p` before they touch it.
  explicit Block(SIZE_T bytes) : p(static_cast<BYTE*>(SysAllocZero(bytes))) {}
  ~Block() { SysFreeWiped(p); }
  BYTE* p;
};

// Characters an item's text may hold: the option's value size in bytes (16
// for the telephone line, kept as a number).
DWORD Capacity(const JobCtlItemRow& row, OptionKey* key) {
  if (row.item == kJobItemTelLine) return kTelLineChars;
  return key ? TblTypeSize(key->typeCode) : 0;
}

bool HasControl(const WCHAR* text) {
  for (; *text; ++text)
    if (TblIsJobTextControl(*text)) return true;
  return false;
}

// Stops at the first character that is not a digit: "12a" gives 12, and a text without leading
// digits gives 0.
DWORD ParseDecimal(const WCHAR* text) {
  DWORD value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<DWORD>(*text - '0');
  return value;
}

void WriteDecimal(DWORD value, WCHAR* out, DWORD chars) {
  WCHAR digits[16];
  int n = 0;
  // Digits come out lowest first and are reversed below: 305 is collected as 5, 0, 3 and written
  // as "305". The body runs once even for 0, which gives "0".
  do {
    digits[n++] = static_cast<WCHAR>('0' + value % 10);
    value /= 10;
  } while (value && n < 15);
  DWORD i = 0;
  while (n > 0 && i + 1 < chars) out[i++] = digits[--n];
  out[i] = 0;
}

void Copy16(WCHAR* out, const char* text) {
  DWORD i = 0;
  for (; text[i] && i + 1 < kWriteOnlyChars; ++i) out[i] = static_cast<WCHAR>(text[i]);
  out[i] = 0;
}

// The rows of the mask, in table order.
template <class F>
void ForRows(DWORD mask, F f) {
  for (const JobCtlItemRow& row : kJobCtlItems)
    if (mask & row.mask) f(row);
}

}  // namespace

// ---- binding

DWORD JobCtlUnbind(JobCtlBinding* b, DriverContext*) {
  if (!b) return 0;
  auto dispose = reinterpret_cast<JobCtlDisposeInterfaceFn>(reinterpret_cast<void*>(b->dispose));
  // The interface table is given back while the library is still loaded, because the dispose
  // function lives in it. A printer handle is only forgotten here, not closed, so
  // JobCtlClosePrinter has to come first.
  if (b->getInterface && dispose && b->ops) dispose(b->ops);
  b->getInterface = nullptr;
  b->dispose = nullptr;
  b->ops = nullptr;
  b->handle = nullptr;
  if (b->module) FreeLibrary(b->module);
  b->module = nullptr;
  return 0;
}

DWORD JobCtlBind(JobCtlBinding* b, DriverContext* ctx) {
  if (!b || !Usable(ctx)) return ERROR_INVALID_PARAMETER;
  // A second bind on a complete binding does nothing and keeps an open handle.
  if (b->module && b->ops) return 0;
  if (!b->module) {
    std::memset(b, 0, sizeof *b);
    b->module = PlugLoadJobControl(CtxGetDriverDirFile(ctx, kJobCtlLibrary));
    if (!b->module) return GetLastError();
  }
  JobCtlGetInterfaceFn getInterface = nullptr;
  JobCtlDisposeInterfaceFn dispose = nullptr;
  if (!PlugJobControlEntries(b->module, &getInterface, &dispose)) {
    // The error is read before JobCtlUnbind, whose FreeLibrary call could overwrite it.
    const DWORD error = GetLastError();
    JobCtlUnbind(b, ctx);
    return error;
  }
  b->getInterface = reinterpret_cast<FARPROC>(reinterpret_cast<void*>(getInterface));
  b->dispose = reinterpret_cast<FARPROC>(reinterpret_cast<void*>(dispose));
  DWORD status = ERROR_NOT_SUPPORTED;
  // The list ends with a zero, and the first version the library accepts wins. It stays in
  // `version`, which later decides whether the calls that need more than 516 are made. With an
  // empty list the status remains ERROR_NOT_SUPPORTED.
  for (const WORD* v = kJobCtlVersions; *v; ++v) {
    b->version = *v;
    const void* table = nullptr;
    status = getInterface(*v, &table);
    if (status == 0) {
      b->ops = static_cast<const JobCtlOps*>(table);
      break;
    }
  }
  // A table with an empty slot is an answer the client cannot use.
  if (status == 0 && !PlugJobCtlOpsComplete(b->ops)) {
    if (b->ops) dispose(b->ops);
    // Cleared so that JobCtlUnbind below does not dispose of the same table a second time.
    b->ops = nullptr;
    status = ERROR_INVALID_FUNCTION;
  }
  if (status != 0) JobCtlUnbind(b, ctx);
  return status;
}

DWORD JobCtlOpenPrinter(DriverContext* ctx) {
  JobCtlBinding& b = Binding(ctx);
  // An open handle is reused, so repeated opens do not stack up and one close ends them.
  if (b.handle) return 0;
  if (!b.ops) return ERROR_INVALID_HANDLE;
  void* handle = nullptr;
  const DWORD status = b.ops->open(CtxGetPrinterName(ctx), &handle);
  if (status == 0) b.handle = handle;
  return status;
}

DWORD JobCtlClosePrinter(DriverContext* ctx) {
  JobCtlBinding& b = Binding(ctx);
  if (!b.handle) return 0;
  const DWORD status = b.ops ? b.ops->close(b.handle) : 0;
  // The handle is dropped even when the library reports a failed close; it is not tried again.
  b.handle = nullptr;
  return status;
}

// ---- items

DWORD JobCtlReadItem(DriverContext* ctx, DWORD item) {
  // Without a connection the read is a silent success, so 0 does not prove that the option was
  // updated.
  if (!Usable(ctx) || !OpenHandle(ctx)) return 0;
  const JobCtlItemRow* row = TblFindJobItem(item);
  if (!row || row->option == 0) return kJobCtlMoreData;
  OptionKey* key = OptFindKey(ctx, row->option);
  const DWORD capacity = Capacity(*row, key);
  if (!key || capacity < 2) return kJobCtlMoreData;
  const JobCtlBinding& b = Binding(ctx);
  DWORD attributes = 0;
  DWORD status = b.ops->getItemAttributes(b.handle, item, &attributes);
  if (status != 0) return status;
  if (!(attributes & kJobCtlAttrHasValue)) return 0;
  Block own((capacity + 1) * sizeof(WCHAR));
  if (!own.p) return 0;
  DWORD needed = 0;
  // The first call asks only for the size, so an answer of "more data" is as good as success here.
  status = b.ops->getItem(b.handle, item, kJobCtlTypeText, nullptr, 0, &needed);
  if ((status != 0 && status != kJobCtlMoreData) || needed == 0) return status;
  // A size beyond any item's is a bad answer: the item is skipped.
  if (needed > kJobCtlMaxAnswerBytes) return ERROR_INVALID_DATA;
  // The capacity is a number of characters. An option of 32 gives 64 bytes; an answer of 80 bytes
  // is fetched into the larger block, and its first 64 bytes are then copied into `own`.
  const DWORD ownBytes = capacity * sizeof(WCHAR);
  Block larger(needed > ownBytes ? needed + sizeof(WCHAR) : 0);
  BYTE* buffer = needed > ownBytes ? larger.p : own.p;
  const DWORD size = needed > ownBytes ? needed : ownBytes;
  if (!buffer) return 0;
  status = b.ops->getItem(b.handle, item, kJobCtlTypeText, buffer, size, &needed);
  if (status != 0) return status;
  if (buffer != own.p) std::memcpy(own.p, buffer, ownBytes);
  auto* text = reinterpret_cast<WCHAR*>(own.p);
  // Ends the text at the option's limit, cutting a longer answer; with a capacity of 32, at most
  // 31 characters remain. HasControl below relies on this terminator.
  text[capacity - 1] = 0;
  // An empty answer leaves the option as it was instead of clearing it.
  if (!text[0]) return 0;
  // A text that would break a job line is refused; the option keeps its value.
  if (HasControl(text)) return ERROR_INVALID_DATA;
  if (item == kJobItemTelLine)
    OptStoreRaw(ctx, key, ParseDecimal(text));
  else
    OptSetString(ctx, key, text);
  return 0;
}

DWORD JobCtlWriteItem(DriverContext* ctx, DWORD item, DWORD mode) {
  if (!Usable(ctx) || !OpenHandle(ctx)) return 0;
  const JobCtlItemRow* row = TblFindJobItem(item);
  if (!row) return kJobCtlMoreData;
  OptionKey* key = row->option ? OptFindKey(ctx, row->option) : nullptr;
  if (row->option && !key) return kJobCtlMoreData;
  const DWORD chars = row->option ? Capacity(*row, key) : kWriteOnlyChars;
  Block buffer((chars + 1) * sizeof(WCHAR));
  if (!buffer.p) return 0;
  auto* text = reinterpret_cast<WCHAR*>(buffer.p);
  // The alternative write resets the option first, so the code below sends the default number or
  // an empty text. The option in the context stays reset afterwards. Rows without an option have
  // nothing to reset.
  if (mode == kJobCtlOpWriteAlt && key) {
    if (item == kJobItemTelLine)
      OptStoreRaw(ctx, key, static_cast<UINT64>(DescGetDefaultValue(row->option, ctx)));
    else
      OptSetString(ctx, key, TEXT(""));
  }
  const JobCtlBinding& b = Binding(ctx);
  if ((kFamilyFlagsOff & kProcessFlagItem9Skip) && b.version >= kJobCtlVersionItems &&
      (item == kJobItemAuthUserName || item == kJobItemAuthPassword) &&
      (JobCtlQueryItem9(b.ops, b.handle) & kItem9AskAtPrint))
    return 0;
  if (item == kJobItemLanguage) {
    WORD sub = 0;
    const WORD primary = StrGetLangIdOfIndex(static_cast<uint32_t>(OptGetRaw(ctx, opt::kdmLanguageID)), &sub);
    // Packs the language as Windows does, with the sublanguage above the low ten bits: primary 9
    // and sub 1 give 1 * 1024 + 9 = 1033.
    DWORD value = static_cast<DWORD>(sub) * 1024 + primary;
    return b.ops->setItem(b.handle, item, kJobCtlTypeValue, &value, sizeof value);
  }
  if (item == kJobItemFamily) {
    Copy16(text, "KELP");
  } else if (item == kJobItemDriverVersion) {
    OptGetString(ctx, OptFindKey(ctx, opt::wdmDriverVersion), text, kWriteOnlyChars);
    // The record points at the same buffer, so a receiver of the event can replace the version
    // text in place. The terminator is set again afterwards for that reason.
    CtxDriverVersionText record{text, kWriteOnlyChars};
    CtxSendEvent<kEventDriverVersionText>(ctx, &record);
    text[kWriteOnlyChars - 1] = 0;
  } else if (item == kJobItemTelLine) {
    WriteDecimal(static_cast<DWORD>(OptLoadRaw(ctx, key)), text, chars);
  } else {
    OptGetString(ctx, key, text, chars);
  }
  // The whole buffer is sent, not just the text up to its terminator: 16 characters go out as 32
  // bytes.
  return b.ops->setItem(b.handle, item, kJobCtlTypeText, text, chars * sizeof(WCHAR));
}

DWORD JobCtlCallNotify(DriverContext* ctx, DWORD code) {
  // The 0 for a missing connection looks the same as the library's own success, so callers that
  // must know check the connection first.
  if (!Usable(ctx) || !OpenHandle(ctx)) return 0;
  const JobCtlBinding& b = Binding(ctx);
  return b.ops->notify(b.handle, code);
}

void JobCtlSetLanguage(DriverContext* ctx) {
  if (!Usable(ctx) || !OpenHandle(ctx)) return;
  WORD sub = 0;
  const WORD primary = StrGetLangIdOfIndex(static_cast<uint32_t>(OptGetRaw(ctx, opt::kdmLanguageID)), &sub);
  JobCtlLanguageRecord record{sizeof(JobCtlLanguageRecord), primary, sub};
  const JobCtlBinding& b = Binding(ctx);
  b.ops->setInfo(b.handle, 1, &record);
}

DWORD JobCtlBeginEnd(const JobCtlOps* ops, void* handle, DWORD a, DWORD b) {
  return ops && ops->beginEnd ? ops->beginEnd(handle, a, b) : ERROR_INVALID_FUNCTION;
}

DWORD JobCtlGetItemValue(const JobCtlOps* ops, void* handle, DWORD item, DWORD* value) {
  if (!ops || !ops->getItemValue || !value) return ERROR_INVALID_FUNCTION;
  DWORD needed = 0;
  return ops->getItemValue(handle, item, 1, kJobCtlTypeValue, value, sizeof *value, &needed);
}

DWORD JobCtlCtxBeginEnd(DriverContext* ctx, DWORD a, DWORD b) {
  // On version 516 or below this does nothing and reports 0. JobCtlCtxGetItemValue does the same
  // and leaves `value` unwritten, so its callers set a default beforehand.
  if (!Usable(ctx) || !OpenHandle(ctx) || Binding(ctx).version <= 516) return 0;
  return JobCtlBeginEnd(Binding(ctx).ops, Binding(ctx).handle, a, b);
}

DWORD JobCtlCtxGetItemValue(DriverContext* ctx, DWORD item, DWORD* value) {
  if (!Usable(ctx) || !OpenHandle(ctx) || Binding(ctx).version <= 516) return 0;
  return JobCtlGetItemValue(Binding(ctx).ops, Binding(ctx).handle, item, value);
}

DWORD JobCtlQueryItem9(const JobCtlOps* ops, void* handle) {
  JobCtlBeginEnd(ops, handle, 2, 0);
  DWORD value = 0;
  if (JobCtlGetItemValue(ops, handle, kJobItemAuthUserName, &value) != 0) value = 0;
  // The closing call is made even when the read failed, so each begin (2, 0) has its end (0, 2).
  JobCtlBeginEnd(ops, handle, 0, 2);
  return value;
}

// ---- operations

DWORD JobCtlDispatch(DriverContext* ctx, DWORD operation, DWORD mask) {
  if (!Usable(ctx)) return ERROR_INVALID_PARAMETER;
  // With job control switched off, operations report success without doing anything. A 0 from
  // JobCtlOpen therefore does not mean that a handle exists; OpenForNotices tests for it
  // separately.
  if (!CtxJobControlEnabled()) return 0;
  JobCtlBinding* b = &Binding(ctx);
  switch (operation) {
    case kJobCtlOpIdle:
      OptSetRaw(ctx, opt::kdmUserCodeGet, 0);
      OptSetRaw(ctx, opt::kdmUserCodeDLL, 0);
      return 0;
    case kJobCtlOpOpen: {
      const DWORD status = JobCtlBind(b, ctx);
      // If the printer cannot be opened, the library stays bound. Callers run JobCtlClose after a
      // failed open too, which releases it.
      return status != 0 ? status : JobCtlOpenPrinter(ctx);
    }
    case kJobCtlOpClose:
      JobCtlClosePrinter(ctx);
      JobCtlUnbind(b, ctx);
      return 0;
    case kJobCtlOpRead:
      // Results of single rows are dropped, so one failing item does not keep the following rows
      // from being tried.
      ForRows(mask, [&](const JobCtlItemRow& row) { JobCtlReadItem(ctx, row.item); });
      return 0;
    case kJobCtlOpWrite:
    case kJobCtlOpWriteAlt:
      ForRows(mask, [&](const JobCtlItemRow& row) { JobCtlWriteItem(ctx, row.item, operation); });
      return 0;
    // The masked operations bring their own connection: bind, open, run the rows, close, unbind.
    // The returned status is that of binding or opening, not of the items.
    case kJobCtlOpReadMasked:
    case kJobCtlOpWriteMasked: {
      const DWORD bound = JobCtlBind(b, ctx);
      if (bound != 0) return bound;
      const DWORD open = JobCtlOpenPrinter(ctx);
      if (open == 0)
        ForRows(mask, [&](const JobCtlItemRow& row) {
          if (operation == kJobCtlOpReadMasked)
            JobCtlReadItem(ctx, row.item);
          else
            JobCtlWriteItem(ctx, row.item, operation);
        });
      // This also ends a connection that was open before the call, because bind and open reuse it.
      // Between JobCtlOpen and JobCtlClose, use JobCtlReadItems and JobCtlWriteItems instead.
      JobCtlClosePrinter(ctx);
      JobCtlUnbind(b, ctx);
      // The two options are cleared after a failed open as well, but not when binding failed,
      // since that returns earlier.
      if (operation == kJobCtlOpReadMasked) {
        OptSetRaw(ctx, opt::kdmUserCodeGet, 0);
        OptSetRaw(ctx, opt::kdmUserCodeDLL, 0);
      }
      return open;
    }
    default:
      return kJobCtlMoreData;
  }
}

DWORD JobCtlIdle(DriverContext* ctx) { return JobCtlDispatch(ctx, kJobCtlOpIdle, 0); }
DWORD JobCtlOpen(DriverContext* ctx) { return JobCtlDispatch(ctx, kJobCtlOpOpen, 0); }
DWORD JobCtlClose(DriverContext* ctx) { return JobCtlDispatch(ctx, kJobCtlOpClose, 0); }
DWORD JobCtlReadItems(DriverContext* ctx, DWORD mask) { return JobCtlDispatch(ctx, kJobCtlOpRead, mask); }
DWORD JobCtlWriteItems(DriverContext* ctx, DWORD mask) { return JobCtlDispatch(ctx, kJobCtlOpWrite, mask); }
DWORD JobCtlWriteItemsAlt(DriverContext* ctx, DWORD mask) {
  return JobCtlDispatch(ctx, kJobCtlOpWriteAlt, mask);
}
DWORD JobCtlReadMasked(DriverContext* ctx, DWORD mask) {
  return JobCtlDispatch(ctx, kJobCtlOpReadMasked, mask);
}
DWORD JobCtlWriteMasked(DriverContext* ctx, DWORD mask) {
  return JobCtlDispatch(ctx, kJobCtlOpWriteMasked, mask);
}

int JobCtlQueryPrintPrompt(DriverContext* ctx) {
  if (!Usable(ctx)) return 0;
  // The status is not needed: OpenHandle below tells whether there is a connection, and
  // JobCtlClose runs either way.
  JobCtlOpen(ctx);
  DWORD value = 0;
  if (OpenHandle(ctx) && Binding(ctx).version > 516) {
    JobCtlCtxBeginEnd(ctx, 2, 0);
    if (JobCtlCtxGetItemValue(ctx, kJobItemAuthUserName, &value) != 0) value = 0;
    JobCtlCtxBeginEnd(ctx, 0, 2);
  }
  JobCtlClose(ctx);
  // Only this one bit counts: a value of 0x105 gives 1, and 0x0FF gives 0.
  return (value & kItem9AskAtPrint) ? 1 : 0;
}

int JobCtlProbe(DriverContext* ctx) {
  if (!Usable(ctx)) return 0;
  // Job control that is switched off counts as reachable, so JobCtlSyncUserCode does not fall back
  // to the stored code.
  if (!CtxJobControlEnabled()) return 1;
  JobCtlBinding* b = &Binding(ctx);
  if (JobCtlBind(b, ctx) != 0) return 0;
  // An open connection is proof enough and is left as it is. Otherwise the handle is kept in a
  // local variable, closed, and the library unbound, so the probe leaves no connection behind.
  if (b->handle) return 1;
  void* handle = nullptr;
  const DWORD status = b->ops->open(CtxGetPrinterName(ctx), &handle);
  if (status == 0 && handle) b->ops->close(handle);
  JobCtlUnbind(b, ctx);
  return status == 0 ? 1 : 0;
}

int JobCtlTakeLogCode(DriverContext* ctx) {
  // All paths return 1, so the result does not tell whether a code was taken.
  if (!Usable(ctx)) return 1;
  if (!UcodeLoadServerPushed(ctx)) return 1;
  // A stored code that would break the job's lines is not taken.
  WCHAR code[kLogCodeChars];
  if (!StoreUserCodeForJob(ctx, code)) return 1;
  // The option has to hold the code before JobCtlWriteMasked runs, because the write takes its
  // text from there. The local copy is wiped as soon as it is stored.
  OptSetString(ctx, OptFindKey(ctx, opt::kdmUserCode), code);
  SysWipe(code, sizeof code);
  JobCtlWriteMasked(ctx, kJobMaskUserCode);
  return 1;
}

void JobCtlSyncUserCode(DriverContext* ctx) {
  if (!Usable(ctx)) return;
  // The stored code is used only if the library cannot be reached. The write-only items are sent
  // in both cases, and that write comes to nothing when binding fails.
  if (!JobCtlProbe(ctx)) {
    JobCtlIdle(ctx);
    JobCtlTakeLogCode(ctx);
  }
  JobCtlWriteMasked(ctx, kJobMaskWriteOnly);
}

// Secrets (passwords, the network key) are never written to printer data: the
// rows of secret options are skipped both ways. The job's user code is
// written emptied, as every store shared by users holds it.
DWORD JobCtlLoadSavedItems(DriverContext* ctx, DWORD mask) {
  if (!Usable(ctx)) return 0;
  // Works on the printer's stored data and not on the library, so no connection is needed. Rows
  // without an option have nothing to load.
  ForRows(mask, [&](const JobCtlItemRow& row) {
    if (row.option && !TblIsSecretKey(row.option))
      StoreReadKeyByName(ctx->printer, ctx, OptFindKey(ctx, row.option));
  });
  return 0;
}

DWORD JobCtlSaveItems(DriverContext* ctx, DWORD mask) {
  if (!Usable(ctx)) return 0;
  ForRows(mask, [&](const JobCtlItemRow& row) {
    if (row.option && !TblIsSecretKey(row.option))
      StoreWriteKeyByName(ctx->printer, ctx, OptFindKey(ctx, row.option));
  });
  return 0;
}

// ---- seams

namespace {

// Both tests are needed, since a switched-off job control reports a successful open without a
// handle.
int OpenForNotices(DriverContext* ctx) { return JobCtlOpen(ctx) == 0 && OpenHandle(ctx) ? 1 : 0; }
void CloseSeam(DriverContext* ctx) { JobCtlClose(ctx); }
void WriteItemsSeam(DriverContext* ctx, DWORD mask) { JobCtlWriteItems(ctx, mask); }
void WriteItemsAltSeam(DriverContext* ctx, DWORD mask) { JobCtlWriteItemsAlt(ctx, mask); }
void WriteMaskedSeam(DriverContext* ctx, DWORD mask) { JobCtlWriteMasked(ctx, mask); }
void ReadMaskedSeam(DriverContext* ctx, DWORD mask) { JobCtlReadMasked(ctx, mask); }
void SaveItemsSeam(DriverContext* ctx, DWORD mask) { JobCtlSaveItems(ctx, mask); }
void LoadSavedItemsSeam(DriverContext* ctx, DWORD mask) { JobCtlLoadSavedItems(ctx, mask); }
int NotifySeam(DriverContext* ctx, DWORD code) { return static_cast<int>(JobCtlCallNotify(ctx, code)); }
void IdleSeam(DriverContext* ctx) { JobCtlIdle(ctx); }

// After a settings file's full load: the library's items read, the identity
// items written back, on one connection.
void SettingsFileExchange(DriverContext* ctx) {
  if (JobCtlOpen(ctx) == 0) {
    // The read comes first, so the write sends the options as the library's answers have left
    // them.
    JobCtlReadItems(ctx, kJobItemsCommit);
    JobCtlWriteItems(ctx, kSettingsFileItems);
  }
  // Runs after a failed open as well, to release a library that was bound before the printer
  // failed to open.
  JobCtlClose(ctx);
}

}  // namespace

// Fills in the function pointers through which installation, sheet commits, device-mode code and
// settings files reach job control. It has to run before they use them; running it again stores
// the same pointers.
void JobCtlInstallSeams() {
  InstSeams& inst = InstSeamsInUse();
  inst.jobOpen = OpenForNotices;
  inst.jobClose = CloseSeam;
  inst.jobWriteItems = WriteItemsSeam;
  inst.jobWriteItemsAlt = WriteItemsAltSeam;
  inst.jobWriteMasked = WriteMaskedSeam;
  inst.jobSaveItems = SaveItemsSeam;
  inst.jobLoadSavedItems = LoadSavedItemsSeam;
  inst.jobNotify = NotifySeam;
  inst.jobSyncUserCode = JobCtlSyncUserCode;
  inst.jobIdle = IdleSeam;
  inst.jobClearItems = JobCtlClearItems;
  StoreCommitSeams& commit = StoreCommitSeamsInUse();
  commit.jobCtlWrite = WriteMaskedSeam;
  commit.jobCtlRead = ReadMaskedSeam;
  DmSeams().jobCtlReadMasked = ReadMaskedSeam;
  SetFileSeamsInUse().jobControlExchange = SettingsFileExchange;
}

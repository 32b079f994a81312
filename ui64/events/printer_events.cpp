#include "ui64/events/printer_events.h"

#include <iterator>

#include "common/context/driver_context.h"
#include "common/install/install.h"
#include "common/install/install_seams.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/storage/fixed_printer_values.h"
#include "common/sys/locks.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/sys/printer_facts.h"
#include "common/sys/spooler_info.h"
#include "common/tables/capability_set.h"
#include "common/tables/option_ids.h"
#include "ui64/entry/entry_sequence.h"
#include "ui64/entry/ui_joins.h"

namespace {

constexpr ACCESS_MASK kFullAccess = 0xF000C;    // PRINTER_ALL_ACCESS
constexpr ACCESS_MASK kReadAccess = 0x20008;    // standard read rights and printer use
constexpr ACCESS_MASK kServerAccess = 0xF0003;  // SERVER_ALL_ACCESS
constexpr ACCESS_MASK kUseAccess = 0x8;         // PRINTER_ACCESS_USE
constexpr UINT kCapServerSync = 7;
constexpr DWORD kJobItemUserCode = 1;

constexpr DWORD kDeleteConnectionNotices[] = {2, 3, 4, 5, 8, 9, 10};
constexpr DWORD kDeleteNotices[] = {256, 257, 258};

// The printer opened by name with the first access that the spooler grants;
// closed on every exit.
class OpenedPrinter {
 public:
  OpenedPrinter(LPWSTR name, std::initializer_list<ACCESS_MASK> tries) {
    for (ACCESS_MASK access : tries) {
      PRINTER_DEFAULTSW d{nullptr, nullptr, access};
      if (name && OpenPrinterW(name, &h_, &d)) return;
      h_ = nullptr;
    }
  }
  ~OpenedPrinter() {
    if (h_) ClosePrinter(h_);
  }
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_ = nullptr;
};

// The printer's job-control library for the notices of a printer or
// connection that goes away; a missing library leaves nothing to tell.
void NotifyJobControl(DriverContext* ctx, const DWORD* codes, int count, bool clearUserCode) {
  const InstSeams& jc = InstSeamsInUse();
  const bool open = jc.jobOpen && jc.jobOpen(ctx);
  if (clearUserCode) {
    OptSetRaw(ctx, opt::kdmUserCode, 0);
    if (open && jc.jobWriteItems) jc.jobWriteItems(ctx, kJobItemUserCode);
  }
  for (int i = 0; open && jc.jobNotify && i < count; ++i) jc.jobNotify(ctx, codes[i]);
  if (open && jc.jobClose) jc.jobClose(ctx);
}

// The printer opened as the delete events open it (full access, else server
// full access, else use) with a plain context, for `work`; TRUE once the
// printer opened, whether or not a context could be made.
template <class Work>
BOOL WithPrinterContext(LPWSTR name, Work work) {
  OpenedPrinter p(name, {kFullAccess, kServerAccess, kUseAccess});
  if (!p.get()) return FALSE;
  UiEntryCall call;
  call.printer = p.get();
  if (UiEnter(UiBody::PrinterEvent, call) == UiEntryResult::Entered) work(call.ctx);
  UiLeave(UiBody::PrinterEvent, call);
  return TRUE;
}

// Runs a handler in the spooler's own security context and returns to the
// client afterwards. The event fails when the thread cannot return to the
// client: it must not go on with the spooler's rights.
template <class Handler>
BOOL AsSpooler(Handler handler, bool alwaysTrue) {
  HANDLE token = RevertToPrinterSelf();
  BOOL result = handler();
  if (alwaysTrue) result = TRUE;
  if (token && !ImpersonatePrinterClient(token)) result = FALSE;
  return result;
}

// The machine's part of a new connection, in the spooler's own security
// context: install mode 2 under the install mark (and the global mutex where
// the print-server synchronisation is built in), then the install time.
BOOL ConnectionInstall(HANDLE printer) {
  BOOL result = TRUE;
  {
    InstInProgressScope installing;
    if (CtxHasCapability(kCapServerSync)) {
      SysGlobalMutexScope lock(nullptr);
      if (!lock.held() || !InstApplyInstallData(printer, nullptr, 0, kInstModeConnection)) result = FALSE;
    } else if (!InstApplyInstallData(printer, nullptr, 0, kInstModeConnection)) {
      result = FALSE;
    }
  }
  if (!InstWriteInstallTime(printer, kInstTypeInstall, kInstPlaceMachine)) result = FALSE;
  return result;
}

// The connecting user's part, as that user: the data folder, the first-use
// upgrade and the user's copies of the machine's sections, each only after
// the one before succeeded.
BOOL ConnectionUserSteps(HANDLE printer) {
  if (!InstPrepareDataFolder(printer) || !InstRunUpgradeStep(printer, kInstUserFirstUse)) return FALSE;
  BYTE* info = SysGetPrinterInfo(printer, 2);
  const int copied = InstCopyUserSections(printer, reinterpret_cast<const PRINTER_INFO_2W*>(info));
  SysFree(info);
  return copied == kInstCopyFailed ? FALSE : TRUE;
}

}  // namespace

const DWORD* PevDeleteConnectionNotices(int* count) {
  if (count) *count = static_cast<int>(std::size(kDeleteConnectionNotices));
  return kDeleteConnectionNotices;
}
const DWORD* PevDeleteNotices(int* count) {
  if (count) *count = static_cast<int>(std::size(kDeleteNotices));
  return kDeleteNotices;
}

BOOL PevAddConnection(LPWSTR name) {
  HANDLE token = RevertToPrinterSelf();
  OpenedPrinter p(name, {kFullAccess, kReadAccess});
  const BOOL machine = p.get() ? ConnectionInstall(p.get()) : FALSE;
  // Back to the client, or the event fails: the user's steps must never run
  // with the spooler's rights.
  if (token && !ImpersonatePrinterClient(token)) return FALSE;
  return machine && ConnectionUserSteps(p.get()) ? TRUE : FALSE;
}

BOOL PevDeleteConnection(LPWSTR name) {
  return WithPrinterContext(name, [](DriverContext* ctx) {
    NotifyJobControl(ctx, kDeleteConnectionNotices, static_cast<int>(std::size(kDeleteConnectionNotices)),
                     true);
    // The next connection installs again.
    const WCHAR* ini = CtxGetModelIniPath(ctx);
    const WCHAR* section = CtxGetPrinterName(ctx);
    if (ini && *ini && section && *section) {
      InstWriteBatchInstallDone(ini, section, 0);
      SysIniWriteString(section, kInstDrvInstVersion, TEXT(""), ini);
    }
  });
}

BOOL PevInitialize(LPWSTR name) {
  OpenedPrinter p(name, {kFullAccess});
  if (!p.get()) return FALSE;
  HANDLE token = RevertToPrinterSelf();
  BOOL result = TRUE;
  if (!InstIsBatchInstallDone(p.get())) {
    if (!SysIsNt5OrLater()) {
      int ok;
      {
        InstInProgressScope installing;
        ok = InstApplyInstallData(p.get(), nullptr, 0, kInstModeInitialize);
      }
      result = ok && InstWriteInstallTime(p.get(), kInstTypeInstall, kInstPlaceMachine) ? TRUE : FALSE;
    } else if (!InstHasBatchSection(p.get())) {
      // A batch section of the family INI waits for the first device mode.
      int ok;
      {
        SysGlobalMutexScope lock(nullptr);
        InstInProgressScope installing;
        ok = lock.held() && InstApplyInstallData(p.get(), nullptr, 0, kInstModeInitialize);
      }
      result = ok && InstWriteInstallTime(p.get(), kInstTypeInstall, kInstPlaceMachine) ? TRUE : FALSE;
    }
  }
  if (token && !ImpersonatePrinterClient(token)) result = FALSE;
  return result;
}

BOOL PevDelete(LPWSTR name) {
  return WithPrinterContext(name, [](DriverContext* ctx) {
    NotifyJobControl(ctx, kDeleteNotices, static_cast<int>(std::size(kDeleteNotices)), false);
    // What the driver kept of the printer that no printer can ask for again.
    InstDropPrinterSections(ctx);
  });
}

BOOL UiPrinterEvent(LPWSTR name, int event, DWORD, LPARAM) {
  switch (event) {
    case PRINTER_EVENT_ADD_CONNECTION:
      return PevAddConnection(name);
    case PRINTER_EVENT_DELETE_CONNECTION:
      return AsSpooler([name] { return PevDeleteConnection(name); }, true);
    case PRINTER_EVENT_INITIALIZE:
      return PevInitialize(name);
    case PRINTER_EVENT_DELETE:
      PevDelete(name);
      return TRUE;
    default:
      return TRUE;
  }
}

BOOL UiUpgradePrinter(DWORD level, LPBYTE info) {
  const auto* upgrade = reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(info);
  if (level != 1 || !upgrade || !upgrade->pPrinterName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  OpenedPrinter p(upgrade->pPrinterName, {kFullAccess});
  if (!p.get()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UiEntryCall call;
  call.printer = p.get();
  BOOL result = FALSE;
  if (UiEnter(UiBody::UpgradePrinter, call) == UiEntryResult::Entered)
    result = StoreWriteDriverFileNames(p.get(), call.ctx) ? TRUE : FALSE;
  UiLeave(UiBody::UpgradePrinter, call);
  return result;
}

// DrvConvertDevMode: the spooler's conversion of device modes between driver
// versions and its request for the driver's default device mode, with the
// install work that these calls bring at a printer's installation and when a
// device mode of an older driver reaches it.
#include "ui64/docprops/convert_devmode.h"

#include <algorithm>
#include <cstring>

#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_convert.h"
#include "common/devmode/devmode_defaults.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/devmode_version.h"
#include "common/install/install.h"
#include "common/install/install_seams.h"
#include "common/names/driver_files.h"
#include "common/names/print_notification.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/data_folder.h"
#include "common/storage/fixed_printer_values.h"
#include "common/storage/printer_default_devmode.h"
#include "common/storage/stored_options.h"
#include "common/sys/file_utils.h"
#include "common/sys/locks.h"
#include "common/sys/memory.h"
#include "common/sys/spooler_info.h"
#include "common/tables/capability_set.h"
#include "common/tables/option_ids.h"
#include "ui64/entry/entry_sequence.h"
#include "ui64/entry/ui_joins.h"

namespace {

constexpr ACCESS_MASK kReadAccess = 0x20008;
constexpr ACCESS_MASK kFullAccess = 0xF000C;
constexpr WORD kDefaultFlags = 0x1B00;  // installed printer: defaults from a context kept for reuse
constexpr WORD kInstallFlags = 0x300;   // install work: no mutex, no administrator test
constexpr DWORD kMergeInstall = 0x4000008;
constexpr UINT kCapServerSync = 7;
constexpr DWORD kServerType17 = 17;
constexpr int kSectionPrinter = 2;
constexpr DWORD kSaveAllPrinterKeys = 0x80000004;
constexpr DWORD kListedFilesFlags = 0x1000;
static_assert(dm::kDevmodeSize == kInstDevmodeBytes, "the install copies out a whole device mode");

// The install types recorded after a converted device mode.
enum : int { kTypeIncompatible = 1 };

// The printer opened by name, closed on every exit.
struct OpenedPrinter {
  HANDLE h = nullptr;
  bool Open(LPWSTR name, ACCESS_MASK access) {
    Close();
    PRINTER_DEFAULTSW d{nullptr, nullptr, access};
    return OpenPrinterW(name, &h, &d) != FALSE;
  }
  void Close() {
    if (h) ClosePrinter(h);
    h = nullptr;
  }
  ~OpenedPrinter() { Close(); }
};

// A zero-filled global-heap block, wiped and freed on leaving the scope (it
// holds device modes, passwords among them).
struct Block {
  BYTE* p;
  explicit Block(SIZE_T n) : p(static_cast<BYTE*>(SysAllocZero(n))) {}
  ~Block() { SysFreeWiped(p); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
};

// A context of the install work, released on every exit.
struct InstallContext {
  UiEntryCall call;
  InstallContext(HANDLE printer, WORD flags) {
    call.printer = printer;
    call.flags = flags;
    call.skipMerge = true;
    if (UiEnter(UiBody::ConvertDevMode, call) != UiEntryResult::Entered) call.ctx = nullptr;
  }
  ~InstallContext() { UiLeave(UiBody::ConvertDevMode, call); }
  DriverContext* get() const { return call.ctx; }
};

// An install mode under the global mutex, the thread marked as installing;
// the device mode of modes 0 and 5 goes into `out` (kInstDevmodeBytes).
int ApplyInstallData(HANDLE printer, DEVMODEW* out, int mode) {
  SysGlobalMutexScope lock(nullptr);
  if (!lock.held()) return 0;
  InstInProgressScope installing;
  return InstApplyInstallData(printer, reinterpret_cast<BYTE*>(out), out ? kInstDevmodeBytes : 0, mode);
}

// The working device mode into a caller's buffer of `capacity` bytes, in the
// shape the buffer's own header gives it.
bool CopyOut(DriverContext* ctx, DEVMODEW* out, SIZE_T capacity) {
  if (!out || capacity < dm::kOffFields) return false;
  DEVMODEW shape{};
  std::memcpy(&shape, out, dm::kOffFields);
  return DmCopyShaped(reinterpret_cast<DEVMODEW*>(ctx->settings), &shape, out, capacity, ctx) == 1;
}

// The private version of a caller's device mode, read from a copy in the
// driver's layout (never beyond what the device mode holds): -1 when it has
// no private part of this driver's model.
int PrivateVersionOf(const DEVMODEW* dmIn, BYTE* scratch) {
  if (!dmIn || !scratch) return -1;
  std::memset(scratch, 0, dm::kDevmodeSize);
  dm::Put16(scratch, dm::kOffSize, dm::kPublicSize);
  dm::Put16(scratch, dm::kOffDriverExtra, dm::kPrivateSize);
  dm::Put16(scratch, dm::kOffSpecVersion, DM_SPECVERSION);
  const BYTE* src = reinterpret_cast<const BYTE*>(dmIn);
  if (DmCopyConvertedIn(src, dm::ClaimedExtent(src), scratch, dm::kDevmodeSize) <= 0) return -1;
  if (!DmIsPrivateSameModelIn(scratch, dm::kDevmodeSize)) return -1;
  return DmCheckPrivateVersion(scratch);
}

BOOL IsRemotePrinterName(LPWSTR name) {
  if (!name) return FALSE;
  OpenedPrinter p;
  return p.Open(name, kReadAccess) && SysIsRemotePrinter(p.h);
}

void ResetCustomFunc(DriverContext* ctx) {
  OptSetRaw(ctx, opt::wdmCustomFunc1, static_cast<DWORD>(DescGetDefaultValue(opt::wdmCustomFunc1, ctx)));
}

bool ContainsClient(const WCHAR* name) {
  static const WCHAR kClient[] = {u'\\', u'C', u'l', u'i', u'e', u'n', u't', 0};
  if (!name) return false;
  for (const WCHAR* p = name; *p; ++p) {
    int i = 0;
    while (kClient[i] && p[i] == kClient[i]) ++i;
    if (!kClient[i]) return true;
  }
  return false;
}

// CDM_DRIVER_DEFAULT: the default device mode (the output holds 1,236 bytes).
BOOL DriverDefault(LPWSTR name, DEVMODEW* out) {
  OpenedPrinter p;
  if (!p.Open(name, kReadAccess)) return FALSE;
  const bool remote = SysIsRemotePrinter(p.h) != FALSE;
  if (!remote && !p.Open(name, kFullAccess)) return FALSE;

  // A connection, or a printer installed already whose default device mode
  // the spooler keeps: the driver's defaults, with the machine's language and
  // the locale's paper as the first install gave them.
  if (remote || (InstIsBatchInstallDone(p.h) && StoreHasPrinterDefaultDevmode(p.h))) {
    InstInProgressScope installing;
    InstallContext ctx(p.h, kDefaultFlags);
    if (!ctx.get()) return FALSE;
    DmResetToDriverDefaults(ctx.get());
    if (out) std::memcpy(out, ctx.get()->settings, dm::kDevmodeSize);
    return TRUE;
  }

  // The first install, which gives the new printer its device mode.
  if (!ApplyInstallData(p.h, out, kInstModeConvertDefault)) return FALSE;

  DWORD serverType = 0;
  if (CtxHasCapability(kCapServerSync)) {
    Block buffer(dm::kDevmodeSize);
    if (buffer.p) {
      InstallContext ctx(p.h, kInstallFlags);
      if (!ctx.get()) return FALSE;
      const auto fetch = UiJoinsInUse().serverSync.fetchServerDevmode;
      DWORD size = 0;
      BYTE* delivered = fetch ? fetch(ctx.get(), &size, &serverType) : nullptr;
      if (delivered) {
        const auto* dmServer = reinterpret_cast<const DEVMODEW*>(delivered);
        const bool whole = size >= dm::kOffFields && dm::ClaimedExtent(delivered) <= size;
        const int version = whole ? PrivateVersionOf(dmServer, buffer.p) : -1;
        if (version == kDmVersionMigrate) {
          LONG n = static_cast<LONG>(dm::kDevmodeSize);
          auto* working = reinterpret_cast<DEVMODEW*>(ctx.get()->settings);
          if (DmConvert(name, dmServer, working, &n, CDM_CONVERT) == 1) {
            DmMigratePrivate(buffer.p, ctx.get());
            DmMergeIncoming(ctx.get(), nullptr, kMergeInstall);
            if (out) std::memcpy(out, ctx.get()->settings, dm::kDevmodeSize);
          }
        } else if (version == kDmVersionUse && size >= dm::kDevmodeSize &&
                   dm::ClaimedExtent(delivered) == dm::kDevmodeSize &&
                   DmIsPrivateValidIn(delivered, dm::kDevmodeSize)) {
          // Only a whole device mode of this driver's size and version goes
          // out as it came; a newer, foreign or odd-sized one is not copied.
          if (out) std::memcpy(out, delivered, dm::kDevmodeSize);
        }
        SysFree(delivered);
      }
    }
  }
  const DWORD mode = (ContainsClient(name) || serverType == kServerType17) ? 0 : 2;
  return InstWriteInstallTime(p.h, kInstTypeInstall, mode) ? TRUE : FALSE;
}

// The install work of a converted device mode, on the thread marked as
// installing; the install type to record, or 0 when the install failed.
int ConvertedInstallWork(LPWSTR name, HANDLE printer, bool remote, int version, const BYTE* scratch,
                         DEVMODEW* out, SIZE_T capacity) {
  InstallContext holder(printer, kInstallFlags);
  DriverContext* ctx = holder.get();
  if (!ctx) return 0;
  const InstSeams& seams = InstSeamsInUse();
  if (seams.jobSyncUserCode) seams.jobSyncUserCode(ctx);
  StoreWritePrinterNameMark(printer);

  // The install data get a device-mode buffer of the driver's size; what goes
  // to the caller is copied in the caller's shape, within its buffer.
  Block own(dm::kDevmodeSize);
  auto* ownDm = reinterpret_cast<DEVMODEW*>(own.p);
  int type;
  const bool batch = InstHasBatchSettings(name) || InstHasBatchSettingsAlt(name, printer);
  if (batch) {
    if (!ApplyInstallData(printer, ownDm, kInstModeWithStored)) return 0;
    if (out && ownDm && DmIsPrivateValidIn(own.p, dm::kDevmodeSize)) {
      DEVMODEW shape{};
      std::memcpy(&shape, out, dm::kOffFields);
      DmCopyShaped(ownDm, &shape, out, capacity, ctx);
    }
    type = kInstTypeBatch;
  } else if (version == kDmVersionMigrate) {
    if (!remote) InstUpdateModelRegistry(ctx);
    if (out) {
      const BYTE* o = reinterpret_cast<const BYTE*>(out);
      DmCopyConvertedIn(o, std::min<SIZE_T>(dm::ClaimedExtent(o), capacity), ctx->settings, dm::kDevmodeSize);
    }
    InstInstallListedFiles(ctx, kListedFilesFlags);
    CtxRaiseLoadStored(ctx);
    ResetCustomFunc(ctx);
    StoreSaveKeys(printer, ctx, kSectionPrinter, kSaveAllPrinterKeys);
    DmMigratePrivate(scratch, ctx);
    OptProbePrintNotification(ctx, 1);
    DmMergeIncoming(ctx, nullptr, kMergeInstall);
    InstApplyListDefaults(printer, ctx);
    CopyOut(ctx, out, capacity);
    InstUpdatePrinterInfo(printer, 0, TRUE, ctx);
    SysSecureDataFolder(ctx);
    if (OptGetRaw(ctx, opt::kdmLockInfoLockInfo) && OptGetRaw(ctx, opt::kdmLock000InfoBitDefault))
      InstSaveLockDefaults(ctx);
    type = kInstTypeUpgrade;
  } else if (version == kDmVersionIncompatible) {
    if (!ApplyInstallData(printer, ownDm, kInstModeInitialize)) return 0;
    if (out) {
      DmResetToDefaults(ctx);
      OptProbePrintNotification(ctx, 0);
      CopyOut(ctx, out, capacity);
    }
    type = kTypeIncompatible;
  } else {
    if (!remote) InstUpdateModelRegistry(ctx);
    InstInstallListedFiles(ctx, kListedFilesFlags);
    InstUpdatePrinterInfo(printer, 0, TRUE, ctx);
    ResetCustomFunc(ctx);
    StoreSaveKeys(printer, ctx, kSectionPrinter, kSaveAllPrinterKeys);
    SysSecureDataFolder(ctx);
    type = kInstTypeUpgrade;
  }
  return type;
}

// CDM_CONVERT after the conversion succeeded: the per-printer install work of
// a converted device mode.
BOOL ConvertedInstall(LPWSTR name, const DEVMODEW* in, DEVMODEW* out, SIZE_T capacity) {
  Block scratch(dm::kDevmodeSize);
  const int version = PrivateVersionOf(in, scratch.p);
  const bool remote = IsRemotePrinterName(name) != FALSE;
  OpenedPrinter p;
  if (!p.Open(name, remote ? kReadAccess : kFullAccess)) return FALSE;

  Block path(kPathChars * sizeof(WCHAR));
  if (path.p) {
    auto* ini = reinterpret_cast<WCHAR*>(path.p);
    if (SysBuildModelIniPath(ini, nullptr, 0, p.h) && !SysFileExists(ini)) return TRUE;
  }

  int type;
  {
    InstInProgressScope installing;
    type = ConvertedInstallWork(name, p.h, remote, version, scratch.p, out, capacity);
  }
  return type && InstWriteInstallTime(p.h, type, kInstPlaceMachine) ? TRUE : FALSE;
}

}  // namespace

BOOL UiConvertDevMode(LPWSTR name, DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode) {
  const int answer = DmConvert(name, in, out, size, mode);
  if (answer == 2 && mode == CDM_DRIVER_DEFAULT) return DriverDefault(name, out);
  if (answer == 1 && mode == CDM_CONVERT) return ConvertedInstall(name, in, out, static_cast<SIZE_T>(*size));
  return answer == 1 ? TRUE : FALSE;
}

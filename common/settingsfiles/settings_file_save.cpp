// Saving a context's settings into a settings file: the section (the
// driver's for a plain save, the UI language's on request), the list items
// the file carries, the engine and the extended range. The context's
// settings are as before afterwards.
#include <cstring>
#include <iterator>
#include <optional>

#include "common/context/context_fields.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/devmode/option_sync.h"
#include "common/optionkeys/option_keys.h"
#include "common/settingsfiles/printer_name_swap.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/storage/custom_media.h"
#include "common/storage/stored_options.h"
#include "common/sys/locks.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/text/ui_language.h"

namespace {

constexpr WORD kConfigFirst = 10001;
constexpr WORD kConfigLast = 10434;
constexpr DWORD kCustomMediaFirst = 1025;  // custom media codes 1025-1040 go into a file as 1
constexpr DWORD kCustomMediaLast = 1040;
constexpr DWORD kCustomMediaReplacement = 1;

// The media options that may hold a custom media code.
constexpr WORD kMediaOptions[] = {
    opt::dmMediaType,
    opt::kdmMediaType,
    opt::kdmCoverMediaType,
    opt::kdmBackCoverMediaType,
    opt::kdmMPInputMediaType,
    opt::kdmChapterMediaType,
    opt::kdmReverseCoverMediaType,
};

// Custom media codes are this printer's own: a file carries the plain media
// in their place, and the options get their codes back after the save.
class CustomMediaAsPlain {
 public:
  CustomMediaAsPlain(DriverContext* ctx, DWORD mode) : ctx_(ctx) {
    const bool inUse = StoreCustomMediaInUse(ctx) != FALSE;
    if (!inUse || !(mode == 0 || (mode & kSfLanguageSection)) || OptGetRaw(ctx, opt::kdmHidden2Func21) != 0)
      return;
    for (size_t i = 0; i < std::size(kMediaOptions); ++i) {
      saved_[i] = static_cast<DWORD>(OptGetRaw(ctx, kMediaOptions[i]));
      replaced_[i] = saved_[i] >= kCustomMediaFirst && saved_[i] <= kCustomMediaLast;
      if (replaced_[i]) OptSetRaw(ctx, kMediaOptions[i], kCustomMediaReplacement);
    }
  }
  ~CustomMediaAsPlain() {
    for (size_t i = 0; i < std::size(kMediaOptions); ++i)
      if (replaced_[i]) OptSetRaw(ctx_, kMediaOptions[i], saved_[i]);
  }

 private:
  DriverContext* ctx_;
  DWORD saved_[std::size(kMediaOptions)] = {};
  bool replaced_[std::size(kMediaOptions)] = {};
};

// The per-user view in which saves do nothing needs bit 0 of the job-control
// start word, which nothing in this build sets: the view never holds.
bool RestrictedView(DriverContext*, DWORD) { return false; }

}  // namespace

int SetFileSave(const WCHAR* path, DWORD mode, DriverContext* ctx) {
  if (!ctx || !ctx->keys || !ctx->settings || !ctx->work) return 0;
  if (!SysHasDrive(path)) return 0;
  CustomMediaAsPlain media(ctx, mode);
  std::optional<PrinterNameSwap> section;
  if (mode & kSfLanguageSection) {
    section.emplace(ctx, StrGetUiLangCode(ctx));
    mode &= ~static_cast<DWORD>(kSfLanguageSection);
  } else if ((mode & ~static_cast<DWORD>(kSfWrite | kSfQuiet)) == 0) {
    section.emplace(ctx, CtxGetDriverName(ctx));
  }
  SetFileMessageHold messages;
  SysGlobalMutexScope lock(ctx);
  if (!lock.held()) return 0;
  int result = 1;
  if (!RestrictedView(ctx, mode)) {
    mode |= kSfWrite;
    BYTE* copy = nullptr;
    if ((mode & ~static_cast<DWORD>(kSfWrite | kSfPreset | kSfQuiet)) == 0) {
      copy = static_cast<BYTE*>(SysAllocZero(kSettingsBlockSize));
      if (copy) {
        std::memcpy(copy, ctx->settings, kSettingsBlockSize);
        const SetFileSeams& seams = SetFileSeamsInUse();
        if (seams.fillListItems) seams.fillListItems(ctx);
        CtxRaiseLoadStored(ctx);
        DmSyncPublicFromOptions(ctx->settings, ctx, 2);
      } else {
        result = 0;
      }
    }
    if (result) {
      const int items = SetFileTransferItemsWithRange(path, mode, ctx, kConfigFirst, kConfigLast);
      const INT error = CtxGetLastError(ctx);
      const int range = SetFileTransferRange(path, mode, ctx, kConfigFirst, kConfigLast);
      CtxSetLastError(ctx, error);
      result = items && range ? 1 : 0;
    }
    if (copy) {
      std::memcpy(ctx->settings, copy, kSettingsBlockSize);
      SysFreeWiped(copy);
    }
  }
  return result;
}

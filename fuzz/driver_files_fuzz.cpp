// The files the user-interface library reads on a printer of the sample
// model that come from outside the driver: byte 0 of the input says which
// file the rest is, and the reader that takes it runs on the context.
//   0 a settings file the user imports as a preset or loads in the
//     settings-file manager, read on a snapshot of the settings as the
//     import dialog tries it and as the manager loads it, with the
//     administrator's locks (bits 4-7 of byte 0 pick which) checked against
//     it;
//   1 the machine's model INI, with the preset list (names, comments, the
//     files they name) and the stamp list the selected stamp is checked in;
//   2 the settings file preset 1 of the list names, applied;
//   3 the per-driver user INI of the data folder: the user code and its
//     flags (in their protected form) and the install's pending values;
//   4 the model INI a print-server sync fetched into the printer's folder,
//     applied with its preset, quality, stamp and custom-size entries;
//   5 the client-state INI such a sync fetched, taken into the printer;
//   6 a stamp's bitmap file as the preview draws it (bytes 1-3 of the
//     rest: scale, resolution and the page's shorter side, placement);
//   7 the family INI an installer leaves (batch keys, the job-control mark);
//   8 the model INI as an install checks its list version and repairs its
//     custom-size and stamp lists.
// The context is put back after each input, with the sandbox's files.
#include <cstdint>
#include <cstring>
#include <string>

#include "common/context/context_fields.h"
#include "common/derived/lock_helpers.h"
#include "common/install/batch_install.h"
#include "common/install/install_locale.h"
#include "common/install/install_markers.h"
#include "common/install/printer_info.h"
#include "common/lists/list_files.h"
#include "common/lists/list_keys.h"
#include "common/lists/preset_snapshots.h"
#include "common/lists/presets.h"
#include "common/lists/stamps.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/data_folder.h"
#include "common/paths/user_code_ini.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_modes.h"
#include "common/sys/printer_facts.h"
#include "common/tables/option_ids.h"
#include "fuzz/observe.h"
#include "fuzz/sample_context.h"
#include "ui64/exports.h"
#include "ui64/resources/preview.h"
#include "ui64/serversync/server_module.h"
#include "ui64/serversync/server_sync.h"
#include "ui64/serversync/server_sync_files.h"
#include "ui64/usercode/user_code.h"

namespace {

using kelpfuzz::ObserveValue;

constexpr char16_t kImported[] = u"C:\\Users\\fuzz\\import.kst";
constexpr char16_t kStampBitmap[] = u"C:\\Users\\fuzz\\stamp.bmp";
constexpr WCHAR kServer[] = TEXT("SRV");

std::u16string Text(const WCHAR* s) { return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : u""; }
const WCHAR* W(const std::u16string& s) { return reinterpret_cast<const WCHAR*>(s.c_str()); }

std::u16string DataFile(DriverContext* ctx, const char16_t* name) {
  WCHAR folder[MAX_PATH + 1] = {};
  SysGetDataFolder(folder, MAX_PATH + 1, ctx);
  return Text(folder) + u"\\" + name;
}

struct Machine {
  std::u16string presetFile, syncFolder, syncModelIni;
  // The library's attach puts its clients of the outside modules and its
  // message seams in place.
  kelpfuzz::SampleContext sample{"kelp-driver-files-fuzz",
                                 [] { DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr); },
                                 [this](DriverContext* c) { Warm(c); }};
  DriverContext* ctx() const { return sample.ctx(); }

  // The data folder, preset 1 saved into a file of its own, the printer's
  // folder of a server sync.
  void Warm(DriverContext* c) {
    CtxCreateDataFolder(c);
    if (!ListEnsurePresetFileName(c, 1)) kelpfuzz::SetupFailed("preset 1 got no file of its own");
    ListSavePresetSlot(c, 1);
    WCHAR key[kListKeyChars], path[kListPathChars + 1] = {};
    ListMakePresetKey(key, 1, kListKeyPath);
    ListReadPath(c, key, path, kListPathChars + 1);
    if (!path[0]) kelpfuzz::SetupFailed("preset 1 names no file");
    presetFile = Text(path);
    WCHAR folder[MAX_PATH + 1] = {};
    if (!SyncPrinterFolder(c, folder, true)) kelpfuzz::SetupFailed("no printer folder for the server sync");
    syncFolder = Text(folder);
    const std::u16string modelIni = Text(CtxGetModelIniPath(c));
    syncModelIni = syncFolder + modelIni.substr(modelIni.rfind(u'\\'));
    // What a load and a preset's apply make on their first use (the
    // snapshots among them), so that an input finds it and the context can
    // be put back.
    CtxSnapshotPush(c);
    SetFileLoad(W(presetFile), kSfPresetFilterOnWrite | kSfPreset, c);
    CtxSnapshotPop(c, TRUE);
    ListLoadPresetSlot(c, 1);
    ListFreePresetSnapshots(c);
  }
};

void SyncOf(SyncModule* m) {
  std::memset(m, 0, sizeof *m);
  std::memcpy(m->serverName, kServer, sizeof kServer);
  std::memcpy(m->serverNameAnsi, "SRV", 4);
}

void StampImage(const uint8_t* data, size_t size) {
  if (size < 3) return;
  const LONG scale = 1 + data[0] * 2;
  const LONG resolution = 100 * (1 + (data[1] & 7));
  const LONG shorter = 1 + (data[1] >> 3) * 200;
  const bool tile = data[2] & 1;
  const LONG position = data[2] >> 1;
  kelpfuzz::PutFile(kStampBitmap, data + 3, size - 3);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  const SIZE overlay{48, 36};
  HBITMAP bitmap = CreateCompatibleBitmap(screen, overlay.cx, overlay.cy);
  ReleaseDC(nullptr, screen);
  HGDIOBJ before = SelectObject(dc, bitmap);
  UiResDrawStampImage(dc, overlay, W(kStampBitmap), scale, resolution, shorter, tile, position);
  for (int y = 0; y < overlay.cy; y += 7)
    for (int x = 0; x < overlay.cx; x += 7) ObserveValue(GetPixel(dc, x, y));
  SelectObject(dc, before);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine m;
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  ++data, --size;
  DriverContext* ctx = m.ctx();
  switch (choice % 9) {
    case 0: {
      // The locks of the import's check: tray, media, n-up, duplex.
      OptSetRaw(ctx, opt::kdmLock000InfoBitTray, (choice >> 4) & 1);
      OptSetRaw(ctx, opt::kdmLock000InfoBitMedia, (choice >> 5) & 1);
      OptSetRaw(ctx, opt::kdmLock000InfoBitNupKind, (choice >> 6) & 1);
      OptSetRaw(ctx, opt::kdmLock000InfoBitDuplex, (choice >> 7) & 1);
      kelpfuzz::PutFile(kImported, data, size);
      // As the import dialog tries it, then as the settings-file manager
      // loads it (the plain load, which checks the locks).
      for (DWORD mode : {DWORD{kSfPresetFilterOnWrite | kSfPreset}, DWORD{0}}) {
        CtxSnapshotPush(ctx);
        CtxSetLastError(ctx, kSfOk);
        ObserveValue(SetFileLoad(W(kImported), mode, ctx));
        ObserveValue(CtxGetLastError(ctx));
        CtxSnapshotPop(ctx, TRUE);
      }
      break;
    }
    case 1: {
      kelpfuzz::PutFile(Text(CtxGetModelIniPath(ctx)), data, size);
      for (int n = 0; n < kListPresetSlots; ++n) ListReadPresetNameAndComment(ctx, n);
      ListLoadPresetSlot(ctx, choice % kListPresetSlots);
      OptSetRaw(ctx, opt::kdmFuncSelectWaterMark, 1);
      OptSetRaw(ctx, opt::kdmWmID, choice >> 4);
      ListCheckSelectedStamp(ctx);
      ObserveValue(OptGetRaw(ctx, opt::kdmWmID));
      break;
    }
    case 2:
      kelpfuzz::PutFile(m.presetFile, data, size);
      ListLoadPresetSlot(ctx, 1);
      ObserveValue(CtxGetLastError(ctx));
      break;
    case 3: {
      kelpfuzz::PutFile(DataFile(ctx, reinterpret_cast<const char16_t*>(kPathUserIni)), data, size);
      ObserveValue(UcodeLoadFromIni(ctx));
      ObserveValue(UcodeLoadServerPushed(ctx));
      ObserveValue(InstReadPendingUserIni(CtxGetPrinterName(ctx), ctx));
      ObserveValue(InstGetLocaleCode(ctx));
      break;
    }
    case 4: {
      kelpfuzz::PutFile(m.syncModelIni, data, size);
      SyncModule sync;
      SyncOf(&sync);
      ObserveValue(SyncApplyFetched(ctx, sync));
      break;
    }
    case 5: {
      kelpfuzz::PutFile(m.syncFolder + u"\\KC10T731.ini", data, size);
      SyncModule sync;
      SyncOf(&sync);
      ObserveValue(SyncHandleClientState(ctx, sync, W(m.syncFolder)));
      break;
    }
    case 6:
      StampImage(data, size);
      break;
    case 7: {
      const std::u16string family = Text(InstGetSysIniPath(ctx));
      kelpfuzz::PutFile(family, data, size);
      const WCHAR* printer = CtxGetPrinterName(ctx);
      ObserveValue(InstHasBatchSettings(printer));
      ObserveValue(InstHasBatchSettingsAlt(printer, m.sample.printer()));
      ObserveValue(InstHasBatchSection(m.sample.printer()));
      ObserveValue(InstReadDrvInstSet(W(family), printer));
      break;
    }
    default: {
      kelpfuzz::PutFile(Text(CtxGetModelIniPath(ctx)), data, size);
      int noVersion = 0;
      ObserveValue(
          InstIsListVersionOutdated(CtxGetModelIniPath(ctx), CtxGetDriverIniPath(ctx), &noVersion, ctx));
      ObserveValue(noVersion);
      ObserveValue(InstRepairLists(ctx));
      ObserveValue(ListGetStampCount(ctx));
      break;
    }
  }
  // The snapshots a preset's apply keeps go with the input.
  ListFreePresetSnapshots(ctx);
  m.sample.Reset();
  return 0;
}

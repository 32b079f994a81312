// The INI files a printer's install reads, on a printer of the sample model,
// each taken by the install step that reads it. Byte 0 of the input says
// which file the rest is (its value modulo 6) and how the step runs (the
// value divided by 6):
//   0 the family INI an administrator prepares for a batch install (the
//     printer's section: the settings file it names, the user code,
//     identity, authentication, folder and spool keys), applied as the
//     install applies it (odd: quietly, as the per-user upgrade step);
//   1 the batch settings file such a family INI names (its settings, custom
//     sizes and stamps), loaded as the batch install loads it;
//   2 the driver INI: the programs of its expand list (the machine starts
//     none: every process start fails), the model registry entries, the
//     install keys' defaults, its folder and spool keys;
//   3 the installer INI the model registry takes its values from;
//   4 the model INI as the one-time refresh after a package install reads
//     it (modulo 3: which caller; the rest: whether the person confirms);
//   5 the driver INI as a whole install reads it, with a context of its own
//     (modulo 8: the install mode).
// The sample printer's context is made once and put back after each input,
// with the sandbox's files.
#include <cstdint>
#include <string>

#include "common/context/driver_context.h"
#include "common/install/batch_install.h"
#include "common/install/default_lists.h"
#include "common/install/expand_files.h"
#include "common/install/install_keys.h"
#include "common/install/install_modes.h"
#include "common/install/install_seams.h"
#include "common/install/model_registry.h"
#include "common/lists/list_keys.h"
#include "common/lists/stamps.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "fuzz/observe.h"
#include "fuzz/sample_context.h"
#include "platform/sandbox.h"
#include "platform/win32.h"

namespace {

using kelpfuzz::ObserveValue;

std::u16string Text(const WCHAR* s) { return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : u""; }
const WCHAR* W(const std::u16string& s) { return reinterpret_cast<const WCHAR*>(s.c_str()); }

// The answer the person gives the install's sub-dialog in this input.
int g_confirm = 0;

struct Machine {
  std::u16string family, batchFile, driverIni, installIni, modelIni, section;
  kelpfuzz::SampleContext sample{"kelp-install-files-fuzz", [] { Prepare(); },
                                 [this](DriverContext* c) { Warm(c); }};
  DriverContext* ctx() const { return sample.ctx(); }

  // The family's files beside the driver; no install program ever starts;
  // the install's message boxes are answered with OK and its sub-dialog as
  // the input says.
  static void Prepare() {
    kelpfuzz::CopyFamilyFiles();
    kelp::sandbox::FailCall("CreateProcessW", ERROR_ACCESS_DENIED);
    InstSeams& seams = InstSeamsInUse();
    seams.messageBox = [](DriverContext*, UINT, UINT) { return IDOK; };
    seams.subDialog = [](DriverContext*, UINT, int) { return g_confirm; };
  }
  // The paths of the files, and the family INI of a batch install naming
  // the family's batch settings file, as input 1 finds them.
  void Warm(DriverContext* c) {
    family = Text(InstGetSysIniPath(c));
    driverIni = Text(CtxGetDriverIniPath(c));
    installIni = Text(CtxGetInstallIniPath(c));
    modelIni = Text(CtxGetModelIniPath(c));
    section = Text(CtxGetPrinterSection(c));
    batchFile = kelp::sandbox::DriverDirectory() + u"\\KC52BAT.kst";
    if (family.empty() || section.empty() ||
        !WritePrivateProfileStringW(W(section), u"DefaultKst", W(batchFile), W(family)))
      kelpfuzz::SetupFailed("no family INI of a batch install");
  }
};

// The batch install's steps as the install runs them.
void BatchInstall(Machine& m, DriverContext* ctx, BOOL quiet) {
  ObserveValue(InstHasBatchSettings(W(m.section)));
  ObserveValue(InstApplyFolderKeysFamilyIni(m.sample.printer(), W(m.section)));
  ObserveValue(InstApplyBatchKeys(ctx));
  ObserveValue(InstApplyBatchSettingsFile(0, ctx, quiet));
  ObserveValue(OptGetRaw(ctx, opt::kdmWmID));
  ObserveValue(ListGetStampCount(ctx));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine m;
  if (size < 1) return 0;
  const uint8_t choice = data[0] % 6, how = data[0] / 6;
  ++data, --size;
  DriverContext* ctx = m.ctx();
  switch (choice) {
    case 0:
      kelpfuzz::PutFile(m.family, data, size);
      BatchInstall(m, ctx, how & 1);
      break;
    case 1:
      kelpfuzz::PutFile(m.batchFile, data, size);
      BatchInstall(m, ctx, FALSE);
      break;
    case 2:
      kelpfuzz::PutFile(m.driverIni, data, size);
      ObserveValue(InstRunExpandFiles(ctx));
      ObserveValue(InstGetModelsEntry(ctx) != nullptr);
      ObserveValue(InstUpdateModelRegistry(ctx));
      ObserveValue(InstWriteInstallKeys(ctx, how & 1 ? kInstKeysFillDefaults : kInstKeysDefaults, nullptr));
      ObserveValue(InstApplyFolderKeysDriverIni(m.sample.printer(), W(m.section)));
      ObserveValue(InstApplySpoolKeys(W(m.driverIni), W(m.section), ctx));
      break;
    case 3:
      kelpfuzz::PutFile(m.installIni, data, size);
      ObserveValue(InstUpdateModelRegistry(ctx));
      ObserveValue(InstWriteModelRegistry(ctx));
      break;
    case 4:
      kelpfuzz::PutFile(m.modelIni, data, size);
      g_confirm = (how / 3) & 1;
      ObserveValue(InstApplyPackInstall(ctx, how % 3));
      ObserveValue(ListGetPresetCount(ctx));
      break;
    default: {
      kelpfuzz::PutFile(m.driverIni, data, size);
      BYTE devmode[kInstDevmodeBytes] = {};
      ObserveValue(InstApplyInstallData(m.sample.printer(), devmode, sizeof devmode, how % 8));
      kelpfuzz::Observe(devmode, sizeof devmode);
      break;
    }
  }
  m.sample.Reset();
  return 0;
}

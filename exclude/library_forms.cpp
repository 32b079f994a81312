#include "exclude/library_forms.h"

#include <cstring>

#include "common/context/context_seams.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_seams.h"
#include "common/modules/module_handlers.h"

void ExcWriteNoCommonMark(BYTE* devmode) {
  std::memset(devmode + dm::kOffKcomMark, 0, dm::kKcomMarkSize);
  devmode[dm::kOffKcomVersion] = 0;
}

void ExcInstallLibraryForms() {
  CtxSeams().modules.table = UcfModuleTable;
  DmSeams().writeCommonMark = ExcWriteNoCommonMark;
}

#include "common/settingsfiles/settings_file_seams.h"

#include "common/lists/quality_list.h"
#include "common/settingsfiles/default_file_conversion.h"

namespace {
SetFileSeams g_seams = SetFileDefaultSeams();
}  // namespace

SetFileSeams& SetFileSeamsInUse() { return g_seams; }

SetFileSeams SetFileDefaultSeams() {
  SetFileSeams s{};
  s.copySections = SetFileCopySections;
  s.storeLoadedQuality = ListStoreLoadedQuality;
  // The stored custom sizes and stamps join later; until then only the
  // selected quality entry is filled in.
  s.fillListItems = ListFillQualityItems;
  return s;
}

#include "common/settingsfiles/settings_file_seams.h"

#include "common/settingsfiles/default_file_conversion.h"

namespace {
SetFileSeams g_seams = SetFileDefaultSeams();
}  // namespace

SetFileSeams& SetFileSeamsInUse() { return g_seams; }

SetFileSeams SetFileDefaultSeams() {
  SetFileSeams s{};
  s.copySections = SetFileCopySections;
  return s;
}

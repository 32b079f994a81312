#include "common/settingsfiles/settings_file_seams.h"

namespace {
SetFileSeams g_seams = SetFileDefaultSeams();
}  // namespace

SetFileSeams& SetFileSeamsInUse() { return g_seams; }

SetFileSeams SetFileDefaultSeams() {
  SetFileSeams s{};
  return s;
}

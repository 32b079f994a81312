#include "common/settingsfiles/settings_file_seams.h"

SetFileSeams& SetFileSeamsInUse() {
  static SetFileSeams seams = SetFileDefaultSeams();
  return seams;
}

#include "common/devmode/devmode_seams.h"

namespace {

// Every feature switch in use (0 to 5) is on.
BOOL SwitchesInUseOn(const DriverContext*, WORD number) { return number <= 5 ? TRUE : FALSE; }

DevmodeSeams g_seams = DmDefaultSeams();

}  // namespace

DevmodeSeams DmDefaultSeams() {
  DevmodeSeams s{};
  s.featureEnabled = SwitchesInUseOn;
  return s;
}

DevmodeSeams& DmSeams() { return g_seams; }

/*
 * Runs the helper programs that the driver INI lists and reports how many ended by themselves.
 * InstRunExpandFiles reads the two counts, then hands each listed name to InstRunInstallProgram,
 * which checks it, starts it and waits for it. The programs therefore run strictly one after
 * another, and one that is refused, fails to start or is ended does not stop those after it.
 */
#include "common/install/expand_files.h"

#include "common/context/driver_context.h"
#include "common/install/install_markers.h"
#include "common/install/install_seams.h"
#include "common/names/driver_files.h"
#include "common/paths/confined_files.h"
#include "common/paths/file_names.h"
#include "common/paths/ini_profile.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"

namespace {

constexpr WCHAR kSection[] = TEXT("Expand File");
constexpr DWORD kMaxPrograms = 64;

}  // namespace

int InstRunInstallProgram(DriverContext* ctx, const WCHAR* name, const WCHAR* folder) {
  if (!ctx || !name || !folder || !PathIsBareFileName(name)) return kInstProgramRefused;
  WCHAR program[kPathBuffer];
  // An empty driver directory is refused, since the bare name alone would be looked up in the
  // current directory.
  if (!SysCopyWhole(program, kPathBuffer, CtxGetDriverDir(ctx)) || !program[0]) return kInstProgramRefused;
  if (!SysAppendWhole(program, kPathBuffer, name)) return kInstProgramRefused;
  {
    PathEntry file;
    if (!file.Open(program, FILE_READ_ATTRIBUTES) || file.IsLink() || file.IsFolder())
      return kInstProgramRefused;
  }
  // The command line holds the program's own quoted path (its argument 0).
  WCHAR line[kPathBuffer + 3];
  // CreateProcessW may write to its command line, so it gets this local buffer; the quotes keep a
  // path with spaces together as one argument.
  line[0] = TEXT('"');
  SysCopyWhole(line + 1, kPathBuffer, program);
  SysAppendWhole(line, kPathBuffer + 3, TEXT("\""));
  STARTUPINFOW start{};
  start.cb = sizeof(start);
  start.dwFlags = STARTF_USESHOWWINDOW;
  start.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program, line, nullptr, nullptr, FALSE, 0, nullptr, folder, &start, &process))
    return kInstProgramNotStarted;
  // The exit code is not read: this result says only that the process ended within the limit.
  int result = kInstProgramRan;
  if (WaitForSingleObject(process.hProcess, InstSeamsInUse().programWaitMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, ERROR_TIMEOUT);
    // TerminateProcess only starts the ending, so this second wait makes sure the process is gone
    // before the next one starts.
    WaitForSingleObject(process.hProcess, INFINITE);
    result = kInstProgramEnded;
  }
  if (process.hThread && process.hThread != process.hProcess) CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

int InstRunExpandFiles(DriverContext* ctx) {
  if (!ctx || !ctx->work) return 0;
  // A connection's driver INI is the server's: its programs do not run here.
  if (CtxIsRemotePrinter(ctx) == 1) return 0;
  WCHAR ini[kPathBuffer];
  if (!SysCopyWhole(ini, kPathBuffer, CtxGetDriverIniPath(ctx)) || !ini[0]) return 0;
  UINT systemCount = SysIniReadInt(kSection, TEXT("SystemDirfiles"), 0, ini);
  UINT driverCount = SysIniReadInt(kSection, TEXT("DriverDirfiles"), 0, ini);
  if (systemCount == 0 && driverCount == 0) return 0;
  // Bounds the loop below: a count of 500 in the INI tries entries 1 to 64.
  if (systemCount > kMaxPrograms) systemCount = kMaxPrograms;
  if (driverCount > kMaxPrograms) driverCount = kMaxPrograms;
  WCHAR systemDir[kPathBuffer] = {};
  GetSystemDirectoryW(systemDir, kPathBuffer);
  WCHAR driverDir[kPathBuffer];
  SysCopyWhole(driverDir, kPathBuffer, CtxGetDriverDir(ctx));
  int ran = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const UINT count = pass == 0 ? systemCount : driverCount;
    for (UINT k = 1; k <= count; ++k) {
      WCHAR key[32];
      wsprintfW(key, pass == 0 ? TEXT("SystemDir%u") : TEXT("DriverDir%u"), k);
      WCHAR name[kPathBuffer] = {};
      InstIniReadText(kSection, key, name, kPathBuffer, ini);
      // A gap in the numbering is skipped, so with a count of 3 and no second entry, the third
      // still runs.
      if (!name[0]) continue;
      if (InstRunInstallProgram(ctx, name, pass == 0 ? systemDir : driverDir) == kInstProgramRan) ++ran;
    }
  }
  return ran;
}

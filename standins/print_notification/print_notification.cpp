// Stand-in of the maker's print-notification module. What it answers is set
// in the INI file "QMPNInf.ini" in the system folder, section "Answer":
//   CapabilityResult, Capability   result and out word of the capability query
//   ValueResult, Value             result and out word of the value query
// (results default to 0, success; words to 0). Each query is recorded in the
// section "Asked" of the same file: the printer name and the number of calls.
#include "platform/win32.h"
#include "standins/script_ini.h"

namespace {

void IniPath(WCHAR (&path)[MAX_PATH + 1]) { StandinScriptPath(path, TEXT("\\QMPNInf.ini")); }

UINT Answer(const WCHAR* key) {
  WCHAR path[MAX_PATH + 1];
  IniPath(path);
  return path[0] ? GetPrivateProfileIntW(TEXT("Answer"), key, 0, path) : 0;
}

void Count(const WCHAR* key) {
  WCHAR path[MAX_PATH + 1];
  IniPath(path);
  if (!path[0]) return;
  UINT n = GetPrivateProfileIntW(TEXT("Asked"), key, 0, path);
  WCHAR text[16];
  wsprintfW(text, TEXT("%u"), n + 1);
  WritePrivateProfileStringW(TEXT("Asked"), key, text, path);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) DWORD WINAPI
QMGetPrintNotificationCapability(const char* printerName, DWORD* word) {
  WCHAR path[MAX_PATH + 1];
  IniPath(path);
  if (path[0] && printerName) {
    WCHAR name[MAX_PATH + 1] = {};
    MultiByteToWideChar(CP_ACP, 0, printerName, -1, name, MAX_PATH);
    WritePrivateProfileStringW(TEXT("Asked"), TEXT("Printer"), name, path);
  }
  Count(TEXT("CapabilityCalls"));
  if (word) *word = Answer(TEXT("Capability"));
  return Answer(TEXT("CapabilityResult"));
}

extern "C" __attribute__((visibility("default"))) DWORD WINAPI QMGetPrintNotificationValue(DWORD* word) {
  Count(TEXT("ValueCalls"));
  if (word) *word = Answer(TEXT("Value"));
  return Answer(TEXT("ValueResult"));
}

// "kelphost companion TOOL on|off": the maker's companion tools as their
// installers register them on the machine: the preview tool ("preview",
// VERSION under Software\ORLIX\ToolBlend\Preview) and the job-binding tool
// ("jobweaver", INSTALL_COUNT under Software\ORLIX\ToolBlend\JobWeaver). The
// driver reads them when it builds a device mode (the environment bytes
// kdmVNInstalled and kdmJWInstalled): the hidden-functions dialog opens only
// while the preview tool is registered.
#include <cstdio>
#include <string>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tools/kelphost/arguments.h"
#include "tools/kelphost/commands.h"

namespace kelphost {
namespace {

struct Tool {
  const char* name;
  const WCHAR* key;
  const WCHAR* value;
};
constexpr Tool kTools[] = {
    {"preview", TEXT("Software\\ORLIX\\ToolBlend\\Preview"), TEXT("VERSION")},
    {"jobweaver", TEXT("Software\\ORLIX\\ToolBlend\\JobWeaver"), TEXT("INSTALL_COUNT")},
};

}  // namespace

int RunCompanion(const Options& opt) {
  Arguments a;
  if (!ParseArguments("companion", opt.args, {{}, {}, 2, 2, "preview|jobweaver on|off"}, &a))
    return kBadArguments;
  const Tool* tool = nullptr;
  for (const Tool& t : kTools)
    if (a.words[0] == t.name) tool = &t;
  if (!tool) return BadArgument("companion: the tool is preview or jobweaver, not " + a.words[0]);
  if (a.words[1] != "on" && a.words[1] != "off")
    return BadArgument("companion: say on or off, not " + a.words[1]);
  if (!kelp::sandbox::SetRoot(opt.sandbox))
    return Failure("companion: cannot use " + opt.sandbox + " as the sandbox");
  HKEY key = nullptr;
  LONG rc =
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, tool->key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (rc == ERROR_SUCCESS) {
    if (a.words[1] == "on") {
      const DWORD one = 1;
      rc = RegSetValueExW(key, tool->value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    } else {
      rc = RegDeleteValueW(key, tool->value);
      if (rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;
    }
    RegCloseKey(key);
  }
  if (rc != ERROR_SUCCESS)
    return Failure("companion: cannot register the " + a.words[0] + " tool (" +
                   ErrorText(static_cast<DWORD>(rc)) + ")");
  std::printf("the %s tool is %s\n", tool->name, a.words[1] == "on" ? "registered" : "not registered");
  return 0;
}

}  // namespace kelphost

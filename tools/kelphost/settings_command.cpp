// "kelphost settings NAME": builds a driver context for an installed printer
// as a driver library does when the printing system calls it, and prints what
// the context starts from: the compiled description it shares, the identity of
// its device mode and the environment bytes; then the settings after one pass
// of the constraint resolver (every described option, with what the pass
// changed) and which values of each option are selectable: the description's
// values under its rules, and the values of the PJL vocabulary's options under
// the printer's configuration.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_parse.h"
#include "common/description/desc_records.h"
#include "common/description/description_cache.h"
#include "common/devmode/constraint_resolver.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/environment_bytes.h"
#include "common/devmode/selectable_values.h"
#include "common/modules/noninterface_table.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/sys/locks.h"
#include "common/tables/pjl_variables.h"
#include "common/tables/settings_layout.h"
#include "common/tables/symbol_tables.h"
#include "common/valuemap/option_choices.h"
#include "platform/sandbox.h"
#include "tools/kelphost/arguments.h"
#include "tools/kelphost/commands.h"

namespace kelphost {
namespace {

// Indexed by DmEnv: PrintEnvironment prints name i beside the value DmGetEnvOf returns for i, so
// the order here has to follow that enumeration. A name left out at the end still compiles but
// leaves a null pointer, which std::string::append cannot take.
const char* const kEnvNames[kEnvCount] = {"VNInstalled", "CallSrc",          "OSKind",       "BatchInst",
                                          "PrintLog",    "BiDirect",         "NoPermission", "PresentUIMode",
                                          "BidiSupport", "ServerClientMode", "UserCodeFIX",  "UserCodeGet",
                                          "JWInstalled", "PropertyType",     "UserCodeDLL",  "TSE",
                                          "Admin",       "BidiFunc"};

void PrintDescription(const DriverContext* ctx, HANDLE printer) {
  WCHAR* dataFile = DescGetDataFileName(printer);
  WCHAR cachePath[kDescCachePathChars] = {};
  // The null test comes first, so DescCachePath is not called without a data file name.
  const bool hasCache = dataFile && DescCachePath(dataFile, cachePath);
  DWORD cacheSize = 0;
  bool cached = false;
  if (hasCache) {
    // The cache file is only probed: OPEN_EXISTING creates nothing, and a file that is absent or
    // cannot be opened for reading just leaves its line out of the report.
    HANDLE f = CreateFileW(cachePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
      cached = true;
      cacheSize = GetFileSize(f, nullptr);
      CloseHandle(f);
    }
  }
  std::printf("description  %s\n", Narrow(dataFile).c_str());
  std::printf("  FileVersion %s, %u bytes compiled, shared by every context of this process\n",
              Narrow(ctx->description->header.version).c_str(), ctx->description->header.size);
  if (cached) std::printf("  cache file %s (%u bytes)\n", Narrow(cachePath).c_str(), cacheSize);
  // The name is a global memory block this function has to free, here after its last use.
  GlobalFree(dataFile);
}

// Sizes and machine id are read straight from the settings bytes, the driver type through its
// option key. The cast is there because OptGetRaw takes a context that is not const; nothing is
// changed through it here.
void PrintDevmode(const DriverContext* ctx) {
  const BYTE* d = ctx->settings;
  std::printf(
      "device mode  dmSize %u, dmDriverExtra %u, machine id %u, driver type %u: %s\n",
      dm::Get16(d, dm::kOffSize), dm::Get16(d, dm::kOffDriverExtra), d[dm::kOffMachineId],
      static_cast<unsigned>(OptGetRaw(const_cast<DriverContext*>(ctx), opt::kdmDriverType)),
      DmIsPrivateValidIn(d, dm::kDevmodeSize) ? "this driver's own" : "not identified as this driver's");
}

// `raw` is passed in rather than read here, so that PrintOptions can also format a number from
// before the resolver pass. Text options ignore it and show the string the context holds now.
std::string ValueText(DriverContext* ctx, WORD id, UINT64 raw) {
  const OptionKey* option = OptFindKey(ctx, id);
  const UINT type = TblValueType(option->typeCode);
  if (TblIsAnsiType(type) || TblIsWideType(type)) {
    WCHAR text[64] = {};
    OptGetString(ctx, option, text, 64);
    return std::string("\"").append(Narrow(text)).append("\"");
  }
  std::string out = std::to_string(raw);
  const OptionKey* key = OptFindKey(ctx, id);
  // Symbols are found by choice, not by stored value, so the number is first mapped to its choice.
  // A number with no named symbol is printed alone.
  const SymbolRecord* symbol =
      key ? TblFindSymbolByChoice(ctx, id,
                                  static_cast<WORD>(OptMapValueToChoice(ctx, key, static_cast<DWORD>(raw))))
          : nullptr;
  if (symbol && symbol->name) out += std::string(" ") + symbol->name;
  return out;
}

// The description's values of a Pick option: the current one marked "*",
// those the rules disable now marked "-".
std::string DescribedValues(DriverContext* ctx, WORD id) {
  const DescOptionNode* node = DescFindOptionNode(id, ctx);
  // An empty result tells PrintOptions to leave the bracketed list out.
  if (!node || !DescIsPickKind(DescNodeFlags(node))) return "";
  // The current value is taken as a choice, cut to 16 bits like the entries' ids, so that the
  // comparison below is between like and like.
  const WORD current = static_cast<WORD>(OptGet(ctx, id));
  std::string out;
  for (auto* e = static_cast<const DescValueEntry*>(DescGetValueList(id, ctx, nullptr)); e;
       e = OptNextValueEntry(node, e)) {
    const WORD choice = OptGetEntryValueId(node, e, nullptr);
    const SymbolRecord* symbol = TblFindSymbolByChoice(ctx, id, choice);
    std::string name =
        symbol && symbol->name ? symbol->name : std::string("#").append(std::to_string(choice));
    // Names longer than four characters keep only what follows the last underscore: "AB_CD_EF"
    // becomes "EF", while "A_B" stays whole.
    if (name.size() > 4 && name.rfind('_') != std::string::npos) name = name.substr(name.rfind('_') + 1);
    out += " ";
    // The two marks are independent: a current value that the rules disable shows as "*-" before
    // its name.
    if (choice == current) out += "*";
    if (RuleIsValueDisabled(node, choice, ctx)) out += "-";
    out += name;
  }
  return out;
}

// `before` is the settings block copied ahead of the resolver pass, while `ctx` holds the result.
// Each option is read from both at the same place, and a difference in the raw numbers adds the
// "was" note.
void PrintOptions(DriverContext* ctx, const std::vector<BYTE>& before) {
  std::puts("settings after one pass of the constraint resolver (was: the default before the pass;");
  std::puts("values: * current, - not selectable under the rules)");
  for (UINT i = 0; i < ctx->keys->count; ++i) {
    const WORD id = static_cast<WORD>(ctx->keys->keys[i].id);
    if (!DescFindOptionNode(id, ctx)) continue;
    std::string key = Narrow(OptGetKeyName(ctx, id));
    if (key.empty()) key = std::string("#").append(std::to_string(id));
    const OptionKey* option = OptFindKey(ctx, id);
    const UINT64 raw = OptGetRaw(ctx, id);
    std::string line = "  " + key;
    // Pads to column 38 but leaves at least one blank: a line of 12 characters grows to 38, one of
    // 40 to 41.
    line.resize(std::max<size_t>(line.size() + 1, 38), ' ');
    line += ValueText(ctx, id, raw);
    const UINT type = TblValueType(option->typeCode);
    // Text options get no "was" note, because ValueText would show the current string for the old
    // value too.
    if (!TblIsAnsiType(type) && !TblIsWideType(type)) {
      const UINT64 was = OptLoadBlockRaw(before.data(), option);
      if (was != raw) line += "  (was " + ValueText(ctx, id, was) + ")";
    }
    const std::string values = DescribedValues(ctx, id);
    // Each value was added with a blank before it, so the first character is dropped.
    if (!values.empty()) line += "  [" + values.substr(1) + "]";
    std::puts(line.c_str());
  }
}

// The options of the PJL vocabulary that take part in the selectable-value
// engine, with the values selectable under the printer's configuration.
void PrintSelectable(DriverContext* ctx) {
  std::puts("selectable values of the PJL vocabulary's options (driver values in list order)");
  const TableDescriptor* table = TblGetPjlVarTable();
  const auto* vars = TblRecords<PjlVariable>(table);
  for (UINT64 i = 0; i < table->count; ++i) {
    const PjlVariable& v = vars[i];
    // An entry needs both the job command bit and a value list; the list's count sizes the buffer
    // below.
    if (!(v.access & kPjlJobCommand) || !TblPjlValuesOf(v)) continue;
    const WORD id = static_cast<WORD>(v.optionId);
    UINT n = 0;
    std::vector<DWORD> values(TblPjlValuesOf(v)->count);
    // The buffer's size goes in as the capacity and `n` comes back as the number of values filled
    // in. A negative result is tested before `n` is used.
    const int r = ValGetSelectableValues(ctx, id, static_cast<UINT>(values.size()), values.data(), &n);
    std::string key =
        id == kPjlSessionPunchHole || id == kPjlSessionBooklet ? "(session)" : Narrow(OptGetKeyName(ctx, id));
    std::string line = std::string("  ") + v.name;
    // This resize cuts as well as pads: after the two leading blanks, a variable name keeps at
    // most 18 characters. The key's resize below only pads.
    line.resize(20, ' ');
    line += key;
    line.resize(std::max<size_t>(line.size() + 1, 44), ' ');
    if (r < 0) {
      line += "(no memory)";
    } else if (n == 0) {
      line += "none";
    } else {
      for (UINT k = 0; k < n; ++k) line.append(k ? " " : "").append(std::to_string(values[k]));
    }
    std::puts(line.c_str());
  }
}

void PrintEnvironment(const DriverContext* ctx) {
  std::string line = "environment ";
  for (DWORD i = 0; i < kEnvCount; ++i)
    line.append(" ")
        .append(kEnvNames[i])
        .append("=")
        .append(std::to_string(DmGetEnvOf(ctx, static_cast<DmEnv>(i))));
  std::puts(line.c_str());
}

}  // namespace

// Returns kBadArguments for a wrong command line, 1 when the sandbox, printer or context cannot be
// had, and 0 otherwise. Once the caches and locks are set up there is no early return, so a failed
// build still reaches the teardown.
int RunSettings(const Options& opt) {
  Arguments a;
  if (!ParseArguments("settings", opt.args, {{}, {}, 1, 1, "NAME"}, &a)) return kBadArguments;
  if (!kelp::sandbox::SetRoot(opt.sandbox)) {
    std::fprintf(stderr, "kelphost: cannot use %s as the sandbox\n", opt.sandbox.c_str());
    return 1;
  }
  // Kept in a local string because OpenPrinterW takes a pointer to writable characters.
  std::u16string name = Wide(opt.args[0]);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(reinterpret_cast<LPWSTR>(name.data()), &printer, nullptr)) {
    std::fprintf(stderr, "kelphost: cannot open printer \"%s\" (%s)\n", opt.args[0].c_str(),
                 ErrorText(GetLastError()).c_str());
    return 1;
  }
  CtxCacheInit();
  SysInitLocks();
  // The host plays a library without a user interface: the non-interface
  // feature modules answer.
  CtxSeams().modules.table = UcfNonInterfaceModules;
  int rc = 0;
  DriverContext* ctx = CtxBuild(printer, printer, 0, kCtxKindUi, 0, nullptr);
  if (!ctx) {
    std::fprintf(stderr,
                 "kelphost: no driver context for \"%s\": its driver has no usable model description\n",
                 opt.args[0].c_str());
    rc = 1;
  } else {
    std::printf("context for \"%s\"\n", opt.args[0].c_str());
    PrintDescription(ctx, printer);
    PrintDevmode(ctx);
    PrintEnvironment(ctx);
    // A copy of the bytes, not a pointer: the resolver works on the context's own block, so the
    // old values would be lost. It must stay ahead of the next call.
    const std::vector<BYTE> before(ctx->settings, ctx->settings + kSettingsBlockSize);
    RuleResolveConstraints(ctx);
    PrintOptions(ctx, before);
    PrintSelectable(ctx);
    CtxReleaseAs(ctx, kCtxReleaseDestroy);
  }
  // Teardown follows the context's release, with the caches emptied before the locks are deleted.
  // The printer handle was given to CtxBuild, so it is closed last.
  CtxCacheExpire(TRUE);
  DescCacheFreeAll();
  SysDeleteLocks();
  ClosePrinter(printer);
  return rc;
}

}  // namespace kelphost

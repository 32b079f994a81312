// The installed-option sets the road tests try the sample printer under,
// each by its name, and the function that installs one: the lines of the
// printer sheet's options list are set as a user leaves them (the line's own
// options and what turning it on or off also sets, from the driver's own
// installable-options table), starting from the equipment the install gave
// the printer, and the printer-wide settings are stored as the printer
// sheet stores them. Every set is a whole state: installing one undoes the
// one before. The paper feed unit and the large capacity tray take the same
// place under the printer (the list turns the other off), so they are two
// sets.
#pragma once

#include <string>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/lookup/installable_options.h"
#include "common/storage/stored_options.h"
#include "common/valuemap/option_choices.h"
#include "platform/sandbox.h"
#include "platform/win32.h"

namespace kelptest {

struct OptionSet {
  const char* name;
  std::vector<WORD> on;   // lines of the options list turned on (their caption string ids)
  std::vector<WORD> off;  // lines turned off
};

// The sets, "none" first: the printer as installed.
inline const std::vector<OptionSet>& SampleOptionSets() {
  static const std::vector<OptionSet> sets = {
      {"none", {}, {}},
      {"finisher", {364}, {}},             // the plain finisher: staples, no punch unit
      {"finisher with punch", {389}, {}},  // the finisher with the 2/3-hole punch unit
      {"paper feed unit", {365}, {}},      // tray 3
      {"large capacity tray", {274}, {}},
      {"duplex unit removed", {}, {146}},
  };
  return sets;
}

// Installs `set` on `printer`; false when the printer's settings could not
// be built or stored.
inline bool InstallOptionSet(const std::u16string& printer, const OptionSet& set) {
  std::u16string n = printer;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(n.data(), &h, &all)) return false;
  DriverContext* ctx = CtxBuild(h, h, 0, kCtxKindUi, 0, nullptr);
  bool ok = ctx != nullptr;
  if (ok) {
    const InstallableOptionRow* rows = TblGetInstallableOptionTable(0);
    // The equipment as installed: every option of a line at its described
    // default (off where the description does not name it).
    for (const InstallableOptionRow* r = rows; r->stringId; ++r)
      for (WORD id : {r->optionId, r->secondOptionId})
        if (id)
          OptSet(ctx, id,
                 DescFindOptionNode(id, ctx) ? static_cast<UINT64>(DescGetDefaultValue(id, ctx)) : 0);
    auto apply = [&](const OptionValue* list) {
      for (const OptionValue* p = list; p && p->optionId; ++p)
        OptSet(ctx, p->optionId, static_cast<UINT64>(p->value));
    };
    for (const InstallableOptionRow* r = rows; r->stringId; ++r) {
      for (WORD on : set.on)
        if (on == r->stringId) {
          OptSet(ctx, r->optionId, static_cast<UINT64>(r->value));
          if (r->secondOptionId) OptSet(ctx, r->secondOptionId, static_cast<UINT64>(r->secondValue));
          apply(r->onList);
        }
      for (WORD off : set.off)
        if (off == r->stringId) {
          OptSet(ctx, r->optionId, static_cast<UINT64>(1 - r->value));
          apply(r->offList);
        }
    }
    ok = StoreSavePrinterSection(h, ctx) != 0;
    CtxReleaseAs(ctx, kCtxReleaseDestroy);
  }
  ClosePrinter(h);
  // Contexts the libraries keep for a moment are not taken up again.
  CtxCacheExpire(TRUE);
  kelp::sandbox::SetTickCount(GetTickCount() + 10000);
  return ok;
}

// Installs the set named `name`; false also when there is no such set.
inline bool InstallOptionSet(const std::u16string& printer, const std::string& name) {
  for (const OptionSet& s : SampleOptionSets())
    if (name == s.name) return InstallOptionSet(printer, s);
  return false;
}

}  // namespace kelptest

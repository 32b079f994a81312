/*
 * Lists the device's resolutions from the values of one option, or from the driver's default
 * constant when that option yields nothing. EachKeptValue walks the option's values, a lambda
 * turns each into dpi, and Writer stores or just counts the result. A value that cannot be
 * translated discards the entries found so far, and the default then takes their place, so the
 * answer is at least 1.
 */
#include "common/devmode/device_resolutions.h"

#include "common/context/feature_modules.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/devmode/devmode_constants.h"
#include "common/lookup/sheet_tables.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/tables/driver_constants.h"
#include "common/tables/symbol_tables.h"

namespace {

struct Writer {
  DeviceResolution* out;
  UINT capacity;
  int count = 0;
  void Add(LONG x, LONG y) {
    // Counting continues past the capacity, so a caller learns the full number and can size its
    // buffer from a first call without one.
    if (out && static_cast<UINT>(count) < capacity) out[count] = {x, y};
    ++count;
  }
};

bool Usable(const DescOptionNode* node, WORD kind, LONG values, UINT64 raw) {
  return node && ((kind == kDescPickOne && values > 0) || (kind == kDescNumeric && raw != 0));
}

// The kept values of a PickOne option, in description order.
template <typename Visit>
bool EachKeptValue(DriverContext* ctx, WORD optionId, const DescOptionNode* node, bool keepDisabled,
                   Visit visit) {
  for (auto* e = static_cast<const DescValueEntry*>(DescGetValueList(optionId, ctx, nullptr)); e;
       e = OptNextValueEntry(node, e)) {
    const WORD choice = OptGetEntryValueId(node, e, nullptr);
    if (!keepDisabled && RuleIsValueDisabled(node, choice, ctx)) continue;
    if (!visit(choice)) return false;
  }
  return true;
}

}  // namespace

int CapsResolutions(DriverContext* ctx, DeviceResolution* out, UINT capacity) {
  Writer w{out, capacity};
  // The block holds the list, which the job module clears; its answer keeps
  // the values the rules disable.
  UcfListedEvent listed{out};
  const bool keep = CtxAskModules<kEventKeepDisabledResolutions>(ctx, &listed) != 0;
  WORD id = opt::kdmDstResolutionW;
  const UINT64 raw = OptGetRaw(ctx, opt::kdmDstResolutionW);
  const DescOptionNode* node = DescFindOptionNode(id, ctx);
  WORD kind = DescGetOptionType(id, ctx);
  LONG values = DescCountValues(id, ctx);
  // The second option is tried only when the first is Numeric without listed values; `raw` still
  // holds the first option's value then.
  if (node && kind == kDescNumeric && values <= 0) {
    id = opt::kdmDstResolutionBoth;
    node = DescFindOptionNode(id, ctx);
    kind = DescGetOptionType(id, ctx);
    values = DescCountValues(id, ctx);
  }
  bool ok = Usable(node, kind, values, raw);
  if (ok && kind == kDescNumeric) {
    w.Add(static_cast<LONG>(raw), static_cast<LONG>(raw));
  } else if (ok && id == opt::kdmDstResolutionW) {
    ok = EachKeptValue(ctx, id, node, keep, [&](WORD choice) {
      const SymbolRecord* s = TblFindSymbolByChoice(ctx, id, choice);
      if (!s || !s->name) return false;
      w.Add(static_cast<LONG>(s->value), static_cast<LONG>(s->value));
      return true;
    });
  } else if (ok) {
    // Each square row is compared only with the square row before it: 600, 600, 1200 gives two
    // entries, but 600, 1200, 600 gives three. A non-square row is skipped without ending a run.
    LONG lastX = -1, lastY = -1;
    ok = EachKeptValue(ctx, id, node, keep, [&](WORD choice) {
      const SymbolRecord* s = TblFindSymbolByChoice(ctx, id, choice);
      const ResolutionRow* row = s ? CapsFindResolution(static_cast<uint16_t>(s->value)) : nullptr;
      if (!row) return false;
      if (row->xDpi != row->yDpi) return true;
      if (row->xDpi != lastX && row->yDpi != lastY) w.Add(row->xDpi, row->yDpi);
      lastX = row->xDpi;
      lastY = row->yDpi;
      return true;
    });
  }
  if (!ok || w.count == 0) {
    // Drops the entries of a walk that broke off, so that the default goes into the first slot and
    // is the only one counted.
    w.count = 0;
    const auto dpi = static_cast<LONG>(dm::Constant(ctx, kDcDefaultResolution));
    w.Add(dpi, dpi);
  }
  return w.count;
}

int CapsDuplexUnitInstalled(DriverContext* ctx) {
  return OptGetRaw(ctx, opt::kdmSourceOptionTypeDuplex) != 0 ? 1 : 0;
}

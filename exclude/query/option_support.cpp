// Presence, usability and numeric ranges of options in a session.
#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/lists/stamps.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/rules/rule_nodes.h"
#include "common/tables/option_ids.h"
#include "common/validators/type_check.h"
#include "exclude/query/query_support.h"

int DescIsOptionPresent(WORD optionId, DriverContext* ctx) {
  if (!ctx) return 0;
  const DescOptionNode* node = DescFindOptionNodeVariant(optionId, ctx);
  return node && !(DescNodeFlags(node) & kDescTypeUnknown) ? 1 : 0;
}

int QryWorkingStampPresent(DriverContext* ctx) {
  if (!ctx || !ctx->work) return 0;
  const WCHAR* name = OptGetKeyName(ctx, opt::kdmWmKind);
  if (!name || !name[0]) return 0;
  WCHAR section[kListSectionChars] = {};
  ListMakeStampKey(section, kListScratchStamp, ctx);
  WCHAR value[16] = {};
  SysIniReadString(section, name, TEXT(""), value, 16, CtxGetModelIniPath(ctx));
  return value[0] ? 1 : 0;
}

int QryNumericRange(WORD optionId, LONG* minimum, LONG* maximum, DriverContext* ctx) {
  if (!ctx) return 0;
  const DescOptionNode* node = DescFindOptionNodeVariant(optionId, ctx);
  if (!node || DescLayoutKind(DescNodeFlags(node)) != kDescNumeric || !DescNodeData(node)) return 0;
  LONG lo = 0, hi = 0;
  ValNumericBounds(DescNodeData(node), &lo, &hi);
  if (minimum) *minimum = lo;
  if (maximum) *maximum = hi;
  return 1;
}

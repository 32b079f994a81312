/*
 * Builds text lines for the printer job and answers two questions about a context's options.
 * JobNameLine and NotificationLine work on their arguments alone, while NotificationValue yields a
 * number that fits NotificationLine and JobCmdOptionEnabled asks the description and its rules
 * about one option value.
 */
#include "gr64/doc/job_lines.h"

#include <cstdio>

#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_nodes.h"

namespace {
constexpr char kJobNamePrefix[] = "@PJL SET JOBNAME = \"";
constexpr size_t kJobNameLimit = 252 - (sizeof kJobNamePrefix - 1);  // 232
}  // namespace

std::string JobNameLine(const char* name, int length) {
  std::string line = kJobNamePrefix;
  size_t n = 0;
  while (name && static_cast<int>(n) < length) {
    BYTE c = static_cast<BYTE>(name[n]);
    if (c == 0) break;
    bool lead = IsDBCSLeadByte(c) && static_cast<int>(n) + 1 < length;
    size_t width = lead ? 2 : 1;
    // Counts the bytes written after the prefix. With 231 there, a double-byte character would
    // make 233, so the name ends at 231.
    if (line.size() - (sizeof kJobNamePrefix - 1) + width > kJobNameLimit) break;
    // The pair is copied before the quote and control tests, which therefore see single bytes
    // only.
    if (lead) {
      line.push_back(static_cast<char>(c));
      line.push_back(name[n + 1]);
    } else if (c == '"') {
      line.push_back('\'');
    } else if (c < 0x20 || c == 0x7F) {
      line.push_back(' ');
    } else {
      line.push_back(static_cast<char>(c));
    }
    n += width;
  }
  line += "\"\r\n";
  return line;
}

std::string NotificationLine(DWORD value) {
  char text[64];
  std::snprintf(text, sizeof text, "@PJL COMMENT NOTIFICATION = \"0x%02x\" \r\n",
                static_cast<unsigned>(value & 0xFF));
  return text;
}

DWORD NotificationValue(DriverContext* ctx) {
  // With flags of 0 or 1, complete weighs 1 and error 2: supported 1 and selected 3 give 1.
  DWORD supported = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmSupportFunc2SelectJobComplete) +
                                       2 * OptGetRaw(ctx, opt::kdmSupportFunc2SelectJobErr));
  DWORD selected = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmFunc2SelectJobComplete) +
                                      2 * OptGetRaw(ctx, opt::kdmFunc2SelectJobErr));
  return supported & selected;
}

int JobCmdOptionEnabled(DriverContext* ctx, WORD optionId, WORD value) {
  const DescOptionNode* present = DescFindOptionNode(optionId, ctx);
  if (!present || (DescNodeFlags(present) & kDescTypeUnknown)) return 0;
  const DescOptionNode* node = DescFindOptionNodeVariant(optionId, ctx);
  if (!node) return 0;
  return RuleIsValueDisabled(node, value, ctx) ? 0 : 1;
}

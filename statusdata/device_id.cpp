// IEEE 1284 device IDs: key:value; pairs naming the maker, the model, the
// description, the status codes and the counters.
#include <string>

#include "statusdata/pjl_reply.h"
#include "statusdata/prninfo_convert.h"
#include "statusdata/status_errors.h"

namespace quodat {
namespace {

// Splits a device ID into key:value pairs and stores the known ones in the record.
// ResParseDeviceId walks the string once from the left and hands STS values to Status and KIJ
// values to Counters, which empty their lists before refilling them, so a later pair of the same
// key replaces an earlier one. Numbers that do not parse are skipped without an error; what stops
// the walk early is a failed allocation, and the fields set until then stay.
constexpr size_t kMaxValue = 255;

// Accepts plain decimal digits up to 4294967295, leading zeros included, and leaves `out` alone on
// failure. The range check after each digit keeps v below 2^32, so the next multiplication cannot
// overflow 64 bits.
bool Number(std::string_view s, uint32_t& out) {
  if (s.empty() || s.size() > 29) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > 0xFFFFFFFFull) return false;
  }
  out = static_cast<uint32_t>(v);
  return true;
}

// The value is codes, state and text split at the first two commas, with the codes split at
// slashes: "12/34,1,Ready" gives codes 12 and 34, state 1 and text "Ready". Further commas belong
// to the text, which is stored with each code.
DWORD Status(std::string_view value, PrnInfoEx* info) {
  size_t c1 = value.find(',');
  std::string_view codes = value.substr(0, c1);
  std::string_view state, text;
  if (c1 != std::string_view::npos) {
    std::string_view rest = value.substr(c1 + 1);
    size_t c2 = rest.find(',');
    state = rest.substr(0, c2);
    if (c2 != std::string_view::npos) text = rest.substr(c2 + 1);
  }
  ResInfoClearList(info, InfoList::EngineStatus);
  std::string t(text);
  info->error_present = 0;
  while (!codes.empty()) {
    size_t slash = codes.find('/');
    std::string_view one = codes.substr(0, slash);
    codes = slash == std::string_view::npos ? std::string_view() : codes.substr(slash + 1);
    uint32_t code = 0;
    if (!Number(one, code)) continue;
    // Tested before the check for a full list, so an error code that no longer fits still sets the
    // flag.
    if (IsErrorClassCode(code)) info->error_present = 1;
    if (ResInfoListFull(info, InfoList::EngineStatus)) continue;
    if (!ResInfoAddEngineStatus(info, code, t.c_str())) return kErrMemory;
  }
  uint32_t st = 0;
  // A missing or unreadable state leaves both fields as they were; state 1 clears not_ready,
  // another number sets it.
  if (Number(state, st)) {
    info->ready = static_cast<uint8_t>(st);
    info->not_ready = st != 1;
  }
  return kOk;
}

DWORD Counters(std::string_view value, PrnInfoEx* info) {
  ResInfoClearList(info, InfoList::CounterInfo);
  ResInfoClearList(info, InfoList::SupplyInfo);
  uint32_t counter = 0;
  // Takes what stands before the first slash: "1500/20" gives 1500. An unreadable count is no
  // error but leaves both lists empty.
  if (!Number(value.substr(0, value.find('/')), counter)) return kOk;
  auto* item = static_cast<CounterItem*>(ResInfoAppendItem(info, InfoList::CounterInfo, sizeof(CounterItem)));
  if (!item) return kErrMemory;
  item->id = 1;
  item->value = static_cast<int32_t>(counter);
  // Supply levels get their ids from the supply-code table, which is empty.
  return kOk;
}

}  // namespace

DWORD ResParseDeviceId(std::string_view id, PrnInfoEx* info) {
  size_t nul = id.find('\0');
  if (nul != std::string_view::npos) id = id.substr(0, nul);
  while (!id.empty()) {
    size_t colon = id.find(':');
    if (colon == std::string_view::npos) break;
    std::string_view key = id.substr(0, colon);
    size_t semi = id.find(';', colon + 1);
    std::string_view value =
        id.substr(colon + 1, semi == std::string_view::npos ? std::string_view::npos : semi - colon - 1);
    id = semi == std::string_view::npos ? std::string_view() : id.substr(semi + 1);
    // A longer value is cut, not refused: 300 characters become the first 255, before either a
    // setter or a sub-parser sees them.
    if (value.size() > kMaxValue) value = value.substr(0, kMaxValue);
    std::string v(value);
    DWORD e = kOk;
    if (key == "MFG") {
      if (!ResInfoSetString(info, InfoText::MakerName, v.c_str())) e = kErrMemory;
    } else if (key == "MDL") {
      if (!ResInfoSetString(info, InfoText::ModelName, v.c_str())) e = kErrMemory;
      info->model_number = 255;
    } else if (key == "DES") {
      if (!ResInfoSetString(info, InfoText::Description, v.c_str())) e = kErrMemory;
    } else if (key == "STS") {
      e = Status(value, info);
    } else if (key == "KIJ") {
      e = Counters(value, info);
    }
    if (e) return e;
  }
  return kOk;
}

}  // namespace quodat

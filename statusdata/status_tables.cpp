// The static tables of status codes: priorities per kind, the code map and the
// message tables per status set, and the order of the part names. The rows are
// data files; each table takes the rows of its own name.
#include "statusdata/status_codes.h"

namespace quodat {
namespace {

#define ROW_IF_Printer_Printer(...) {__VA_ARGS__},
#define ROW_IF_Copier_Copier(...) {__VA_ARGS__},
#define ROW_IF_Fax_Fax(...) {__VA_ARGS__},
#define ROW_IF_Scanner_Scanner(...) {__VA_ARGS__},
#define ROW_IF_Printer_Copier(...)
#define ROW_IF_Printer_Fax(...)
#define ROW_IF_Printer_Scanner(...)
#define ROW_IF_Copier_Printer(...)
#define ROW_IF_Copier_Fax(...)
#define ROW_IF_Copier_Scanner(...)
#define ROW_IF_Fax_Printer(...)
#define ROW_IF_Fax_Copier(...)
#define ROW_IF_Fax_Scanner(...)
#define ROW_IF_Scanner_Printer(...)
#define ROW_IF_Scanner_Copier(...)
#define ROW_IF_Scanner_Fax(...)
#define ROW_IF_1_1(...) {__VA_ARGS__},
#define ROW_IF_2_2(...) {__VA_ARGS__},
#define ROW_IF_1_2(...)
#define ROW_IF_2_1(...)
#define ROW_IF_JOIN(a, b) ROW_IF_##a##_##b
#define ROW_IF(a, b) ROW_IF_JOIN(a, b)

#define STATUS_PRIORITY(table, pattern, priority) ROW_IF(table, WANT)(pattern, priority)
#define WANT Printer
const PriorityRow kPrinterPriorities[] = {
#include "statusdata/status_priorities.def"
};
#undef WANT
#define WANT Copier
const PriorityRow kCopierPriorities[] = {
#include "statusdata/status_priorities.def"
};
#undef WANT
#define WANT Fax
const PriorityRow kFaxPriorities[] = {
#include "statusdata/status_priorities.def"
};
#undef WANT
#define WANT Scanner
const PriorityRow kScannerPriorities[] = {
#include "statusdata/status_priorities.def"
};
#undef WANT
#undef STATUS_PRIORITY

#define STATUS_CODE_MAP(set, pattern, message, part) ROW_IF(set, WANT)(pattern, message, part)
#define STATUS_MESSAGE(set, code, short_id, long_id) ROW_IF(set, WANT)(code, short_id, long_id)
#define WANT 1
const CodeMapRow kCodeMap1[] = {
#include "statusdata/status_code_map.def"
};
const MessageRow kMessages1[] = {
#include "statusdata/status_messages.def"
};
#undef WANT
#define WANT 2
const CodeMapRow kCodeMap2[] = {
#include "statusdata/status_code_map.def"
};
const MessageRow kMessages2[] = {
#include "statusdata/status_messages.def"
};
#undef WANT

// Part numbers by position in the part-name table (string 3000 + position):
// trays, output trays, covers, units, then the toner colours.
const uint8_t kPartOrder[] = {7,  8,  9,  10, 6,  15, 1,  2,  3,  4,  5,  26, 16, 19, 25,
                              20, 17, 22, 23, 24, 30, 29, 28, 21, 27, 18, 11, 12, 13, 14};

template <class Row, size_t N>
Table<Row> Of(const Row (&rows)[N]) {
  return {rows, N};
}

}  // namespace

Table<PriorityRow> ResFindPriorityTable(uint32_t kind) {
  if (kind & 0x80000000u) {
    switch (kind & 0x7FFFFFFFu) {
      case 1:
      case 2:
      case 4:
      case 8:
        return Of(kPrinterPriorities);
      default:
        return {nullptr, 0};
    }
  }
  switch (kind) {
    case 1:
      return Of(kPrinterPriorities);
    case 8:
      return Of(kCopierPriorities);
    case 4:
      return Of(kFaxPriorities);
    case 2:
      return Of(kScannerPriorities);
    default:
      return {nullptr, 0};
  }
}

Table<CodeMapRow> ResCodeMapTable(uint32_t kind) {
  return (kind & 0x80000000u) ? Of(kCodeMap2) : Of(kCodeMap1);
}

Table<MessageRow> ResFindMessageTable(uint32_t kind) {
  return (kind & 0x80000000u) ? Of(kMessages2) : Of(kMessages1);
}

Table<uint8_t> ResPartOrder() { return Of(kPartOrder); }

}  // namespace quodat

// Status codes of a peripheral kind: the codes that matter most, the message
// and device parts of each, and the localized message built from them.
#pragma once

#include <string>
#include <vector>

#include "statusdata/prn_info.h"
#include "statusdata/query_node.h"

namespace quodat {

// The kind's record, with the machine-wide fields merged in.
struct StatusSource {
  uint32_t kind;
  PrnInfoEx record;
};

struct StatusEntry {
  int32_t message;
  int32_t part;
  char text[256];
};
using StatusEntries = std::vector<StatusEntry>;

constexpr uint16_t kNoPriority = 0xFFFF;
constexpr int kMessageBytes = 512;

struct PriorityRow {
  const char* pattern;
  uint16_t priority;
};
struct CodeMapRow {
  const char* pattern;
  int32_t message;
  int32_t part;
};
struct MessageRow {
  int32_t code;
  uint16_t short_id;
  uint16_t long_id;
};
template <class Row>
struct Table {
  const Row* rows;
  size_t count;
};

// Static tables by kind and set; an empty table (count 0) when there is none.
Table<PriorityRow> ResFindPriorityTable(uint32_t kind);
Table<CodeMapRow> ResCodeMapTable(uint32_t kind);
Table<MessageRow> ResFindMessageTable(uint32_t kind);
// The part numbers in the order of the part-name table (string 3000 + position).
Table<uint8_t> ResPartOrder();

// True when the code's decimal text matches the pattern (same length; equal
// characters, or a lower-case letter in the pattern).
bool ResMatchCodePattern(const char* pattern, const std::string& code);
uint16_t ResGetCodePriority(Table<PriorityRow> table, uint32_t code);

// The kind's record merged with the machine-wide record of an information
// container (tag 10).
DWORD ResGetPrinterInfo(uint32_t kind, const PatQueryNode* container, StatusSource& out);
// The top codes, ascending as unsigned values.
DWORD ResSelectTopCodes(const StatusSource& src, std::vector<uint32_t>& codes);
void ResMapStatusCode(const StatusSource& src, uint32_t code, StatusEntries& out);
DWORD ResCollectStatusEntries(const StatusSource& src, StatusEntries& out);
// The service code of a service-call text: from its last "SC" to its end.
std::string ResExtractServiceCode(const char* text);

// A status string of the selected language in the ANSI code page of that
// language, cut on a character boundary to size - 1 bytes.
DWORD ResLoadString(UINT id, char* out, size_t size);
// The message of the entries in the requested form (1 short, 2 long).
DWORD ResFormatStatusText(const StatusSource& src, const StatusEntries& entries, int form, char* out,
                          size_t size = kMessageBytes);
// Part list n (from 1) of the entries, at most 255 bytes.
DWORD ResJoinPartNames(const StatusEntries& entries, int n, std::string& out);

}  // namespace quodat

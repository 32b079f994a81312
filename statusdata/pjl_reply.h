// PJL queries and the parsing of their replies into the printer-information
// record: query text, reply grammar, device IDs and reply containers.
#pragma once

#include <string_view>

#include "statusdata/prn_info.h"
#include "statusdata/query_node.h"

namespace quodat {

constexpr size_t kMaxQueryText = 1024;  // with its NUL

// Adds the device-ID request and the PJL query text for the request flags.
DWORD ResBuildQueryText(uint32_t flags, const PrnInfoEx* info, PatQueryNode* root);
// Adds the emulation-unique query text.
DWORD ResBuildEmulUniqQuery(PatQueryNode* root);
// Parses one PJL reply text into the record.
DWORD ResParsePjlReply(std::string_view reply, PrnInfoEx* info);
// Every first argument of the query text answered in the reply and followed by
// a form feed: 0, else 0x20000002.
DWORD ResCheckPjlEcho(std::string_view query, std::string_view reply);
// Parses an IEEE 1284 device ID into the record.
DWORD ResParseDeviceId(std::string_view id, PrnInfoEx* info);
// Checks a reply container against its query, parses every answer, then drops
// the tray 3 bank when the trays 3 and 4 bank is present.
DWORD ResParseCentroData(const PatQueryNode* replies, PrnInfoEx* info);

}  // namespace quodat

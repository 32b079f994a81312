// PJL replies and device IDs from the device: any bytes in a reply container
// are parsed into a printer-information record without reading or writing out
// of bounds. The first byte chooses the answer's kind; a query travels along
// so that the echo check runs too.
#include <cstdint>
#include <cstring>

#include "platform/win32.h"
#include "statusdata/pjl_reply.h"

using namespace quodat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t mode = data[0];
  ++data, --size;
  PrnInfoEx info{};
  info.version = 404;
  PatQueryNode* replies = NodeCreate((mode & 1) ? kTagEmulReply : kTagReply, nullptr, 0);
  if (mode & 1) {
    uint32_t fifteen = 15;
    GlobalFree(replies);
    replies = NodeCreate(kTagEmulReply, &fifteen, 4);
  }
  if (!replies) return 0;
  // The answer's data length is the input's: no terminator is promised.
  uint32_t tag = (mode & 2) ? kTagDeviceId : kTagPjlText;
  NodeLink(replies, NodeCreate(tag, data, static_cast<uint32_t>(size)));
  if (mode & 4) {
    PatQueryNode* query = NodeCreate(kTagQuery, nullptr, 0);
    ResBuildQueryText(0x4 | 0x8 | 0x10 | ((mode & 8) ? 2u : 0u), &info, query);
    NodeLink(replies, query);
  }
  ResParseCentroData(replies, &info);
  // A second reply into the same record: lists are rebuilt, not leaked.
  ResParsePjlReply(std::string_view(reinterpret_cast<const char*>(data), size), &info);
  PatQueryNode* query = NodeCreate(kTagQuery, nullptr, 0);
  ResBuildQueryText(0x8, &info, query);
  NodeFreeTree(query);
  NodeFreeTree(replies);
  ResInfoFreeAll(&info);
  return 0;
}

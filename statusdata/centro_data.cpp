// Reply containers: checked against the query they answer, then parsed into
// the printer-information record.
#include <cstring>

#include "statusdata/pjl_reply.h"
#include "statusdata/status_errors.h"

namespace quodat {
namespace {

// Reads a tree of printer replies into the caller's record in two passes. ValidateReplies looks
// without writing: what the embedded query asked for must have a non-empty answer, and a PJL text
// must also echo its query, so a refusal here leaves the record untouched. ApplyReplies then
// parses the children in order, and a failure part-way leaves the fields already set.
DWORD ValidateReplies(const PatQueryNode* replies) {
  if (replies->tag != kTagReply && replies->tag != kTagEmulReply) return kErrParam;
  const PatQueryNode* query = NodeChild(replies, kTagQuery);
  if (!query) return kOk;
  if (NodeChild(query, kTagDeviceId)) {
    const PatQueryNode* id = NodeChild(replies, kTagDeviceId);
    if (!id || NodeDataLength(id) == 0) return kErrIncomplete;
  }
  if (const PatQueryNode* text = NodeChild(query, kTagPjlText)) {
    const PatQueryNode* reply = NodeChild(replies, kTagPjlText);
    if (!reply || NodeDataLength(reply) == 0) return kErrIncomplete;
    return ResCheckPjlEcho(NodeText(text), NodeText(reply));
  }
  return kOk;
}

DWORD ApplyReplies(const PatQueryNode* replies, PrnInfoEx* info) {
  if (replies->tag == kTagEmulReply) {
    uint32_t value = 0;
    if (NodeDataLength(replies) != 4) return kErrParam;
    // The payload is copied out rather than read through a cast, as its alignment is not known
    // here.
    std::memcpy(&value, replies->Data(), 4);
    if (value != 15) return kErrParam;
  }
  DWORD parse_error = kOk;
  int n = 0;
  for (const PatQueryNode* c = replies->first_child; c && n < kMaxChildren; c = c->next_sibling, ++n) {
    if (c->tag == kTagPjlText) {
      if (NodeDataLength(c) == 0) return kErrParam;
      // A damaged answer keeps what it gave and the other answers still count.
      DWORD e = ResParsePjlReply(NodeText(c), info);
      // The first text error is kept and returned after the loop, whereas a device ID error ends
      // the loop at once.
      if (!parse_error) parse_error = e;
    } else if (c->tag == kTagDeviceId) {
      if (NodeDataLength(c) == 0) return kErrParam;
      if (DWORD e = ResParseDeviceId(NodeText(c), info)) return e;
    }
  }
  return parse_error;
}

}  // namespace

DWORD ResParseCentroData(const PatQueryNode* replies, PrnInfoEx* info) {
  if (!replies || !info || info->version < kMinRecordVersion) return kErrParam;
  if (DWORD e = ValidateReplies(replies)) return e;
  DWORD e = ApplyReplies(replies, info);
  // Runs even when parsing reported an error, since the answers before or after the damaged one
  // may have added item 102, which replaces 101.
  if (ResInfoHasDeviceItem(info, 102)) ResInfoRemoveDeviceItem(info, 101);
  return e;
}

}  // namespace quodat

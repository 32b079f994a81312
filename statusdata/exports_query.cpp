// Exports that build PJL queries and parse the replies.
#include "statusdata/library_state.h"
#include "statusdata/pjl_reply.h"
#include "statusdata/status_errors.h"

using namespace quodat;

namespace {
// Builds query trees for the caller and passes answered trees on to the parser. Both creators
// check their arguments and give NewQuery a lambda that fills the new root; the finished tree then
// belongs to the caller. PatSetCentroDataTo goes the other way, from replies into a record.
constexpr BYTE kQueryInterface = 2;
constexpr DWORD kEmulUniqQuery = 15;

// A new query root filled by `build`; null with the error when it fails.
template <class Build>
LPVOID NewQuery(Build build) {
  PatQueryNode* root = NodeCreate(kTagQuery, nullptr, 0);
  DWORD e = root ? build(root) : kErrMemory;
  if (e) {
    // A partly filled tree is released, so the caller gets a complete query or null.
    NodeFreeTree(root);
    Finish(e);
    return nullptr;
  }
  Finish(kOk);
  return root;
}
}  // namespace

KELP_API LPVOID WINAPI PatCreateQueryInfo(LPVOID prninfoex, BYTE version, DWORD flags) {
  auto* info = static_cast<const PrnInfoEx*>(prninfoex);
  if (!info || version != kQueryInterface || info->version < kMinRecordVersion) {
    Finish(kErrParam);
    return nullptr;
  }
  return NewQuery([&](PatQueryNode* root) { return ResBuildQueryText(flags, info, root); });
}

KELP_API LPVOID WINAPI PatCreateEmulUniqQueryInfo(LPVOID reference, BYTE version, DWORD query,
                                                  DWORD reserved) {
  // The reference must be present, but its content is not read.
  if (!reference || version != kQueryInterface || query != kEmulUniqQuery) {
    Finish(kErrParam);
    return nullptr;
  }
  return NewQuery([](PatQueryNode* root) { return ResBuildEmulUniqQuery(root); });
}

KELP_API BOOL WINAPI PatSetCentroDataTo(LPVOID replies, DWORD reserved, LPVOID prninfoex, BYTE version) {
  // The record's version is checked further down, in ResParseCentroData.
  if (!replies || !prninfoex || version != kQueryInterface) return Finish(kErrParam);
  return Finish(
      ResParseCentroData(static_cast<const PatQueryNode*>(replies), static_cast<PrnInfoEx*>(prninfoex)));
}

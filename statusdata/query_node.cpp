// Query and reply container nodes.
#include "statusdata/query_node.h"

#include <cstring>

namespace quodat {

PatQueryNode* NodeCreate(uint32_t tag, const void* data, uint32_t length) {
  // Header and data share one zeroed block, so Data() is the address right after the 48 header
  // bytes, and the links start out null.
  auto* node = static_cast<PatQueryNode*>(GlobalAlloc(GPTR, sizeof(PatQueryNode) + length));
  if (!node) return nullptr;
  node->tag = tag;
  node->data_length = length;
  if (data && length) std::memcpy(node->Data(), data, length);
  return node;
}

bool NodeLink(PatQueryNode* parent, PatQueryNode* child) {
  // A child that already has a parent or sibling is refused, because relinking it would tie two
  // child lists together.
  if (!parent || !child || child->parent || child->next_sibling) return false;
  child->parent = parent;
  if (parent->last_child)
    parent->last_child->next_sibling = child;
  else
    parent->first_child = child;
  parent->last_child = child;
  return true;
}

const PatQueryNode* NodeChild(const PatQueryNode* node, uint32_t tag) {
  int n = 0;
  for (const PatQueryNode* c = node ? node->first_child : nullptr; c && n < kMaxChildren;
       c = c->next_sibling, ++n)
    if (c->tag == tag) return c;
  return nullptr;
}

uint32_t NodeDataLength(const PatQueryNode* node) {
  SIZE_T block = GlobalSize(const_cast<PatQueryNode*>(node));
  uint32_t len = node->data_length;
  // The smaller length wins: a 60-byte block leaves 12 data bytes even if data_length says 100.
  // GlobalSize returns 0 on failure, and then the declared length stands.
  if (block >= sizeof(PatQueryNode) && block - sizeof(PatQueryNode) < len)
    len = static_cast<uint32_t>(block - sizeof(PatQueryNode));
  return len;
}

std::string_view NodeText(const PatQueryNode* node) {
  uint32_t len = NodeDataLength(node);
  auto* p = reinterpret_cast<const char*>(node->Data());
  // The view points into the node's block, so it must not outlive the node.
  auto* nul = static_cast<const char*>(std::memchr(p, 0, len));
  return std::string_view(p, nul ? static_cast<size_t>(nul - p) : len);
}

void NodeFreeTree(PatQueryNode* node) {
  if (!node) return;
  PatQueryNode* c = node->first_child;
  int n = 0;
  while (c && n++ < kMaxChildren) {
    // The link is read first, since the recursive call releases the block that holds it.
    PatQueryNode* next = c->next_sibling;
    NodeFreeTree(c);
    c = next;
  }
  GlobalFree(node);
}

}  // namespace quodat

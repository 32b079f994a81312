// The query and reply containers: trees of global blocks that cross the
// library's boundary.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/win32.h"

namespace quodat {

struct PatQueryNode {
  uint32_t tag;
  uint32_t pad0;
  PatQueryNode* parent;
  PatQueryNode* first_child;
  PatQueryNode* next_sibling;
  PatQueryNode* last_child;
  uint32_t data_length;
  uint32_t pad1;
  uint8_t* Data() { return reinterpret_cast<uint8_t*>(this) + sizeof(PatQueryNode); }
  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(this) + sizeof(PatQueryNode); }
};
static_assert(sizeof(PatQueryNode) == 48);

enum NodeTag : uint32_t {
  kTagQuery = 1,
  kTagReply = 2,
  kTagEmulReply = 3,
  kTagInformation = 10,
  kTagPjlText = 1000,
  kTagDeviceId = 1002,
};

// Walks of caller-built trees stop after this many nodes (a cycle cannot hang).
constexpr int kMaxChildren = 4096;

// A new node with `length` bytes of data copied from `data` (none: zero).
PatQueryNode* NodeCreate(uint32_t tag, const void* data, uint32_t length);
// Appends the child as the last child; false when it is already linked.
bool NodeLink(PatQueryNode* parent, PatQueryNode* child);
// The first child with that tag, or null.
const PatQueryNode* NodeChild(const PatQueryNode* node, uint32_t tag);
// The node's data as text: up to the first NUL within its data length, and
// within the global block that holds it when the block's size is known.
std::string_view NodeText(const PatQueryNode* node);
// The node's data length, bounded by the size of its block.
uint32_t NodeDataLength(const PatQueryNode* node);
// Frees a node and its children.
void NodeFreeTree(PatQueryNode* node);

}  // namespace quodat

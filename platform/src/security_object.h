// Tokens: the identity a handle stands for.
#pragma once

#include "platform/src/internal.h"

namespace kelpwin {

struct TokenObject : KObject {
  Identity identity;
  bool impersonation = false;
  DWORD access = 0;
};

// The SIDs in a token of this identity, as text (S-1-...).
std::vector<std::string> TokenSids(const Identity& id);
std::string SidText(const void* sid);
// "O:..G:..D:(..)" of a descriptor, restricted to the parts `info` selects.
void DescriptorParts(const void* descriptor, std::string& owner, std::string& group, std::string& dacl,
                     bool& has_dacl);
// Records security parts for a key of the security store; empty parts are kept.
void RecordSecurity(const std::string& key, DWORD info, const std::string& owner, const std::string& group,
                    const std::string& dacl);

}  // namespace kelpwin

// The security of the objects the driver shares with other users and
// processes (the global mutex, the data folders): an access list that allows
// authenticated users, BUILTIN\Administrators and the local system, each
// with its own access, and the administrators as the owner.
#pragma once

#include "platform/win32.h"

// What the access list allows each of the three, and the flags of every
// entry (the inheritance flags of a folder's list).
struct ThreeSidAccess {
  DWORD users;
  DWORD admins;
  DWORD system;
  BYTE aceFlags;
};

// A descriptor with the SIDs and the access list it points at, all freed with
// the object. The descriptor is the first member, so that its address is the
// object's.
struct ThreeSidSecurity {
  SECURITY_DESCRIPTOR sd{};
  PSID users = nullptr;
  PSID admins = nullptr;
  PSID system = nullptr;
  PACL dacl = nullptr;

  ThreeSidSecurity() = default;
  ThreeSidSecurity(const ThreeSidSecurity&) = delete;
  ThreeSidSecurity& operator=(const ThreeSidSecurity&) = delete;
  ~ThreeSidSecurity();

  // Initialises the descriptor anew with the administrators as its owner
  // when `withOwner`, and with the access list of `access` when that is
  // given (never a null access list). The SIDs and the access list are made
  // by the first call that needs them and kept for later calls, which then
  // get the same list. False when a step fails.
  bool Build(bool withOwner, const ThreeSidAccess* access);
};

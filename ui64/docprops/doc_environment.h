// The environment bytes a document call writes into its context's working
// device mode before it merges the caller's device mode: who called, the
// system, the permission, a connection, the companion tools and the
// user-code state. The merge may bring the caller's values along; the ones
// decided here are put back after it.
#pragma once

#include "platform/win32.h"

struct DriverContext;

struct UiDocEnvironment {
  BYTE jwInstalled;
  BYTE vnInstalled;
  bool userCodeGet;
};

// kdmCallSrc and kdmOSKind by the system and DM_USER_DEFAULT, kdmNoPermission
// by DM_NOPERMISSION, kdmServerClientMode for a connection, the companion
// tools (remembered), and whether kdmUserCodeGet is 1 (remembered).
UiDocEnvironment UiSetDocumentEnvironment(DriverContext* ctx, DWORD mode);
// After the merge: the companion bytes back, kdmUserCodeGet and kdmUserCodeDLL
// both 1 when kdmUserCodeGet was 1, else both 0.
void UiRestoreDocumentEnvironment(DriverContext* ctx, const UiDocEnvironment& kept);
// kdmCallSrc and kdmOSKind alone (the step a document sheet shares).
void UiSetCallSource(DriverContext* ctx, DWORD mode);

// Mode bits of a document call beyond those of the device-mode calls.
inline constexpr DWORD kDmAdvanced = 0x10;
inline constexpr DWORD kDmNoPermission = 0x20;
inline constexpr DWORD kDmUserDefault = 0x40;

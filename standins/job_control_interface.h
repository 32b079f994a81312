// The interface tables a job-control library hands the driver: the item
// interface (open, items, notices) and the secured interface (requests and
// transforms of authentication texts), as both stand-ins of the library
// fill them in.
#ifndef KELP_STANDINS_JOB_CONTROL_INTERFACE_H
#define KELP_STANDINS_JOB_CONTROL_INTERFACE_H

#include "platform/win32.h"

namespace jobcontrol {

struct Ops {
  DWORD(WINAPI* open)(const WCHAR*, void**);
  DWORD(WINAPI* close)(void*);
  DWORD(WINAPI* getItem)(void*, DWORD, DWORD, void*, DWORD, DWORD*);
  DWORD(WINAPI* setItem)(void*, DWORD, DWORD, const void*, DWORD);
  DWORD(WINAPI* notify)(void*, DWORD);
  DWORD(WINAPI* setInfo)(void*, DWORD, const void*);
  DWORD(WINAPI* beginEnd)(void*, DWORD, DWORD);
  DWORD(WINAPI* getItemValue)(void*, DWORD, DWORD, DWORD, void*, DWORD, DWORD*);
  DWORD(WINAPI* getItemAttributes)(void*, DWORD, DWORD*);
};
struct SecureOps {
  DWORD(WINAPI* open)(DWORD, void**);
  DWORD(WINAPI* close)(void*);
  DWORD(WINAPI* request)(void*, DWORD, const void*, DWORD);
  DWORD(WINAPI* transform)(void*, const void*, DWORD, void*, DWORD, DWORD*);
};

// The answer when the caller's buffer is too small for what it asked.
constexpr DWORD kMoreData = 0x20000001;

}  // namespace jobcontrol

#define JC_EXPORT extern "C" __attribute__((visibility("default")))

#endif

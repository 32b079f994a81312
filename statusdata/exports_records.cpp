// Exports that convert printer-information records.
#include "statusdata/library_state.h"
#include "statusdata/prninfo_convert.h"
#include "statusdata/status_errors.h"

using namespace quodat;

// Casts the caller's untyped record pointers, runs the converter for either direction and turns
// its code into a BOOL and last error; arguments are passed on unchecked.
KELP_API BOOL WINAPI PatPMInfoToPrnInfoEx(DWORD kind, LPVOID pminfo, CHAR letter, DWORD flags,
                                          LPVOID prninfoex) {
  return Finish(ResPMInfoToPrnInfoEx(kind, pminfo, letter, flags, static_cast<PrnInfoEx*>(prninfoex)));
}

KELP_API BOOL WINAPI PatPrnInfoExToPrnInfo(LPVOID prninfoex, LPVOID prninfo, DWORD flags) {
  return Finish(ResPrnInfoExToPrnInfo(static_cast<const PrnInfoEx*>(prninfoex), prninfo, flags));
}

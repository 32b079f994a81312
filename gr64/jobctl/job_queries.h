// The rendering library's questions to the job-control library: at every
// start of a document the job's strings (user code, owner, passwords, user
// id, document name, authentication credentials) are read into the PDEV's
// context, where the job commands pick them up. A missing, failing or
// badly answering library leaves the options as they were.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct JobCtlOps;
struct JobCtlSecureOps;

// The mask read at the start of a document: items 1-5, 8, 9, 10 and 11.
inline constexpr DWORD kJobStartDocMask = 14495;

// Where the machine's own value of the secured exchange (kind 3) is kept:
// REG_BINARY "JobControlMachineValue" of 15 bytes under HKEY_LOCAL_MACHINE
// "SOFTWARE\ORLIX\KelpDrv". Without it that exchange fails.
inline constexpr WCHAR kJobCtlMachineValueKey[] = TEXT("SOFTWARE\\ORLIX\\KelpDrv");
inline constexpr WCHAR kJobCtlMachineValueName[] = TEXT("JobControlMachineValue");
inline constexpr DWORD kJobCtlMachineValueBytes = 15;

// JobCtlReadJobItems with the start-of-document mask; always 1.
int JobCtlQueryDeviceInfo(DriverContext* ctx, HANDLE printer, DWORD jobId);
// 1 when a connection was opened, else 0.
int JobCtlReadJobItems(DriverContext* ctx, HANDLE printer, DWORD jobId, DWORD mask);
// The item as 8-bit text of at most size / 2 - 1 characters (terminated) in
// `text` (size / 2 bytes): 1 when read; `wide` (size bytes), when given,
// receives the UTF-16 text.
int JobCtlReadItemAnsi(WORD version, const JobCtlOps* ops, void* connection, DWORD item, DWORD kind,
                       DWORD size, const WCHAR* userName, char* text, DWORD* needed, WCHAR* wide = nullptr);
DWORD JobCtlGetItem(const JobCtlOps* ops, void* connection, DWORD item, DWORD kind, void* buffer, DWORD size,
                    DWORD* needed);
// The item as UTF-16 text cut to `size` bytes (terminated) when its
// attributes say it has a value; 1 when read.
int JobCtlReadItemWide(const JobCtlOps* ops, DWORD item, DWORD size, WCHAR* text, void* connection);
// The secured read of the authentication password into `text` (at most
// `chars` bytes with its end); 0, the status of a failed step, or -1 when a
// transformation failed.
LONG JobCtlSecureRead(HANDLE printer, char* text, DWORD chars, const JobCtlSecureOps* secure,
                      const JobCtlOps* ops, void* connection);
int JobCtlSecureModeOn(HANDLE printer);
DWORD JobCtlSendCredentials(DWORD kind, const JobCtlSecureOps* secure, const JobCtlOps* ops,
                            void* secureConnection, void* connection);
// The output length, or -1.
LONG JobCtlTransform(const void* input, DWORD length, void* output, DWORD outputSize, DWORD kind,
                     const JobCtlSecureOps* secure, void* secureConnection);
DWORD JobCtlClearJobString(DriverContext* ctx, DWORD item);
// 1 when an 8-bit text returned for item 9 or 10 is acceptable.
int JobCtlTextIsValid(const char* text, DWORD item);

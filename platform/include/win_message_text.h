// The system's message texts for error codes.
#pragma once

#include <cstdarg>

#include "platform/include/win_base.h"
#include "platform/include/win_resource.h"

// Turns an error number, or a format string supplied by the caller, into wide text, with flags
// choosing where the text comes from and who provides the buffer.
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF
#define LANG_USER_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)
#define ERROR_MR_MID_NOT_FOUND 317L

// With FORMAT_MESSAGE_ALLOCATE_BUFFER, lpBuffer carries the address of a pointer that receives the
// text, and the caller releases that block with LocalFree.
WINBASEAPI DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                       LPWSTR lpBuffer, DWORD nSize, va_list* Arguments);

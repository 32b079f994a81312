// The data-protection service of crypt32: a blob only the same user can turn
// back into its data.
#pragma once

#include "platform/include/win_types.h"

typedef struct _CRYPTOAPI_BLOB {
  DWORD cbData;
  BYTE* pbData;
} DATA_BLOB, *PDATA_BLOB;

#define CRYPTPROTECT_UI_FORBIDDEN 0x1
// A blob any user of the machine can turn back.
#define CRYPTPROTECT_LOCAL_MACHINE 0x4

// pDataOut->pbData is allocated with LocalAlloc; the caller frees it with LocalFree.
WINBASEAPI BOOL WINAPI CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy,
                                        PVOID pvReserved, PVOID pPromptStruct, DWORD dwFlags,
                                        DATA_BLOB* pDataOut);
WINBASEAPI BOOL WINAPI CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr,
                                          DATA_BLOB* pOptionalEntropy, PVOID pvReserved, PVOID pPromptStruct,
                                          DWORD dwFlags, DATA_BLOB* pDataOut);

// The printer's names and the paths of the driver's own files: the driver
// directory, the model INI, the driver and installer INIs, the user-interface
// resource libraries and the help file. The context forms return their path
// in a field of the context's work area, valid until the next call that uses
// the same field; they are recomputed on every call.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The printer's name, also the INI section of its per-printer keys.
const WCHAR* CtxGetPrinterSection(DriverContext* ctx);
const WCHAR* CtxGetPrinterSectionOf(const void* ignored, DriverContext* ctx);
// pPrinterName copied when shorter than `size` characters; the buffer is left
// as it was otherwise.
void SysGetPrinterName(HANDLE printer, WCHAR* buffer, DWORD size);
void SysCopyPrinterNameFromInfo(const void* ignored, WCHAR* buffer, DWORD size, const PRINTER_INFO_2W* info);
// pDriverName, or the driver constants' fallback name when it is empty.
void SysGetDriverName(HANDLE printer, WCHAR* buffer, DWORD size);
// "BatchInstallDone".
const WCHAR* StrBatchInstallDone();

// The folder of the printer's driver file, up to and including its last
// backslash; FALSE (and an empty buffer) when the driver information cannot be
// read or the folder does not fit.
BOOL NameGetDriverFileFolder(HANDLE printer, WCHAR* buffer, DWORD size);

// The driver directory (trailing backslash; empty when the driver information
// cannot be read: the files named below are then found nowhere).
const WCHAR* CtxGetDriverDir(DriverContext* ctx);
// Driver directory + name; empty when it does not fit.
const WCHAR* CtxGetDriverDirFile(DriverContext* ctx, const WCHAR* name);
void SysGetDriverDirFile(HANDLE printer, WCHAR* buffer, const WCHAR* name);

// The model INI: its name from the driver constants when absolute; otherwise
// in the user's data folder in terminal-server mode outside an install, else
// in the machine data folder.
const WCHAR* CtxGetModelIniPath(DriverContext* ctx);
// Mode 1: in the user's data folder of the printer; other modes: in its
// machine data folder. 1 when built.
int SysBuildModelIniPath(WCHAR* buffer, const void* ignored, int mode, HANDLE printer);
int SysBuildModelIniPathFromInfo(WCHAR* buffer, const void* ignored, int mode, HANDLE printer,
                                 const PRINTER_INFO_2W* info);
// The driver INI (its constant name when absolute, else in the driver
// directory) and the installer INI (in the driver directory).
const WCHAR* CtxGetDriverIniPath(DriverContext* ctx);
void SysGetDriverIniPath(HANDLE printer, WCHAR* buffer, const void* ignored);
const WCHAR* CtxGetInstallIniPath(DriverContext* ctx);

// The user-interface resource library of a language: the two characters
// before the extension's dot become the language code's first two; and its
// language-neutral companion: counted from the end, the eighth character "C",
// the sixth and fifth "X". Both in `buffer` (kPathBuffer characters); FALSE
// (empty) when the name is not a bare file name or the path does not fit.
BOOL NameMakeUiResPath(WCHAR* buffer, const WCHAR* driverDir, const WCHAR* resName, const WCHAR* langCode);
BOOL NameMakeNeutralResPath(WCHAR* buffer, const WCHAR* driverDir, const WCHAR* resName);
// The context forms: the description's UIResDLLName in the context's driver
// directory, with the context's language letters, and its companion. In the
// work area's scratch text; empty when the description names no library or
// the name is refused.
const WCHAR* CtxGetUiResDllPath(DriverContext* ctx);
const WCHAR* CtxGetNeutralResDllPath(DriverContext* ctx);
// The sixth and fifth characters from the end are "J" and "P" (any case).
BOOL NameIsJapaneseResPath(const WCHAR* path);
// The context's user-interface library (its description's UIResDLLName with
// the context's language letters, in the driver directory) is the Japanese one.
BOOL CtxIsJapaneseUiRes(DriverContext* ctx);
// "Arial", or the Japanese default face with the Japanese user-interface library.
void CtxDefaultFontFace(DriverContext* ctx, WCHAR* out, DWORD capacity);
// The same for settings of the language index `language` (their library,
// whatever the context's language).
void CtxDefaultFontFaceOf(DriverContext* ctx, uint32_t language, WCHAR* out, DWORD capacity);
// The help file: driver directory + the printer-data value "HelpFileName"
// when it holds a bare file name; else the user-interface library's path with
// "hlp" as its last three characters.
BOOL NameMakeHelpFilePath(WCHAR* buffer, const WCHAR* driverDir, const WCHAR* helpName,
                          const WCHAR* uiResPath);

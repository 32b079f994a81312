// Settings files: INI-shaped files of one section (named after a printer, a
// driver, a UI language or a list entry) with four header keys and one line
// per option key, keyed by the key's name. The transfer engine moves option
// values between a context's settings and such a section; load and save add
// the header and lock checks and the steps around them; the dump file and
// the default settings file are written through the profile functions.
//
// Paths must be drive-letter paths (":" as second character). Modes are the
// kSf* bits of settings_file_modes.h; the context's last error receives the
// kSf* error codes (or a system error code when a file cannot be written).
#pragma once

#include "common/settingsfiles/settings_file_modes.h"
#include "platform/win32.h"

struct DriverContext;
struct OptionKey;
struct IniOutBuffer;

// Reads a settings file into the context; non-zero on success. Under the
// global mutex. A file that must not be loaded (foreign or missing header,
// settings in conflict with the locks) changes nothing; the quality-file
// rebuild is the one repair.
int SetFileLoad(const WCHAR* path, DWORD mode, DriverContext* ctx);
// Writes the context's settings into a settings file; non-zero on success.
// Under the global mutex; the settings are as before afterwards.
int SetFileSave(const WCHAR* path, DWORD mode, DriverContext* ctx);

// The transfer engine for one section, reading (kSfRead) or writing (kSfWrite).
int SetFileTransferItems(const WCHAR* path, DWORD mode, DriverContext* ctx);
// The same; a write's section also ends with the lines that
// SetFileTransferRange(path, mode, ctx, first, last) then writes into it, so
// that a save whose range is as it stands replaces the file once (or not at
// all when nothing changed).
int SetFileTransferItemsWithRange(const WCHAR* path, DWORD mode, DriverContext* ctx, WORD first, WORD last);
// Ids first..last through the profile functions: only modes exactly read and
// exactly write move anything (10354, 10355, and with kSfInstall or on write
// 10386 and 10418-10434). The AND of the per-key results.
int SetFileTransferRange(const WCHAR* path, DWORD mode, DriverContext* ctx, WORD first, WORD last);
// The lines SetFileTransferRange writes into `section` on a plain write, as
// `key=value` lines at the end of `out` (nothing in any other mode).
void SetFileAppendRangeLines(IniOutBuffer* out, DWORD mode, DriverContext* ctx, const WCHAR* section,
                             WORD first, WORD last);
// Every named key of first..last through the profile functions in `section`;
// the font-table keys 10004-10009 are written as 0 and never loaded; with
// kSfInstall the log codes 10001-10003 are left out.
int SetFileTransferItemRange(const WCHAR* path, DWORD mode, DriverContext* ctx, const WCHAR* section,
                             WORD first, WORD last);
// Several ranges so, in order; a write puts all their keys into the file with
// one write. The AND of the ranges' answers.
struct SetFileItemSpan {
  WORD first, last;
};
int SetFileTransferItemRanges(const WCHAR* path, DWORD mode, DriverContext* ctx, const WCHAR* section,
                              const SetFileItemSpan* spans, int count);

// 1 when a / 100 equals b / 100 (16-bit values).
int SetFileSameMajor(WORD a, WORD b);
// The header keys into the output buffer when one is given, else through the
// profile functions into `section` of `path`; only "KstVersion" when
// `versionOnly`. 1, or 0 when a key could not be written.
int SetFileWriteHeader(const WCHAR* path, IniOutBuffer* out, DriverContext* ctx, const WCHAR* section,
                       BOOL versionOnly);
// The header check on read (1 passes, 0 fails; a failing file shows message
// 10023 when `notify` and the mode allow) and the header write on write.
int SetFileCheckHeader(const WCHAR* path, const WCHAR* section, DWORD mode, BOOL notify, DriverContext* ctx,
                       const char* sectionText, IniOutBuffer* out, BOOL majorOnly);
// The section `mode` reads of the file holds a whole header (version,
// machine and language) that names another model, language or major version
// than this context's: a file a plain check refuses here that is neither
// missing nor damaged, and that the context it was made for reads.
BOOL SetFileMadeElsewhere(const WCHAR* path, DWORD mode, DriverContext* ctx);
// The file reads whole and holds a section of the name `section`.
BOOL SetFileHoldsSection(const WCHAR* path, const WCHAR* section);
// The lock check of a plain load: every locked option must be in the file's
// section with its current value. 1 passes; 0 shows message 12041.
int SetFileCheckLocks(const WCHAR* path, const WCHAR* section, DriverContext* ctx);

// The section the engine works on for the mode, sanitised, into `buffer`.
// FALSE when there is none (the printer-name cache is empty).
BOOL SetFileChooseSection(DWORD mode, DriverContext* ctx, WCHAR (&buffer)[MAX_PATH + 1]);

// The dump file "KC10T732.txt" in the machine data folder.
// Section "KELPKsdSection" (mode | 0x802); with a mode of no bit but 0x2 and
// 0x8000 the driver name is the printer-name cache meanwhile.
int SetFileTransferForDialog(DWORD mode, DriverContext* ctx);
// Section "KELPPrnSection"; with kSfInstall the path is the dump file's.
int SetFileDumpPrinterSection(const WCHAR* path, DWORD mode, DriverContext* ctx);
// Ranges 10001-10434 and 1453-1543 into "KELPPrnSection" (or, for a read
// with kSfInstall, the UI-language section) of `path`.
int SetFileWriteDumpRanges(const WCHAR* path, DWORD mode, DriverContext* ctx);
// Header and printer ranges into the default settings file named by
// "DefaultKst" in the UI-language section of the driver INI; TRUE when the
// buffers could be had.
BOOL SetFileWriteDefaultKst(DriverContext* ctx);

// The dump file's path; FALSE when the data folder cannot be had.
BOOL SetFileDumpPath(DriverContext* ctx, WCHAR* path, DWORD size);

// The settings-file format: transfer-mode bits, last-error codes, header
// keys and the fixed names of the side files.
#pragma once

#include "platform/win32.h"

// Transfer mode (the flag word of SetFileLoad, SetFileSave and the engine).
enum SetFileMode : DWORD {
  kSfRead = 0x1,                     // set by SetFileLoad
  kSfWrite = 0x2,                    // set by SetFileSave
  kSfPreset = 0x4,                   // layout-group items (on write only with kSfPresetFilterOnWrite)
  kSfInstall = 0x8,                  // install default file: UI-language section, no header check
  kSfQuality = 0x10,                 // quality-group items; no message on a header mismatch
  kSfStamp = 0x20,                   // watermark-group items; header "KstVersion" only
  kSfCustomSize = 0x80,              // exactly the items 915-919; header "KstVersion" only
  kSfAllKeys = 0x100,                // every key of the table, filtered by F3 and F4
  kSfSourceCustomSize = 0x200,       // exactly the items 920-924
  kSfDump = 0x800,                   // section "KELPKsdSection", layout-group items
  kSfWorkSection = 0x1000,           // only keys of the work section
  kSfConvert = 0x2000,               // read from the UI-language section, write to the printer's
  kSfQuiet = 0x8000,                 // no message on a header mismatch
  kSfLanguageSection = 0x10000,      // SetFileSave: the UI-language code is the section
  kSfPresetFilterOnWrite = 0x20000,  // load: driver-name section too; engine: preset filter on write
};

// Last-error codes a transfer leaves in the context.
enum SetFileError : INT {
  kSfOk = 0,
  kSfHeaderMismatch = 1,  // foreign or missing section
  kSfUnreadable = 2,
  kSfLocked = 3,  // a locked setting differs
};

// Header keys.
inline constexpr WCHAR kSfKeyVersion[] = TEXT("KstVersion");
inline constexpr WCHAR kSfKeyMachine[] = TEXT("KstMachine");
inline constexpr WCHAR kSfKeyLanguage[] = TEXT("KstLanguage");
inline constexpr WCHAR kSfKeyOsKind[] = TEXT("KstOSKind");
// The value of a header key that is missing.
inline constexpr INT kSfMissing = 0xFFFF;

// Sections and files of their own.
inline constexpr WCHAR kSfDumpSection[] = TEXT("KELPKsdSection");
inline constexpr WCHAR kSfPrinterDumpSection[] = TEXT("KELPPrnSection");
inline constexpr WCHAR kSfDumpFileName[] = TEXT("KC10T732.txt");

// Message ids of the user-interface strings shown on a refused file.
inline constexpr UINT kSfMessageForeignFile = 10023;
inline constexpr UINT kSfMessageLockConflict = 12041;

// The mode without the given bits is exactly `bits`.
constexpr bool SetFileModeIs(DWORD mode, DWORD bits, DWORD ignored = 0) { return (mode & ~ignored) == bits; }
// A plain read or write: the direction bit alone (a quiet one included).
constexpr bool SetFilePlainRead(DWORD mode) { return SetFileModeIs(mode, kSfRead, kSfQuiet); }
constexpr bool SetFilePlainWrite(DWORD mode) { return SetFileModeIs(mode, kSfWrite, kSfQuiet); }

#include "common/storage/stored_options.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/lookup/key_value_sets.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/paths/ini_text.h"
#include "common/paths/printer_data.h"
#include "common/storage/custom_media.h"
#include "common/storage/font_lists.h"
#include "common/storage/lock_data.h"
#include "common/storage/stored_user_code.h"
#include "common/storage/user_permissions.h"
#include "common/sys/locks.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/capability_set.h"
#include "common/tables/option_ids.h"
#include "common/text/text_convert.h"

namespace {

constexpr WORD kFirstStoredId = 35;
constexpr WORD kHeaderFirst = 697;
constexpr WORD kHeaderLast = 722;
constexpr WORD kSpecialFirst = 1169;  // wdmSpecial1..16: counted, not read
constexpr WORD kSpecialLast = 1184;
constexpr WORD kSpecialFuncFirst = 1185;  // wdmSpecial1Func0..wdmSpecial2Func7: from the capability set
constexpr WORD kSpecialFuncLast = 1200;
constexpr WORD kLockWorkFirst = 1201;  // lock work keys: not read
constexpr WORD kLockWorkLast = 1216;
constexpr WORD kCustomFuncFirst = 1462;
constexpr WORD kCustomFuncLast = 1493;
constexpr WORD kCustomMediaFirst = 1495;
constexpr WORD kCustomMediaLast = 1543;
constexpr WORD kActionFirst = 211;
constexpr WORD kActionLast = 226;
constexpr WORD kConfigFirst = 10001;
constexpr WORD kConfigLast = 10434;
constexpr WORD kCopyProtectChar = 524;
constexpr WORD kAuthUserName = 1112;
constexpr WORD kServerLogCode = 10001;
constexpr WORD kLogCodeUse = 10002;
constexpr WORD kLogCode = 10003;
constexpr WORD kLogging = 10275;
constexpr WORD kLockDefaultBit = 10418;  // kdmLock000InfoBitDefault

// The packed groups of printer data: first and last member, packed name and
// the value type that covers the word.
struct PackedGroup {
  WORD first;
  WORD last;
  const WCHAR* name;
  UINT valueType;
};
constexpr PackedGroup kPackedGroups[] = {
    {10386, 10417, TEXT("kdmLockInfo"), kVtU32},
    {10418, 10425, TEXT("kdmLock000InfoBit"), kVtU8},
    {10426, 10433, TEXT("kdmLock001InfoBit"), kVtU8},
};
constexpr const WCHAR* kActionPackedName = TEXT("kdmAction");

void LoadFontLists(HANDLE printer, DriverContext* ctx) { StoreLoadFontLists(printer, ctx); }
int SaveFontLists(HANDLE printer, DriverContext* ctx, BOOL fromDescription) {
  return fromDescription ? StoreSaveDefaultFontLists(printer, ctx) : StoreSaveFontLists(printer, ctx);
}

// The outcome of a save of several values: 1 until one fails, and then the
// error of the first write that failed, handed back as the last error when
// the save ends (calls after it may have changed the thread's last error).
class SaveOutcome {
 public:
  void Add(int ok) {
    if (ok || !result_) {
      if (!ok) result_ = 0;
      return;
    }
    result_ = 0;
    error_ = GetLastError();
    if (error_ == ERROR_SUCCESS) error_ = ERROR_WRITE_FAULT;
  }
  int Finish() const {
    if (!result_) SetLastError(error_);
    return result_;
  }

 private:
  int result_ = 1;
  DWORD error_ = ERROR_SUCCESS;
};
void LoadLockDefaults(HANDLE printer, DriverContext* ctx) { StoreReadLockDefaults(printer, ctx); }
void LoadPermissions(HANDLE, DriverContext* ctx) {
  StoreLoadUserFunctionPermissions(ctx);
  StoreLoadSettingsEnabledFlag(ctx);
}

WORD IdOf(const OptionKey* key) { return static_cast<WORD>(key->id); }

UINT TypeOf(const OptionKey* key) { return TblValueType(key->typeCode); }
UINT SizeOf(const OptionKey* key) { return TblTypeSize(key->typeCode); }
UINT SectionOf(const OptionKey* key) { return TblKeySection(key->typeCode); }

const PackedGroup* PackedGroupOf(WORD id) {
  for (const PackedGroup& g : kPackedGroups)
    if (id >= g.first && id <= g.last) return &g;
  return nullptr;
}

// While a packed value is read or written, the first key of its group carries
// the packed name and a type covering the whole word.
class PackedView {
 public:
  PackedView(OptionKey* key, const WCHAR* name, UINT valueType)
      : key_(key), name_(key->valueName), typeCode_(key->typeCode) {
    UINT size = valueType == kVtU32 || valueType == kVtI32   ? 4
                : valueType == kVtU16 || valueType == kVtS16 ? 2
                                                             : 1;
    key->valueName = name;
    key->typeCode = TblMakeTypeCode(SectionOf(key), valueType, size);
  }
  ~PackedView() { Restore(); }
  void Restore() {
    key_->valueName = name_;
    key_->typeCode = typeCode_;
  }

 private:
  OptionKey* key_;
  const WCHAR* name_;
  UINT64 typeCode_;
};

bool CustomMediaInUse(DriverContext* ctx) { return StoreCustomMediaInUse(ctx) != FALSE; }

// The INI section of a key: its own, or the printer's name. Null when that
// name is empty: nothing is read or written under an empty section.
const WCHAR* IniSectionOf(DriverContext* ctx, const OptionKey* key) {
  if (key->iniSection && key->iniSection[0]) return key->iniSection;
  const WCHAR* printer = CtxGetPrinterName(ctx);
  return printer && printer[0] ? printer : nullptr;
}

// The section that the INI read and write of a key work under. Null when
// they have nothing to do, with the answer they give in `answer`: 1 for a key
// without a value name or a path without a drive, 0 for an empty section.
const WCHAR* IniSectionFor(DriverContext* ctx, const OptionKey* key, const WCHAR* iniPath, int& answer) {
  answer = 1;
  if (!key || !key->valueName || !SysHasDrive(iniPath)) return nullptr;
  answer = 0;
  return IniSectionOf(ctx, key);
}

// Truncates a parsed number to the key's width: by value type, else by field size.
UINT64 Truncate(const OptionKey* key, LONGLONG n) {
  switch (TypeOf(key)) {
    case kVtS8:
      return static_cast<UINT32>(static_cast<INT32>(static_cast<signed char>(n)));
    case kVtS16:
      return static_cast<UINT32>(static_cast<INT32>(static_cast<SHORT>(n)));
    case kVtU8:
      return static_cast<BYTE>(n);
    case kVtU16:
      return static_cast<WORD>(n);
    case kVtI32:
    case kVtU32:
      return static_cast<UINT32>(n);
    default:
      break;
  }
  switch (SizeOf(key)) {
    case 1:
      return static_cast<BYTE>(n);
    case 2:
      return static_cast<WORD>(n);
    case 4:
      return static_cast<UINT32>(n);
    default:
      return 0;
  }
}

bool IsTextType(UINT vt) { return vt >= 7 && vt <= 12; }
bool IsStringType(UINT vt) { return vt >= 13 && vt <= 15; }

// Bytes a scalar key occupies in printer data.
UINT ScalarBytes(UINT vt) {
  if (vt == kVtS8 || vt == kVtU8) return 1;
  if (vt == kVtS16 || vt == kVtU16) return 2;
  return 4;
}

// Forces the last character of a text field to zero, so that a stored value
// without its terminator cannot run past the field.
void TerminateText(BYTE* field, UINT size, UINT vt) {
  if (size == 0) return;
  if (TblIsWideType(vt) || vt == kVtWideString || vt == kVtWideString2) {
    if (size >= 2) field[(size & ~1u) - 1] = field[(size & ~1u) - 2] = 0;
  } else if (TblIsAnsiType(vt) || vt == kVtAnsiString) {
    field[size - 1] = 0;
  }
}

const WCHAR* ModelIni(DriverContext* ctx, const WCHAR* iniPath) {
  return iniPath ? iniPath : CtxGetModelIniPath(ctx);
}

}  // namespace

StoreHooks& StoreGetHooks() {
  static StoreHooks hooks = StoreDefaultHooks();
  return hooks;
}

BOOL StoreIsByNameKey(const OptionKey* key) {
  if (!key || !key->info || !key->info->name || !key->info->name[0]) return FALSE;
  const WORD id = IdOf(key);
  return id >= kStoreByNameFirst && id <= kStoreByNameLast && !TblIsSecretKey(id);
}

BOOL StoreIsSettingsFileKey(const OptionKey* key) {
  if (!key) return FALSE;
  WORD id = IdOf(key);
  return id >= kConfigFirst && id <= kConfigLast && !TblListHasValue(kValueListConfigKeysExcluded, id);
}

// ---- one key in printer data

int StoreWriteKeyToPrinterData(HANDLE printer, DriverContext* ctx, OptionKey* key) {
  if (!key || !key->valueName) return 1;
  UINT vt = TypeOf(key);
  UINT size = SizeOf(key);
  DWORD type = IdOf(key) == kLogging ? REG_DWORD : REG_BINARY;
  if (TblIsStoredEmptied(IdOf(key))) {
    // Written emptied: a clear value stored before is overwritten.
    const UINT bytes = vt == 14 ? size * sizeof(WCHAR) : (size ? size : 4);
    auto* zeros = static_cast<BYTE*>(SysAllocZero(bytes));
    if (!zeros) return 0;
    const BOOL ok =
        StoreWritePrinterDataTyped(printer, zeros, bytes, IsStringType(vt) ? REG_SZ : type, key->valueName);
    SysFree(zeros);
    return ok ? 1 : 0;
  }
  if (IsTextType(vt)) {
    const BYTE* field = OptGetValuePtr(ctx, key);
    if (!field || size == 0) return 0;
    return StoreWritePrinterDataTyped(printer, field, size, type, key->valueName) ? 1 : 0;
  }
  if (IsStringType(vt)) {
    const BYTE* field = OptGetValuePtr(ctx, key);
    if (!field || size == 0) return 0;
    if (vt != 14) return StoreWritePrinterDataTyped(printer, field, size, REG_SZ, key->valueName) ? 1 : 0;
    auto* wide = static_cast<WCHAR*>(SysAllocZero((size + 1) * sizeof(WCHAR)));
    if (!wide) return 0;
    MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(field), static_cast<int>(size), wide,
                        static_cast<int>(size));
    BOOL ok = StoreWritePrinterDataTyped(printer, wide, size, REG_SZ, key->valueName);
    SysFree(wide);
    return ok ? 1 : 0;
  }
  UINT64 raw = OptLoadRaw(ctx, key);
  DWORD value = TblIsBitType(vt) ? (raw ? 1 : 0) : static_cast<DWORD>(raw);
  // Little-endian: the low bytes are the value of a 1- or 2-byte key.
  BYTE bytes[4];
  std::memcpy(bytes, &value, 4);
  UINT n = TblIsBitType(vt) ? 4 : ScalarBytes(vt);
  return StoreWritePrinterDataTyped(printer, bytes, n, type, key->valueName) ? 1 : 0;
}

namespace {

BOOL ReadValue(HANDLE printer, OptionKey* key, void* buffer, DWORD size, DWORD* got, DWORD mode,
               void* server) {
  if (mode & kStoreModeServer) {
    const auto serverRead = StoreGetHooks().serverRead;
    if (!serverRead) return FALSE;
    DWORD type = IdOf(key) == kLogging ? REG_DWORD : REG_BINARY;
    return serverRead(printer, key->valueName, type, buffer, size, got, server);
  }
  return PathReadPrinterDataSized(printer, buffer, size, key->valueName, got);
}

}  // namespace

int StoreReadKeyFromPrinterData(HANDLE printer, DriverContext* ctx, OptionKey* key, DWORD mode,
                                void* server) {
  if (!key || !key->valueName || TblIsUserCodeKey(IdOf(key))) return 1;
  UINT vt = TypeOf(key);
  if (TblIsBitType(vt)) {
    BYTE bytes[4] = {};
    DWORD got = 0;
    if (!ReadValue(printer, key, bytes, 4, &got, mode, server)) return 0;
    DWORD value = 0;
    std::memcpy(&value, bytes, 4);
    OptStoreRaw(ctx, key, value ? 1 : 0);
    return 1;
  }
  UINT size = SizeOf(key);
  BYTE* field = OptGetValuePtr(ctx, key);
  if (size == 0 || !field) return 0;
  auto* buffer = static_cast<BYTE*>(SysAllocZero(size));
  if (!buffer) return 0;
  DWORD got = 0;
  int result = 0;
  if (ReadValue(printer, key, buffer, size, &got, mode, server)) {
    // The field takes the stored bytes, zero-filled where the value is shorter.
    std::memset(field, 0, size);
    std::memcpy(field, buffer, got < size ? got : size);
    TerminateText(field, size, vt);
    result = 1;
  }
  SysFree(buffer);
  return result;
}

// ---- one key in an INI file or a settings-file text

namespace {

// Where the INI read of a key takes its text from: the profile functions on a
// file section, or a section text of a settings file with its cursor.
struct IniSource {
  const WCHAR* section;
  const WCHAR* path;
  bool inMemory;
  const char* text;
  DWORD* cursor;
  const IniSectionIndex* index = nullptr;  // of `text`, when the caller made one

  DWORD Read(const WCHAR* name, const WCHAR* fallback, WCHAR* out, DWORD size) const {
    if (!inMemory) return SysIniReadString(section, name, fallback, out, size, path);
    WORD capacity = static_cast<WORD>(size > 0xFFFF ? 0xFFFF : size);
    if (index)
      index->GetValue(name, fallback, out, capacity, cursor);
    else
      SetFileGetValue(name, fallback, out, capacity, text, cursor);
    return SysTextLength(out);
  }
};

// Reads one key; `taken` tells whether a value was stored.
int ReadKeyFrom(DriverContext* ctx, OptionKey* key, const IniSource& source, bool& taken) {
  taken = false;
  UINT vt = TypeOf(key);
  UINT size = SizeOf(key);
  if (IsTextType(vt) || IsStringType(vt)) {
    // Room for the field's text and for the stand-in default below.
    DWORD chars = size + 16;
    auto* text = static_cast<WCHAR*>(SysAllocZero(chars * sizeof(WCHAR)));
    auto* fallback = static_cast<WCHAR*>(SysAllocZero(chars * sizeof(WCHAR)));
    if (!text || !fallback) {
      SysFree(text);
      SysFree(fallback);
      return 0;
    }
    // Two texts keep an empty stored value: the default then is a text that
    // no field can hold, so that "missing" and "empty" differ.
    bool keepEmpty = IdOf(key) == kCopyProtectChar || IdOf(key) == kAuthUserName;
    if (keepEmpty)
      for (UINT i = 0; i < size + 9; ++i) fallback[i] = TEXT('*');
    source.Read(key->valueName, fallback, text, chars);
    int result = 1;
    if (keepEmpty) {
      if (lstrcmpW(text, fallback) != 0) {
        OptSetString(ctx, key, text);
        taken = true;
      }
    } else if (text[0]) {
      if (IsTextType(vt)) {
        OptSetString(ctx, key, text);
        taken = true;
      } else if (BYTE* field = OptGetValuePtr(ctx, key)) {
        std::memset(field, 0, size);
        if (vt == kVtAnsiString)
          WideCharToMultiByte(CP_ACP, 0, text, -1, reinterpret_cast<char*>(field), static_cast<int>(size),
                              nullptr, nullptr);
        else
          std::memcpy(
              field, text,
              (SysTextLength(text) * sizeof(WCHAR) < size ? SysTextLength(text) * sizeof(WCHAR) : size));
        TerminateText(field, size, vt);
        taken = true;
      } else {
        result = 0;
      }
    }
    SysFree(text);
    SysFree(fallback);
    return result;
  }
  WCHAR text[16] = {};
  source.Read(key->valueName, TEXT(""), text, 16);
  if (!text[0]) return 1;
  UINT64 value = Truncate(key, StrParseDecimal(text));
  if (TblIsBitType(vt)) value = value ? 1 : 0;
  OptStoreRaw(ctx, key, value);
  taken = true;
  return 1;
}

// The INI text of a key: `small` for a number, an allocated block (which the
// caller frees) for a text; null when memory runs out.
WCHAR* KeyText(DriverContext* ctx, OptionKey* key, WCHAR (&small)[24]) {
  UINT vt = TypeOf(key);
  UINT size = SizeOf(key);
  if (IsTextType(vt) || IsStringType(vt)) {
    DWORD chars = size + 2;
    auto* text = static_cast<WCHAR*>(SysAllocZero(chars * sizeof(WCHAR)));
    if (!text) return nullptr;
    if (TblIsStoredEmptied(IdOf(key))) return text;  // an INI holds it emptied
    if (IsTextType(vt)) {
      OptGetString(ctx, key, text, chars);
    } else if (const BYTE* field = OptGetValuePtr(ctx, key)) {
      if (vt == kVtAnsiString)
        MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(field), static_cast<int>(size), text,
                            static_cast<int>(chars - 1));
      else
        std::memcpy(text, field, size);
    }
    return text;
  }
  UINT64 raw = OptLoadRaw(ctx, key);
  switch (vt) {
    case kVtI32:
      wsprintfW(small, TEXT("%ld"), static_cast<INT32>(static_cast<UINT32>(raw)));
      break;
    case kVtU8:
    case kVtU16:
      wsprintfW(small, TEXT("%u"), static_cast<UINT32>(raw));
      break;
    case kVtU32:
      wsprintfW(small, TEXT("%lu"), static_cast<UINT32>(raw));
      break;
    default:
      wsprintfW(small, TEXT("%d"),
                TblIsBitType(vt) ? (raw ? 1 : 0) : static_cast<INT32>(static_cast<UINT32>(raw)));
      break;
  }
  return small;
}

}  // namespace

int StoreReadKeyFromIni(DriverContext* ctx, OptionKey* key, const WCHAR* iniPath) {
  int answer = 0;
  const WCHAR* section = IniSectionFor(ctx, key, iniPath, answer);
  if (!section) return answer;
  bool taken = false;
  return ReadKeyFrom(ctx, key, IniSource{section, iniPath, false, nullptr, nullptr}, taken);
}

int StoreReadKeyFromIniText(DriverContext* ctx, OptionKey* key, const char* sectionText, DWORD* cursor,
                            BOOL* taken) {
  return StoreReadKeyFromIndexedText(ctx, key, sectionText, nullptr, cursor, taken);
}

int StoreReadKeyFromIndexedText(DriverContext* ctx, OptionKey* key, const char* sectionText,
                                const IniSectionIndex* index, DWORD* cursor, BOOL* taken) {
  if (taken) *taken = FALSE;
  if (!key || !key->valueName) return 1;
  bool got = false;
  int result = ReadKeyFrom(ctx, key, IniSource{nullptr, nullptr, true, sectionText, cursor, index}, got);
  if (taken) *taken = got ? TRUE : FALSE;
  return result;
}

namespace {

// A key's section and text in the INI at `iniPath`, handed to `put(section,
// text)`; the answer of IniSectionFor when there is nothing to write.
template <typename Put>
int PutKeyText(DriverContext* ctx, OptionKey* key, const WCHAR* iniPath, Put put) {
  int answer = 0;
  const WCHAR* section = IniSectionFor(ctx, key, iniPath, answer);
  if (!section) return answer;
  WCHAR small[24];
  WCHAR* text = KeyText(ctx, key, small);
  if (!text) return 0;
  const bool ok = put(section, text);
  if (text != small) SysFree(text);
  return ok ? 1 : 0;
}

}  // namespace

int StoreWriteKeyToIni(HANDLE, DriverContext* ctx, OptionKey* key, const WCHAR* iniPath) {
  return PutKeyText(ctx, key, iniPath, [&](const WCHAR* section, const WCHAR* text) {
    return SysIniWriteString(section, key->valueName, text, iniPath) != FALSE;
  });
}

int StoreAddKeyToIniBatch(DriverContext* ctx, OptionKey* key, const WCHAR* iniPath, SysIniBatch* batch) {
  return PutKeyText(ctx, key, iniPath, [&](const WCHAR* section, const WCHAR* text) {
    return batch->Add(section, key->valueName, text);
  });
}

int StoreWriteKeyToIniText(DriverContext* ctx, OptionKey* key, IniOutBuffer* out) {
  if (!key || !key->valueName) return 1;
  WCHAR small[24];
  WCHAR* text = KeyText(ctx, key, small);
  if (!text) return 0;
  int ok = SetFileAppendKey(out, key->valueName, text);
  if (text != small) SysFree(text);
  return ok;
}

int StoreSaveKey(HANDLE printer, DriverContext* ctx, OptionKey* key, const WCHAR* iniPath) {
  if (!key) return 1;
  if (key->storageKind == kStorageNormal && SectionOf(key) == kSectionPrinter)
    return StoreWriteKeyToPrinterData(printer, ctx, key);
  if (key->storageKind == kStorageModelIni)
    return StoreWriteKeyToIni(printer, ctx, key, ModelIni(ctx, iniPath));
  return 1;
}

namespace {

// Under its key name: the value name is swapped for the call.
int ByName(HANDLE printer, DriverContext* ctx, OptionKey* key, bool write) {
  if (!key || !key->info || !key->info->name) return 0;
  const WCHAR* own = key->valueName;
  key->valueName = key->info->name;
  int result = write ? StoreWriteKeyToPrinterData(printer, ctx, key)
                     : StoreReadKeyFromPrinterData(printer, ctx, key, kStoreModeNormal, nullptr);
  key->valueName = own;
  return result;
}

// A key of the by-name modes, read from or written to the printer's section
// of the model INI under its key name; the value name is put back afterwards.
int ByNameInIni(DriverContext* ctx, OptionKey* key, bool write) {
  const WCHAR* own = key->valueName;
  key->valueName = key->info->name;
  const WCHAR* ini = CtxGetModelIniPath(ctx);
  int result = write ? StoreWriteKeyToIni(nullptr, ctx, key, ini) : StoreReadKeyFromIni(ctx, key, ini);
  key->valueName = own;
  return result;
}

// Mode 2 offers the key to the feature modules (event 4 or 5); TRUE when it is
// one of the by-name keys and no module kept it out.
template <CtxEvent E>
bool TakenByName(DriverContext* ctx, OptionKey* key, DWORD mode) {
  if (!StoreIsByNameKey(key)) return false;
  StoreKeyEventBlock block{mode, key, 0};
  CtxSendEvent<E>(ctx, &block);
  return block.veto != 1;
}

}  // namespace

int StoreReadKeyByName(HANDLE printer, DriverContext* ctx, OptionKey* key) {
  return ByName(printer, ctx, key, false);
}
int StoreWriteKeyByName(HANDLE printer, DriverContext* ctx, OptionKey* key) {
  return ByName(printer, ctx, key, true);
}

// ---- packed values

int StoreSavePackedKeys(HANDLE printer, DriverContext* ctx, OptionKey* first, UINT valueType,
                        const WCHAR* packedName) {
  if (!first) return 1;
  PackedView view(first, packedName, valueType);
  return StoreSaveKey(printer, ctx, first, nullptr);
}

int StoreLoadPackedKeys(HANDLE printer, DriverContext* ctx, OptionKey* first, int source, UINT valueType,
                        const WCHAR* packedName, WORD firstId, WORD lastId) {
  if (!first) return 1;
  int read = 0;
  {
    PackedView view(first, packedName, valueType);
    if (source == 1 || source == 3) {
      // A missing INI value reads nothing: that is a failed read here.
      const WCHAR* ini = CtxGetModelIniPath(ctx);
      const WCHAR* section = IniSectionOf(ctx, first);
      WCHAR probe[16] = {};
      if (section && SysHasDrive(ini) && SysIniReadString(section, packedName, TEXT(""), probe, 16, ini) > 0)
        read = StoreReadKeyFromIni(ctx, first, ini);
    } else {
      read = StoreReadKeyFromPrinterData(printer, ctx, first, kStoreModeNormal, nullptr);
    }
  }
  if (read) return 1;
  // Rebuilt from its members, each under its own name, and written back. Loads
  // that share the mutex may rebuild it at once: each writes the same value,
  // and the printer's data takes each write whole.
  for (WORD id = firstId; id <= lastId; ++id) {
    OptionKey* member = OptFindKey(ctx, id);
    if (!member || !member->valueName) continue;
    if (source == 2)
      StoreReadKeyFromPrinterData(printer, ctx, member, kStoreModeNormal, nullptr);
    else
      StoreReadKeyFromIni(ctx, member, CtxGetModelIniPath(ctx));
  }
  StoreSavePackedKeys(printer, ctx, first, valueType, packedName);
  return 1;
}

// ---- loads

int StoreLoadKeysEx(HANDLE printer, DriverContext* ctx, int section, DWORD mode, void* server) {
  if (!ctx || !ctx->keys || !ctx->settings) return 0;
  // A plain load reads printer data and the model INI and writes back only
  // values it rebuilt from what it read: the loads of this process share one
  // hold of the mutex. Loads by key name or through the server
  // connection (which also stores what it reads) hold it alone.
  SysGlobalMutexScope lock(ctx, mode == kStoreModeNormal && !server);
  if (!lock.held()) return 0;
  const ContextWorkArea& w = *ctx->work;
  const bool iniAllowed = (w.settingsMode & 0xFF) != 1 && (w.kind & 0x3010000) == 0;
  const bool customMedia = CustomMediaInUse(ctx);
  OptionKey* actionKey = nullptr;
  int specialCount = 0;
  OptionKeyTable& table = *ctx->keys;
  for (WORD i = kFirstStoredId - 1; i < table.count; ++i) {
    OptionKey* key = &table.keys[i];
    WORD id = IdOf(key);
    if (id >= kHeaderFirst && id <= kHeaderLast) continue;
    if (mode == kStoreModeByKeyName) {
      if (!TakenByName<kEventStoreReadKey>(ctx, key, mode)) continue;
      if (section != kStoreAllSections && SectionOf(key) != static_cast<UINT>(section)) continue;
      if (iniAllowed) ByNameInIni(ctx, key, false);
      continue;
    }
    if (section != kStoreAllSections && SectionOf(key) != static_cast<UINT>(section)) continue;
    if (id == kLogCode) {
      // Not in the printer's data: the reading user's protected copy.
      if (mode == kStoreModeNormal && !server && iniAllowed) StoreLoadUserCode(ctx);
      continue;
    }
    if (id >= kSpecialFirst && id <= kSpecialLast) {
      if (SectionOf(key) == kSectionWork && CtxHasCapability(id - kSpecialFirst)) ++specialCount;
      continue;
    }
    if (id >= kLockWorkFirst && id <= kLockWorkLast) {
      if (id == kLockWorkFirst) CtxUcfAction(ctx, 312);
      continue;
    }
    if (id >= kSpecialFuncFirst && id <= kSpecialFuncLast) {
      OptSetRaw(ctx, id, CtxHasCapability(id - kSpecialFuncFirst) ? 1 : 0);
      continue;
    }
    if (SectionOf(key) == kSectionPrinter && key->storageKind == kStorageNormal) {
      if (const PackedGroup* g = PackedGroupOf(id)) {
        if (id == g->first)
          StoreLoadPackedKeys(printer, ctx, key, 2, g->valueType, g->name, g->first, g->last);
        continue;
      }
      if (customMedia && id >= kCustomMediaFirst && id <= kCustomMediaLast) {
        if (id == kCustomMediaFirst) StoreLoadCustomMedia(printer, ctx);
        continue;
      }
      StoreReadKeyFromPrinterData(printer, ctx, key, mode, server);
      continue;
    }
    if (key->storageKind == kStorageModelIni && iniAllowed) {
      if (id >= kActionFirst && id <= kActionLast) {
        if (id == kActionFirst) actionKey = key;
        continue;
      }
      StoreReadKeyFromIni(ctx, key, CtxGetModelIniPath(ctx));
    }
  }
  if (actionKey) {
    const WCHAR* ini = CtxGetModelIniPath(ctx);
    const WCHAR* name = IniSectionOf(ctx, actionKey);
    WCHAR probe[16] = {};
    bool packedThere = name && SysIniReadString(name, kActionPackedName, TEXT(""), probe, 16, ini) > 0;
    if (packedThere) {
      PackedView view(actionKey, kActionPackedName, kVtU16);
      StoreReadKeyFromIni(ctx, actionKey, ini);
    } else {
      // An older printer keeps one INI key per action: read them and write
      // the packed value, which the next load finds (under the lock of the
      // INI writers; loads that do it at once write the same value).
      for (WORD id = kActionFirst; id <= kActionLast; ++id) {
        OptionKey* member = OptFindKey(ctx, id);
        if (member && member->storageKind == kStorageModelIni) StoreReadKeyFromIni(ctx, member, ini);
      }
      StoreSavePackedKeys(printer, ctx, actionKey, kVtU16, kActionPackedName);
    }
  }
  StoreSectionEventBlock done{section, mode};
  CtxSendEvent<kEventStoreLoaded>(ctx, &done);
  if (OptGetRaw(ctx, kLockDefaultBit)) LoadLockDefaults(printer, ctx);
  if (specialCount) LoadPermissions(printer, ctx);
  return 1;
}

int StoreLoadKeys(HANDLE printer, DriverContext* ctx, int section, DWORD mode) {
  return StoreLoadKeysEx(printer, ctx, section, mode, nullptr);
}

int StoreLoadSections(HANDLE printer, int which, DriverContext* ctx) {
  if (which == kStoreAllSections) {
    StoreLoadKeys(printer, ctx, kStoreAllSections, kStoreModeNormal);
  } else if (which == kStoreDocumentSections) {
    StoreLoadKeys(printer, ctx, kSectionWork, kStoreModeNormal);
    StoreLoadKeys(printer, ctx, kSectionDevmode, kStoreModeNormal);
  } else if (which == kStorePrinterSection) {
    StoreLoadKeys(printer, ctx, kSectionPrinter, kStoreModeNormal);
  }
  if (which == kStoreAllSections || which == kStorePrinterSection) LoadFontLists(printer, ctx);
  return 1;
}

// ---- saves

int StoreSaveKeys(HANDLE printer, DriverContext* ctx, int section, DWORD flags) {
  if (!ctx || !ctx->keys || !ctx->settings) return 0;
  const bool all = (flags & kStoreAllKeys) != 0;
  const DWORD mode = flags & ~kStoreAllKeys;
  SaveOutcome outcome;
  {
    SysGlobalMutexScope lock(ctx);
    if (!lock.held()) return 0;
    const bool customMedia = CustomMediaInUse(ctx);
    const bool remoteWithoutServerCode = CtxIsRemotePrinter(ctx) == 1 && OptGetRaw(ctx, kServerLogCode) == 0;
    const bool changedOnly =
        (ctx->work->settingsMode & 0xFF) == 0 && section == kSectionPrinter && ctx->work->baseline && !all;
    OptionKey* actionKey = nullptr;
    OptionKeyTable& table = *ctx->keys;
    for (WORD i = 0; i < table.count; ++i) {
      OptionKey* key = &table.keys[i];
      WORD id = IdOf(key);
      if (mode == kStoreModeCustomFuncs && (id < kCustomFuncFirst || id > kCustomFuncLast)) continue;
      const bool mediaKey = id >= kCustomMediaFirst && id <= kCustomMediaLast;
      if (mode == kStoreModeSettingsFileKeys) {
        if (!StoreIsSettingsFileKey(key) && !(customMedia && mediaKey)) continue;
        if (customMedia && mediaKey && key->storageKind != kStorageModelIni) continue;
      }
      if (mode == kStoreModeByKeyName) {
        if (!TakenByName<kEventStoreWriteKey>(ctx, key, mode)) continue;
        if (section != kStoreAllSections && SectionOf(key) != static_cast<UINT>(section)) continue;
        outcome.Add(ByNameInIni(ctx, key, true));
        continue;
      }
      if (section != kStoreAllSections && SectionOf(key) != static_cast<UINT>(section)) continue;
      if (TblListHasValue(kValueListFontKeys, id)) continue;
      if (const PackedGroup* g = PackedGroupOf(id)) {
        if (id == g->first) outcome.Add(StoreSavePackedKeys(printer, ctx, key, g->valueType, g->name));
        continue;
      }
      if (id == kLogCode) {
        // Kept for the user who changed it, never in the printer's data.
        if (mode == kStoreModeNormal && StoreUserCodeChanged(ctx)) outcome.Add(StoreSaveUserCode(ctx));
        continue;
      }
      if (id == kLogCodeUse && remoteWithoutServerCode) continue;
      if (changedOnly && SectionOf(key) == kSectionPrinter) {
        UINT vt = TypeOf(key);
        if (IsTextType(vt) || IsStringType(vt)) {
          const BYTE* now = OptGetValuePtr(ctx, key);
          const BYTE* base = OptGetBaselineValuePtr(ctx, key);
          if (now && base && std::memcmp(now, base, SizeOf(key)) == 0) continue;
        } else if (OptLoadRaw(ctx, key) == OptLoadBaselineRaw(ctx, key)) {
          continue;
        }
      }
      if (id >= kActionFirst && id <= kActionLast) {
        if (id == kActionFirst) actionKey = key;
        continue;
      }
      outcome.Add(StoreSaveKey(printer, ctx, key, nullptr));
    }
    if (actionKey) outcome.Add(StoreSavePackedKeys(printer, ctx, actionKey, kVtU16, kActionPackedName));
    if (mode == kStoreModeSettingsFileKeys && customMedia) StoreSaveCustomMedia(printer, ctx);
    StoreSectionEventBlock done{section, mode};
    CtxSendEvent<kEventStoreSaved>(ctx, &done);
  }
  if (section == kSectionWork && mode == kStoreModeNormal)
    outcome.Add(StoreSaveKeys(printer, ctx, kSectionWork, kStoreModeByKeyName));
  return outcome.Finish();
}

int StoreSaveDocumentSections(HANDLE printer, DriverContext* ctx) {
  SaveOutcome outcome;
  outcome.Add(StoreSaveKeys(printer, ctx, kSectionWork, kStoreModeNormal));
  outcome.Add(StoreSaveKeys(printer, ctx, kSectionDevmode, kStoreModeNormal));
  return outcome.Finish();
}

int StoreSavePrinterSection(HANDLE printer, DriverContext* ctx) {
  SaveOutcome outcome;
  outcome.Add(StoreSaveKeys(printer, ctx, kSectionPrinter, kStoreModeNormal));
  outcome.Add(SaveFontLists(printer, ctx, FALSE));
  return outcome.Finish();
}

int StoreSavePrinterSectionDefaults(HANDLE printer, DriverContext* ctx) {
  SaveOutcome outcome;
  outcome.Add(StoreSaveKeys(printer, ctx, kSectionPrinter, kStoreModeNormal));
  outcome.Add(SaveFontLists(printer, ctx, TRUE));
  return outcome.Finish();
}

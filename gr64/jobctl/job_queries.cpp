/*
 * Loads the job-control library, agrees on an interface version with it, opens a connection to the
 * printer and copies the requested job strings into their options in the driver context. An item
 * is read in two calls, one for the size and one for the data. The password takes a further route
 * through two secure connections before it is stored. The printer connection is closed before the
 * tables are disposed, and the module is unloaded last. Separate helpers clear a single option and
 * check returned text.
 */
#include "gr64/jobctl/job_queries.h"

#include <cstring>

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/derived/input_char.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/printer_data.h"
#include "common/plugins/job_control_ops.h"
#include "common/sys/memory.h"
#include "common/tables/capability_set.h"
#include "common/tables/job_items.h"
#include "common/tables/option_key.h"
#include "common/text/text_convert.h"

namespace {

constexpr WCHAR kUnknownOwner[] = TEXT("UNKNOWN");
constexpr DWORD kUserNameChars = 256;
// 512 bytes are 256 UTF-16 units, so a password has at most 255 characters and its terminator.
constexpr DWORD kSecureReadBytes = 512;
constexpr DWORD kTextKind = 1;
constexpr DWORD kKindText = 1, kKindUser = 2, kKindMachine = 3, kKindPlain = 4;
constexpr DWORD kRequestUser = 256, kRequestMachine = 257;
constexpr DWORD kSecureModeBit = 0x1;
constexpr WCHAR kSecureModeValue[] = TEXT("AuthenticationSecureMode");
constexpr DWORD kMaxTransform = 4096;

// A block of the heap for an answer of the job-control library: it may hold
// the authentication password or the network key, so it is wiped as it goes.
struct Block {
  // A request for no bytes still takes one, so a null p means that the allocation failed; users
  // test p before they touch it.
  explicit Block(SIZE_T bytes) : p(static_cast<BYTE*>(SysAllocZero(bytes ? bytes : 1))) {}
  ~Block() { SysFreeWiped(p); }
  BYTE* p;
};

bool HasControl(const WCHAR* text) {
  for (; *text; ++text)
    if (TblIsJobTextControl(*text)) return true;
  return false;
}

// The job's owner, unless the spooler does not know it; else the user of the
// rendering process.
bool JobUserName(HANDLE printer, DWORD jobId, WCHAR (&name)[kUserNameChars + 1]) {
  name[0] = 0;
  DWORD needed = 0;
  // This call has no buffer and only reports the size. With job id 0 it is skipped, needed stays 0
  // and the process user is taken.
  if (jobId) GetJobW(printer, jobId, 1, nullptr, 0, &needed);
  if (needed >= sizeof(JOB_INFO_1W)) {
    Block job(needed);
    if (job.p && GetJobW(printer, jobId, 1, job.p, needed, &needed)) {
      const WCHAR* owner = reinterpret_cast<JOB_INFO_1W*>(job.p)->pUserName;
      if (owner && owner[0] && lstrcmpW(owner, kUnknownOwner) != 0) {
        lstrcpynW(name, owner, kUserNameChars + 1);
        return true;
      }
    }
  }
  DWORD chars = kUserNameChars + 1;
  return GetUserNameW(name, &chars) && name[0];
}

// Succeeds only for a REG_BINARY value of exactly 15 bytes: a longer one makes the query itself
// fail, a shorter one fails the size test.
bool MachineValue(BYTE (&value)[kJobCtlMachineValueBytes]) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kJobCtlMachineValueKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  DWORD type = 0, size = sizeof value;
  const LSTATUS status = RegQueryValueExW(key, kJobCtlMachineValueName, nullptr, &type, value, &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_BINARY && size == sizeof value;
}

void StoreItem(DriverContext* ctx, const JobCtlItemRow& row, const WCHAR* text) {
  OptionKey* key = OptFindKey(ctx, row.option);
  if (!key) return;
  if (row.item == kJobItemTelLine) {
    DWORD value = 0;
    // Takes the leading digits and stops at the first other character: "12-34" stores 12, and text
    // without a leading digit stores 0.
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<DWORD>(*text - '0');
    OptStoreRaw(ctx, key, value);
  } else {
    OptSetString(ctx, key, text);
  }
}

}  // namespace

DWORD JobCtlGetItem(const JobCtlOps* ops, void* connection, DWORD item, DWORD kind, void* buffer, DWORD size,
                    DWORD* needed) {
  return ops->getItem(connection, item, kind, buffer, size, needed);
}

int JobCtlReadItemAnsi(WORD, const JobCtlOps* ops, void* connection, DWORD item, DWORD kind, DWORD size,
                       const WCHAR*, char* text, DWORD* needed, WCHAR* wide) {
  text[0] = 0;
  if (wide) wide[0] = 0;
  const DWORD chars = size / sizeof(WCHAR);
  if (chars < 2) return 0;
  DWORD want = 0;
  const DWORD status = JobCtlGetItem(ops, connection, item, kind, nullptr, 0, &want);
  // Set before the answer is judged, so the caller learns the size even when the item is then
  // skipped.
  if (needed) *needed = want;
  if (status == kJobCtlNoItem || want == 0) return 0;
  // A size no item can have is a bad answer: the item is skipped.
  if (want > kJobCtlMaxAnswerBytes) return 0;
  // The block is never smaller than size, because chars units are copied out of it below whatever
  // length the library reported. The extra unit is not offered to the library and stays zero as an
  // end mark.
  const DWORD bytes = want > size ? want : size;
  Block buffer(bytes + sizeof(WCHAR));
  if (!buffer.p || JobCtlGetItem(ops, connection, item, kind, buffer.p, bytes, &want) != 0) return 0;
  auto* answer = reinterpret_cast<WCHAR*>(buffer.p);
  answer[chars - 1] = 0;
  if (wide) std::memcpy(wide, answer, chars * sizeof(WCHAR));
  StrWideToAnsi(text, answer, static_cast<int>(chars));
  return 1;
}

int JobCtlReadItemWide(const JobCtlOps* ops, DWORD item, DWORD size, WCHAR* text, void* connection) {
  text[0] = 0;
  const DWORD chars = size / sizeof(WCHAR);
  DWORD attributes = 0;
  if (chars < 2 || ops->getItemAttributes(connection, item, &attributes) != 0 ||
      !(attributes & kJobCtlAttrHasValue))
    return 0;
  DWORD want = 0;
  const DWORD status = JobCtlGetItem(ops, connection, item, kTextKind, nullptr, 0, &want);
  if ((status != 0 && status != kJobCtlMoreData) || want == 0 || want > kJobCtlMaxAnswerBytes) return 0;
  const DWORD bytes = want > size ? want : size;
  Block buffer(bytes + sizeof(WCHAR));
  if (!buffer.p || JobCtlGetItem(ops, connection, item, kTextKind, buffer.p, bytes, &want) != 0) return 0;
  // Copies all chars units, not just the string, so the destination needs room for size bytes even
  // when the answer is short.
  std::memcpy(text, buffer.p, chars * sizeof(WCHAR));
  text[chars - 1] = 0;
  return 1;
}

// A missing or empty printer value counts as off, and only bit 0 is looked at: a stored 3 is on, a
// stored 2 is off.
int JobCtlSecureModeOn(HANDLE printer) {
  DWORD value = 0, got = 0;
  if (!PathReadPrinterDataSized(printer, &value, sizeof value, kSecureModeValue, &got) || got == 0) return 0;
  return (value & kSecureModeBit) ? 1 : 0;
}

// Sends what the kind of secure connection calls for. Kinds other than user and machine send
// nothing and answer 0, so a plain connection goes on without credentials.
DWORD JobCtlSendCredentials(DWORD kind, const JobCtlSecureOps* secure, const JobCtlOps* ops,
                            void* secureConnection, void* connection) {
  if (kind == kKindUser) {
    // The user name and the network key, one after the other, each ended.
    const JobCtlItemRow* name = TblFindJobItem(kJobItemAuthUserName);
    const JobCtlItemRow* key = TblFindJobItem(kJobItemAuthNetworkKey);
    const DWORD nameChars = name->readBytes / sizeof(WCHAR), keyChars = key->readBytes / sizeof(WCHAR);
    // Room for both items at full length: the name with its end takes at most nameChars units, so
    // the key read at text + first still fits.
    Block both((nameChars + keyChars) * sizeof(WCHAR));  // wiped as it goes
    if (!both.p) return ERROR_NOT_ENOUGH_MEMORY;
    auto* text = reinterpret_cast<WCHAR*>(both.p);
    JobCtlReadItemWide(ops, kJobItemAuthUserName, name->readBytes, text, connection);
    // For the name "abc" and the key "xy", first is 4 and total is 7 units, so 14 bytes are sent.
    // An item that could not be read adds just its terminator.
    const DWORD first = static_cast<DWORD>(lstrlenW(text)) + 1;
    JobCtlReadItemWide(ops, kJobItemAuthNetworkKey, key->readBytes, text + first, connection);
    const DWORD total = first + static_cast<DWORD>(lstrlenW(text + first)) + 1;
    return secure->request(secureConnection, kRequestUser, text, total * sizeof(WCHAR));
  }
  if (kind == kKindMachine) {
    BYTE value[kJobCtlMachineValueBytes];
    if (!MachineValue(value)) return ERROR_FILE_NOT_FOUND;
    const DWORD status = secure->request(secureConnection, kRequestMachine, value, sizeof value);
    SysWipe(value, sizeof value);
    return status;
  }
  return 0;
}

LONG JobCtlTransform(const void* input, DWORD length, void* output, DWORD outputSize, DWORD,
                     const JobCtlSecureOps* secure, void* secureConnection) {
  DWORD needed = 0;
  const DWORD status = secure->transform(secureConnection, input, length, nullptr, 0, &needed);
  // The reported length must fit both the caller's buffer and the 4096-byte limit before any
  // output is requested.
  if ((status != 0 && status != kJobCtlMoreData) || needed > outputSize || needed > kMaxTransform) return -1;
  // The length is checked again because the second call may report another one, and callers use
  // the result as the count of bytes in output.
  if (secure->transform(secureConnection, input, length, output, outputSize, &needed) != 0 ||
      needed > outputSize)
    return -1;
  return static_cast<LONG>(needed);
}

// The password is read over the job connection and transformed on a secure connection of kind user
// or plain; that result is transformed again, into its text form, on a second connection of kind
// text.
LONG JobCtlSecureRead(HANDLE printer, char* text, DWORD chars, const JobCtlSecureOps* secure,
                      const JobCtlOps* ops, void* connection) {
  if (chars) text[0] = 0;
  const DWORD kind = JobCtlSecureModeOn(printer) ? kKindUser : kKindPlain;
  void* second = nullptr;
  DWORD status = secure->open(kind, &second);
  if (status != 0) return static_cast<LONG>(status);
  status = JobCtlSendCredentials(kind, secure, ops, second, connection);
  if (status != 0) {
    secure->close(second);
    return static_cast<LONG>(status);
  }
  WCHAR wide[kSecureReadBytes / sizeof(WCHAR)];
  char plain[kSecureReadBytes / sizeof(WCHAR)] = {};
  JobCtlReadItemWide(ops, kJobItemAuthPassword, kSecureReadBytes, wide, connection);
  StrWideToAnsi(plain, wide, static_cast<int>(sizeof plain));
  BYTE secured[kMaxTransform];
  const LONG length = JobCtlTransform(plain, static_cast<DWORD>(std::strlen(plain)), secured, sizeof secured,
                                      kind, secure, second);
  secure->close(second);
  SysWipe(plain, sizeof plain);
  SysWipe(wide, sizeof wide);
  // The password in its secured and its text form is wiped on every way out.
  struct Wipe {
    BYTE* p;
    SIZE_T n;
    ~Wipe() { SysWipe(p, n); }
  } const keepSecured{secured, sizeof secured};
  if (length < 0) return -1;
  // A transformation to zero bytes is a success with empty text, which JobCtlReadJobItems then
  // passes over like any empty answer.
  if (length == 0) return 0;
  if (secure->open(kKindText, &second) != 0) return -1;
  BYTE textForm[kMaxTransform];
  const Wipe keepText{textForm, sizeof textForm};
  const LONG n = JobCtlTransform(secured, static_cast<DWORD>(length), textForm, sizeof textForm, kKindText,
                                 secure, second);
  secure->close(second);
  // The terminator needs one byte: with chars 256 at most 255 bytes are taken, and a longer result
  // is an error, not cut.
  if (n < 0 || static_cast<DWORD>(n) + 1 > chars) return -1;
  std::memcpy(text, textForm, static_cast<size_t>(n));
  text[n] = 0;
  return 0;
}

int JobCtlReadJobItems(DriverContext* ctx, HANDLE printer, DWORD jobId, DWORD mask) {
  if (!ctx) return 0;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(JobCtlGetPrinterInfo(printer, 2));
  if (!info) return 0;
  WCHAR path[MAX_PATH * 2] = {};
  SysGetDriverDirFile(printer, path, kJobCtlLibrary);
  HMODULE module = PlugLoadJobControl(path);
  JobCtlGetInterfaceFn getInterface = nullptr;
  JobCtlDisposeInterfaceFn dispose = nullptr;
  const bool credentials = UcfFeatureEnabled(ctx, kSwitchJobAuthentication, 0) != 0;
  const void* table = nullptr;
  const void* secureTable = nullptr;
  WORD version = 0;
  int opened = 0;
  if (module && PlugJobControlEntries(module, &getInterface, &dispose)) {
    DWORD status = ERROR_NOT_SUPPORTED;
    // Tries the versions in list order up to the ending 0 and keeps the first one accepted. The
    // table pointer is cleared for each attempt, so a refused version leaves nothing behind for
    // the next.
    for (const WORD* v = kJobCtlVersions; *v; ++v) {
      version = *v;
      table = nullptr;
      status = getInterface(*v, &table);
      if (status == 0) break;
    }
    // A refusal here sets status and so stops the whole read, not just that of the credentials.
    if (status == 0 && credentials && version > 516)
      status = getInterface(kJobCtlSecureVersion, &secureTable);
    const auto* ops = static_cast<const JobCtlOps*>(table);
    const auto* secure = static_cast<const JobCtlSecureOps*>(secureTable);
    // A table with an empty slot is an answer nothing can be asked through.
    if (status == 0 && (!PlugJobCtlOpsComplete(ops) || (credentials && !PlugJobCtlSecureOpsComplete(secure))))
      status = ERROR_INVALID_FUNCTION;
    WCHAR user[kUserNameChars + 1];
    void* connection = nullptr;
    // Evaluated left to right: the printer is opened only once the tables, the version and a user
    // name are in order, so without a user name no item is read.
    if (status == 0 && version >= kJobCtlVersionItems && JobUserName(printer, jobId, user) &&
        ops->open(info->pPrinterName, &connection) == 0) {
      opened = 1;
      for (const JobCtlItemRow& row : kJobCtlItems) {
        if (!(mask & row.mask) || row.option == 0) continue;
        // The credential items are tested as one range of numbers, so an item numbered inside it
        // also depends on the authentication feature.
        if (row.item >= kJobItemAuthUserName && row.item <= kJobItemAuthNetworkKey && !credentials) continue;
        const DWORD chars = row.readBytes / sizeof(WCHAR);
        Block narrow(chars + 1), wide(row.readBytes);
        if (!narrow.p || !wide.p) continue;
        auto* text = reinterpret_cast<WCHAR*>(wide.p);
        DWORD needed = 0;
        if (!JobCtlReadItemAnsi(version, ops, connection, row.item, kTextKind, row.readBytes, user,
                                reinterpret_cast<char*>(narrow.p), &needed, text))
          continue;
        // The ordinary read above only shows that the item answers; its text is replaced by that
        // of the secure read. If the secure read fails, the option keeps its old value.
        if (row.item == kJobItemAuthPassword) {
          char secured[kSecureReadBytes / sizeof(WCHAR)] = {};
          const LONG read = JobCtlSecureRead(printer, secured, sizeof secured, secure, ops, connection);
          if (read == 0) MultiByteToWideChar(CP_ACP, 0, secured, -1, text, static_cast<int>(chars));
          text[chars - 1] = 0;
          SysWipe(secured, sizeof secured);
          if (read != 0) continue;
        }
        // An empty answer leaves the option; one that would break the job's
        // command lines is refused. Both blocks are wiped as they go.
        if (!text[0] || HasControl(text)) continue;
        StoreItem(ctx, row, text);
      }
      // The order matters: close is reached through the table, and dispose is code of the module,
      // so the connection goes first, then the tables, then the library.
      ops->close(connection);
    }
    if (table) dispose(table);
    if (secureTable) dispose(secureTable);
  }
  if (module) FreeLibrary(module);
  SysFree(info);
  return opened;
}

int JobCtlQueryDeviceInfo(DriverContext* ctx, HANDLE printer, DWORD jobId) {
  if (CtxJobControlEnabled()) JobCtlReadJobItems(ctx, printer, jobId, kJobStartDocMask);
  return 1;
}

// Here kJobCtlMoreData is the refusal: no context, an unknown item, an item without an option, or
// a credential item while the feature is off. An option the context does not have counts as
// cleared and answers 0.
DWORD JobCtlClearJobString(DriverContext* ctx, DWORD item) {
  const JobCtlItemRow* row = TblFindJobItem(item);
  if (!ctx || !row || row->option == 0) return kJobCtlMoreData;
  if (item >= kJobItemAuthUserName && item <= kJobItemAuthNetworkKey &&
      !UcfFeatureEnabled(ctx, kSwitchJobAuthentication, 0))
    return kJobCtlMoreData;
  OptionKey* key = OptFindKey(ctx, row->option);
  if (!key) return 0;
  // StoreItem keeps this item as a number, so it is cleared to 0 and not to an empty string.
  if (item == kJobItemTelLine)
    OptStoreRaw(ctx, key, 0);
  else
    OptSetString(ctx, key, TEXT(""));
  return 0;
}

int JobCtlTextIsValid(const char* text, DWORD item) {
  if (!text) return 0;
  const int kind = item == kJobItemAuthUserName ? 1 : 2;
  // Unsigned bytes keep values from 0x80 up intact when widened: 0xE9 becomes 0x00E9, not 0xFFE9.
  // An empty text passes.
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // A user name may hold no lead byte of the ANSI code page, so double-byte characters are
    // refused there; for other items the character check alone decides.
    if (item == kJobItemAuthUserName && IsDBCSLeadByte(*p)) return 0;
    if (!StrIsValidInputChar(static_cast<WCHAR>(*p), kind)) return 0;
  }
  return 1;
}

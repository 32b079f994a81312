// Status items that carry job handling and user data: loading a settings
// file (1), the print method with user id, passwords, names and overlay
// (10), the user id (26), extended requests (50), the authentication mode
// and login (54, 59, 60), presets (56) and load sharing (61).
//
// Passwords, the authentication password and the network key are written
// into options (which no store of settings keeps) and handed to the
// job-control store; a get never gives them back.
#include <cstring>
#include <string>

#include "common/context/context_fields.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/derived/input_char.h"
#include "common/derived/lock_helpers.h"
#include "common/lists/list_keys.h"
#include "common/lists/presets.h"
#include "common/lists/stamps.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/ini_profile.h"
#include "common/rules/rule_alerts.h"
#include "common/settingsfiles/settings_file.h"
#include "common/storage/stored_options.h"
#include "common/sys/administrator.h"
#include "common/sys/file_utils.h"
#include "common/sys/printer_facts.h"
#include "common/tables/driver_constants.h"
#include "common/tables/option_ids.h"
#include "common/text/text_convert.h"
#include "common/validators/paper_codes.h"
#include "exclude/helpers/query_helpers.h"
#include "exclude/query/query_session.h"
#include "exclude/query/query_support.h"
#include "exclude/status/items_support.h"
#include "exclude/status/status_journal.h"
#include "exclude/status/status_session.h"

namespace {

// Reads and writes the status items that concern jobs, users, logins, presets and load sharing.
// StatJobOps maps an item id to its apply, check and get functions, which work on the call's
// record at fixed offsets. An apply validates the record, writes options and then hands user data
// on with StatStoreUserInfo; that call takes only a kind, so the option text has to be set first.
// Refusals return -1, some with an error code set by Refuse. Most gets answer a call without a
// record with the size it needs.
constexpr int kAvailable = 3;
constexpr int kPathChars = 260;

DriverContext* C(StatusCall& c) { return c.ctx; }
DWORD Raw(StatusCall& c, WORD o) { return StatRaw(c.ctx, o); }
void Put(StatusCall& c, WORD o, DWORD v) { StatStore(c.ctx, o, v); }
// Only the answer 1 counts as allowed; any other answer refuses.
bool Allowed(StatusCall& c, WORD o, DWORD v) { return StatAllowed(c.ctx, o, v) == 1; }
bool RevisionOk(StatusCall& c) { return StatRevisionAllowed(c.id, c.revision, StatLevel(c)) != 0; }
// Records the error and gives -1, so that a caller can refuse in a single return statement.
int Refuse(StatusCall& c, LONG error) {
  StatSetError(c, error);
  return -1;
}
// The check for items 1, 26 and 59, which compare nothing and report a match.
int Ok(StatusCall&) { return 1; }
// Clears a buffer that held a secret; the compiler may not drop the stores.
void StatWipe(char* buffer, size_t size) {
  volatile char* p = buffer;
  while (size--) *p++ = 0;
}

// User-information kinds.
enum UserKind : DWORD {
  // Each kind is passed on its own to the load and store calls; the values are never combined
  // here.
  kUserCode = 1,
  kOwner = 2,
  kJobPassword = 4,
  kUserId = 8,
  kDocument = 16,
  kStoredPassword = 128,
  kAuthUser = 2048,
  kAuthPassword = 4096,
  kAuthKey = 8192,
};

// --- 1 settings file -----------------------------------------------------------------------

constexpr UINT kFilePath = 4, kPresetName = 264, kPresetComment = 301;
// The fields of this record adjoin: the path takes 4 to 263, the name 264 to 300 and the comment
// 301 to 813. The preset number that item 56 reads comes after them at 816, so a slot cannot grow
// without moving its neighbours.
constexpr UINT kPresetNameSlot = 37, kPresetCommentSlot = 513;
constexpr int kItemOneSize = 824;

// The record's path as UTF-16 when it is absolute and the file exists.
bool SettingsFilePath(StatusCall& c, WCHAR* path) {
  char ansi[kPathChars + 1];
  StatGetText(c, kFilePath, kPathChars, ansi);
  StrAnsiToWide(path, ansi, kPathChars);
  // The terminator is written at index 260, so the caller's buffer must hold kPathChars + 1
  // characters.
  path[kPathChars] = 0;
  return StrIsAbsolutePath(path) && SysFileExists(path);
}

// A comment as the record carries it: each backslash and 'n' becomes CR LF.
void PutComment(StatusCall& c, UINT offset, UINT slot, const WCHAR* text) {
  // Twice the slot, because one UTF-16 character can take two bytes in a double-byte code page.
  char ansi[kPresetCommentSlot * 2] = {};
  StrWideToAnsi(ansi, text, sizeof ansi);
  char out[kPresetCommentSlot] = {};
  UINT o = 0;
  for (UINT i = 0; ansi[i] && o + 1 < slot; ++i) {
    if (ansi[i] == '\\' && ansi[i + 1] == 'n') {
      // CR and LF are written together or not at all. In the 513-byte slot a pair may start at 510
      // and leaves the last byte for the terminator; at 511 the text ends instead.
      if (o + 2 >= slot) break;
      out[o++] = '\r';
      out[o++] = '\n';
      // Skips the 'n' as well; the loop's own step passes the backslash.
      ++i;
    } else {
      out[o++] = ansi[i];
    }
  }
  StatPutText(c, offset, slot, out);
}
void PutName(StatusCall& c, const WCHAR* text) {
  char ansi[kPresetNameSlot * 2] = {};
  StrWideToAnsi(ansi, text, sizeof ansi);
  StatPutText(c, kPresetName, kPresetNameSlot, ansi);
}

int SettingsFileApply(StatusCall& c) {
  // A settings file is not loaded while print method 3, 5 or 7 is selected.
  const DWORD method = Raw(c, opt::kdmPrnMethod);
  if (method == 3 || method == 5 || method == 7) return -1;
  WCHAR path[kPathChars + 1] = {};
  if (!SettingsFilePath(c, path)) return Refuse(c, kStatErrFile);
  // The file is compared with the locks only when at least one lock bit is set.
  if (OptAnyLockBitSet(C(c)) && !SetFileCheckLocks(path, CtxGetPrinterName(C(c)), C(c))) return -1;
  C(c)->work->chapter.settingsFileMark = 1;
  SetFileLoad(path, 0, C(c));
  // Read after the load, so the file's own margin switch decides. With margins off, the margin
  // options are reset if that service is installed.
  if (!Raw(c, opt::kdmFuncSelectMargin))
    if (auto reset = StatServices().resetMarginOptions) reset(C(c));
  // The user code goes the other way from the rest: it is loaded from the store, so the file does
  // not replace it, while the other kinds are stored from the options after the load.
  StatLoadUserInfo(C(c), kUserCode);
  for (DWORD kind : {kOwner, kJobPassword, kUserId, kDocument, kStoredPassword, kAuthUser})
    StatStoreUserInfo(C(c), kind);
  // The document sections are written only when no error has been recorded, so a file that failed
  // to load is not saved as the printer's settings.
  if (CtxGetLastError(C(c)) == 1) return Refuse(c, kStatErrSettingsFile);
  StoreSaveDocumentSections(C(c)->printer, C(c));
  return 1;
}

int SettingsFileGet(StatusCall& c) {
  if (!c.record) return kItemOneSize;
  WCHAR path[kPathChars + 1] = {};
  if (!SettingsFilePath(c, path)) return Refuse(c, kStatErrFile);
  // A trial load that shows whether the file can be read. The snapshot around it keeps a get from
  // leaving the file's settings in the context.
  CtxSnapshotPush(C(c));
  SetFileLoad(path, kSfQuiet, C(c));
  const bool failed = CtxGetLastError(C(c)) == 1;
  CtxSnapshotPop(C(c), TRUE);
  if (failed) return Refuse(c, kStatErrSettingsFile);
  WCHAR text[kPresetCommentSlot] = {};
  // The texts are read straight from the file, in the section named after the printer. A missing
  // key gives an empty field, not a failure.
  const WCHAR* section = CtxGetPrinterName(C(c));
  SysIniReadString(section, TEXT("wdmPresetName"), TEXT(""), text, kPresetNameSlot, path);
  PutName(c, text);
  SysIniReadString(section, TEXT("wdmPresetComment"), TEXT(""), text, kPresetCommentSlot, path);
  PutComment(c, kPresetComment, kPresetCommentSlot, text);
  return kItemOneSize;
}

// --- 10 print method -----------------------------------------------------------------------

constexpr UINT kPmMethod = 4, kPmFlags = 8, kPmUserId = 12, kPmJobPwd = 21, kPmStoredPwd = 26, kPmOwner = 31,
               kPmDocument = 48, kPmMerge = 65, kPmOverlay = 130, kPmJobPwd8 = 390, kPmStoredPwd8 = 399,
               kPmDoc8 = 408, kPmDoc9 = 425, kPmDoc10 = 451, kPmShared = 480;
constexpr DWORD kCapPasswordKind = 83;
constexpr WORD kAlertCustomPaperStore = 10075;
// The flags a get reports for each record revision, before the password bits are taken out.
// Revisions 1 and 2 both end up as 0x79, revision 3 as 0x5679.
constexpr DWORD kFlagsRev1 = 0x7F, kFlagsRev2 = 0x1F9, kFlagsRev3 = 0x7FF9;
constexpr DWORD kPasswordFlags = 0x2 | 0x4 | 0x80 | 0x100;

// Both limits are inclusive. As the callers pass a lower limit of 4, an empty text fails on its
// length.
bool DigitsOfLength(const char* t, size_t lo, size_t hi) {
  const size_t n = std::strlen(t);
  return n >= lo && n <= hi && StatAllDigits(t);
}

// The user id the method needs: the record's (flag 0x1) or the stored one.
bool UserIdGiven(StatusCall& c, DWORD flags, const char* id) {
  // An id from the record must be alphanumeric, while a stored one only has to be present. The
  // second path also loads the stored id into kdmUserID.
  if (flags & 0x1) return StatAllAlnum(id);
  StatLoadUserInfo(C(c), kUserId);
  char stored[16];
  StatGetOptionText(C(c), opt::kdmUserID, stored, sizeof stored);
  return stored[0] != 0;
}

// Tests everything the chosen method needs before it stores anything for good, so a refused
// request leaves the print method as it was. The second half writes only the fields that both the
// flags and the method select.
int PrintMethodApply(StatusCall& c) {
  if (!RevisionOk(c)) return -1;
  const LONG kindAnswer = StatCap(c, kCapPasswordKind);
  // A model that does not answer, or answers 0, is treated as taking four-digit passwords. Kind 8
  // needs revision 2 or later, because flags 0x80 and 0x100 for the longer passwords are dropped
  // for older records.
  const DWORD pwdKind = kindAnswer == 0 || kindAnswer == -1 ? 4 : static_cast<DWORD>(kindAnswer);
  if (pwdKind == 8 && c.revision <= 1) return -1;
  const DWORD method = StatGetU32(c, kPmMethod);
  if (!Allowed(c, opt::kdmPrnMethod, method)) return -1;
  if (method == 3) {
    const DWORD out = Raw(c, opt::kdmOutPaperSize);
    // Output size 1024 means that the document's own paper size applies.
    const DWORD paper = out == 1024 ? Raw(c, opt::dmPaperSize) : out;
    if (ValIsCustomPaperCode(paper)) {
      const DWORD old = Raw(c, opt::kdmPrnMethod);
      // The rules work on the options, so method 3 is set just for this question and the old
      // method is put back whatever the answer. Only alert 10075 refuses the request; other alerts
      // are let through.
      Put(c, opt::kdmPrnMethod, 3);
      const WORD fired = RuleFindFiringAlert(StatFindNode(C(c), opt::kdmPrnMethod), C(c));
      Put(c, opt::kdmPrnMethod, old);
      if (fired == kAlertCustomPaperStore) return -1;
    }
  }
  DWORD flags = StatGetU32(c, kPmFlags);
  // Bits a revision does not define are dropped, so leftover data in an older record cannot select
  // a field: revision 1 keeps 0x7F of these bits, revision 2 keeps 0x1FF.
  if (c.revision <= 1)
    flags &= ~0x7F80u;
  else if (c.revision == 2)
    flags &= ~0x7E00u;
  char id[9], jobPwd[5], storedPwd[5], owner[17], doc[17], merge[65], overlay[kPathChars], pwd8[9],
      stored8[9];
  StatGetText(c, kPmUserId, 9, id);
  StatGetText(c, kPmJobPwd, 5, jobPwd);
  StatGetText(c, kPmStoredPwd, 5, storedPwd);
  StatGetText(c, kPmOwner, 17, owner);
  StatGetText(c, kPmDocument, 17, doc);
  StatGetText(c, kPmMerge, 65, merge);
  StatGetText(c, kPmOverlay, kPathChars, overlay);
  StatGetText(c, kPmJobPwd8, 9, pwd8);
  StatGetText(c, kPmStoredPwd8, 9, stored8);
  const DWORD shared = StatGetU32(c, kPmShared);
  // Set only after the shared value has been tested; the storing half relies on it instead of on
  // the flag.
  bool sharedOk = false;
  switch (method) {
    case 0:
      if ((flags & 0x1) && !StatAllAlnum(id)) return -1;
      break;
    case 1:
      if (!UserIdGiven(c, flags, id)) return -1;
      // Flag 0x2 wins over 0x80 when both are set, and the store below uses the same order. The
      // eight-byte field is still limited to four digits on a model of kind 4. With neither flag,
      // the stored password must have at least four characters.
      if (flags & 0x2) {
        if (!DigitsOfLength(jobPwd, 4, 4)) return -1;
      } else if (flags & 0x80) {
        if (!DigitsOfLength(pwd8, 4, 8) || (pwdKind == 4 && std::strlen(pwd8) > 4)) return -1;
      } else {
        StatLoadUserInfo(C(c), kJobPassword);
        char stored[16];
        StatGetOptionText(C(c), opt::kdmJOBPassword, stored, sizeof stored);
        if (std::strlen(stored) <= 3) return -1;
      }
      break;
    case 2:
      if (!UserIdGiven(c, flags, id)) return -1;
      break;
    case 3:
      if ((flags & 0x1) && !StatAllAlnum(id)) return -1;
      if ((flags & 0x4) && (!StatAllDigits(storedPwd) || (storedPwd[0] && std::strlen(storedPwd) != 4)))
        return -1;
      // An empty text passes this test and is stored as it is; otherwise four to eight digits are
      // needed, or exactly four on a model of kind 4.
      if ((flags & 0x100) && stored8[0] &&
          (!DigitsOfLength(stored8, 4, 8) || (pwdKind == 4 && std::strlen(stored8) > 4)))
        return -1;
      if ((flags & 0x8) && StatTextHasChar(owner, '"')) return -1;
      if ((flags & 0x10) && StatTextHasChar(doc, '"')) return -1;
      break;
    case 5:
      if ((flags & 0x20) && !StatValidFileName(merge, false)) return -1;
      break;
    case 7:
      // Method 7 is refused while the watermark function is on.
      if (Raw(c, opt::kdmFuncSelectWaterMark)) return -1;
      if (flags & 0x40) {
        if (!StatOverlayFileName(overlay)) return -1;
      } else {
        char stored[kPathChars];
        // Without a path in the record, the method can run only on a path the option already
        // holds.
        StatGetOptionText(C(c), opt::wdmOvlPath, stored, sizeof stored);
        if (!stored[0]) return -1;
      }
      break;
    case 8:
    case 9:
    case 10: {
      if (flags & 0x1) {
        // A missing id and an id with wrong characters are separated, so that only the second sets
        // kStatErrChar.
        if (!id[0]) return -1;
        if (!StatAllAlnum(id)) return Refuse(c, kStatErrChar);
      } else if (!UserIdGiven(c, flags, id)) {
        return -1;
      }
      // Each of the three methods has its own document flag, and 9 and 10 have password flags too;
      // for method 8 the password flag is 0 and its test is skipped. The same mapping is repeated
      // in the storing half, so change both together.
      const DWORD docFlag = method == 8 ? 0x200 : method == 9 ? 0x400 : 0x1000;
      if ((flags & docFlag) && StatTextHasChar(doc, '"')) return Refuse(c, kStatErrChar);
      const DWORD pwdFlag = method == 9 ? 0x800 : method == 10 ? 0x2000 : 0;
      if (pwdFlag && (flags & pwdFlag) && stored8[0]) {
        const size_t n = std::strlen(stored8);
        if (n < 4 || n > 8) return -1;
        if (!StatAllDigits(stored8)) return Refuse(c, kStatErrChar);
      }
      // On a model without this item the flag is ignored and the set can still succeed; sharedOk
      // then stays false and nothing is stored for it.
      if ((flags & 0x4000) && StatItemAvailable(C(c), opt::kdmSharedPrnData, 0, kAvailable)) {
        if (!Allowed(c, opt::kdmSharedPrnData, shared)) return -1;
        sharedOk = true;
      }
      break;
    }
    default:
      return -1;
  }
  char overlayFull[kPathChars + 1] = {};
  // The last step that can refuse, left until the record's other fields have passed. It may supply
  // a full path, which is preferred over the record's text when the option is written.
  if (method == 7 && (flags & 0x40) && !QryEnsureFileCreatable(overlay, overlayFull)) return -1;

  Put(c, opt::kdmPrnMethod, method);
  StatSaveKey(c, opt::kdmPrnMethod);
  // Methods 5 and 7 take no user id, so flag 0x1 is ignored for them.
  const bool takesId = method <= 3 || (method >= 8 && method <= 10);
  if ((flags & 0x1) && takesId) {
    StatSetOptionText(C(c), opt::kdmUserID, id);
    StatStoreUserInfo(C(c), kUserId);
  }
  if (method == 1 && (flags & (0x2 | 0x80))) {
    StatSetOptionText(C(c), opt::kdmJOBPassword, (flags & 0x2) ? jobPwd : pwd8);
    StatStoreUserInfo(C(c), kJobPassword);
  }
  if (method == 3) {
    if (flags & (0x4 | 0x100)) {
      // Flag 0x4 takes precedence here, so with both flags set the four-digit field is stored.
      StatSetOptionText(C(c), opt::kdmStoredPassword, (flags & 0x4) ? storedPwd : stored8);
      StatStoreUserInfo(C(c), kStoredPassword);
    }
    if (flags & 0x8) {
      StatSetOptionText(C(c), opt::kdmOwnerName, owner);
      StatStoreUserInfo(C(c), kOwner);
    }
    if (flags & 0x10) {
      StatSetOptionText(C(c), opt::kdmDocumentName, doc);
      StatStoreUserInfo(C(c), kDocument);
    }
  }
  // The merge name goes into its option only, while the overlay path below is also saved by key.
  if (method == 5 && (flags & 0x20)) StatSetOptionText(C(c), opt::kdmMergeFileName, merge);
  if (method == 7 && (flags & 0x40)) {
    StatSetOptionText(C(c), opt::wdmOvlPath, overlayFull[0] ? overlayFull : overlay);
    StatSaveKey(c, opt::wdmOvlPath);
  }
  if (method >= 8 && method <= 10) {
    const DWORD docFlag = method == 8 ? 0x200 : method == 9 ? 0x400 : 0x1000;
    if (flags & docFlag) {
      StatSetOptionText(C(c), opt::kdmDocumentName, doc);
      StatStoreUserInfo(C(c), kDocument);
    }
    const DWORD pwdFlag = method == 9 ? 0x800 : method == 10 ? 0x2000 : 0;
    if (pwdFlag && (flags & pwdFlag)) {
      StatSetOptionText(C(c), opt::kdmStoredPassword, stored8);
      StatStoreUserInfo(C(c), kStoredPassword);
    }
    if (sharedOk) {
      Put(c, opt::kdmSharedPrnData, shared);
      StatSaveKey(c, opt::kdmSharedPrnData);
    }
  }
  return 1;
}

// Compares the method alone; names, ids and passwords do not affect the answer.
int PrintMethodCheck(StatusCall& c) { return Raw(c, opt::kdmPrnMethod) == StatGetU32(c, kPmMethod) ? 1 : 0; }

// An option's text into a slot when it holds 1 to `most` characters.
void PutOptionText(StatusCall& c, WORD option, DWORD kind, UINT offset, UINT slot, size_t most) {
  if (kind) StatLoadUserInfo(C(c), kind);
  char text[kPathChars + 1];
  StatGetOptionText(C(c), option, text, sizeof text);
  const size_t n = std::strlen(text);
  // A text that is too long is left out rather than cut, and the slot keeps what it held before.
  // Kind 0 skips the load, for options without stored user data or whose data has just been
  // loaded.
  if (n >= 1 && n <= most) StatPutText(c, offset, slot, text);
}

int PrintMethodGet(StatusCall& c) {
  const LONG kindAnswer = StatCap(c, kCapPasswordKind);
  const bool eightDigits = kindAnswer == 8;
  // A model with eight-digit passwords cannot be described by a revision 1 record, so that
  // revision is refused even for a size query.
  if (!RevisionOk(c) || (eightDigits && c.revision <= 1)) return StatRefuseRevision(c);
  const int size = static_cast<int>(StatRecordSizeOf(c.id, c.revision));
  if (!c.record) return size;
  HANDLE printer = C(c)->printer;
  // Both options are refreshed from the printer's data first, so the record shows what is stored
  // for the printer and not an older value in this context.
  for (WORD o : {opt::kdmPrnMethod, opt::kdmSharedPrnData})
    if (OptionKey* key = OptFindKey(C(c), o)) StoreReadKeyFromPrinterData(printer, C(c), key, 0, nullptr);
  StatPutU32(c, kPmMethod, Raw(c, opt::kdmPrnMethod));
  const DWORD flags = c.revision <= 1 ? kFlagsRev1 : c.revision == 2 ? kFlagsRev2 : kFlagsRev3;
  // The passwords are never read back: their flags stay clear.
  StatPutU32(c, kPmFlags, flags & ~kPasswordFlags & ~0x2000u & ~0x800u);
  // Empties the text area byte by byte, from 12 up to the record's end or the shared field at 480.
  // This has to come before the texts are filled in, since PutOptionText leaves unsuitable ones
  // untouched and the caller's own password bytes would otherwise remain.
  for (UINT off = kPmUserId; off < static_cast<UINT>(size) && off < kPmShared; ++off)
    StatPutText(c, off, 1, "");
  PutOptionText(c, opt::kdmUserID, kUserId, kPmUserId, 9, 8);
  PutOptionText(c, opt::kdmOwnerName, kOwner, kPmOwner, 17, 16);
  PutOptionText(c, opt::kdmDocumentName, kDocument, kPmDocument, 17, 16);
  PutOptionText(c, opt::kdmMergeFileName, 0, kPmMerge, 65, 64);
  PutOptionText(c, opt::wdmOvlPath, 0, kPmOverlay, kPathChars, kPathChars - 1);
  // The password fields (+21, +26, +390, +399 and the stored-job passwords
  // of methods 9 and 10 at +442 and +468) stay empty.
  if (c.revision >= 3) {
    // The document name was loaded a few lines above, hence kind 0. The same name goes into the
    // fields of all three methods.
    for (UINT off : {kPmDoc8, kPmDoc9, kPmDoc10}) PutOptionText(c, opt::kdmDocumentName, 0, off, 17, 16);
    if (flags & 0x4000) StatPutU32(c, kPmShared, Raw(c, opt::kdmSharedPrnData));
  }
  return size;
}

// --- 26 user id ---------------------------------------------------------------------------------

constexpr int kUserIdSize = 392;
int UserIdApply(StatusCall& c) {
  char id[9];
  StatGetText(c, kPmUserId, 9, id);
  if (id[0] && !StatAllAlnum(id)) return -1;
  const DWORD method = Raw(c, opt::kdmPrnMethod);
  // An empty id normally clears the stored one, but print methods 1 and 2 need an id, so it is
  // refused while one of them is selected.
  if ((method == 1 || method == 2) && !id[0]) return -1;
  StatSetOptionText(C(c), opt::kdmUserID, id);
  StatStoreUserInfo(C(c), kUserId);
  return 1;
}
int UserIdGet(StatusCall& c) {
  if (!c.record) return kUserIdSize;
  // Uses the offsets of item 10. The flag starts at 0 and becomes 1 only when an id of one to
  // eight characters was written, so the caller can tell an empty field from a given one.
  StatPutU32(c, kPmFlags, 0);
  StatLoadUserInfo(C(c), kUserId);
  char id[16];
  StatGetOptionText(C(c), opt::kdmUserID, id, sizeof id);
  const size_t n = std::strlen(id);
  if (n >= 1 && n <= 8) {
    StatPutText(c, kPmUserId, 9, id);
    StatPutU32(c, kPmFlags, 1);
  }
  return kUserIdSize;
}

// --- 50 extended requests ------------------------------------------------------------------------

constexpr UINT kExCode = 4, kExText0 = 8, kExValue = 24, kExValue2 = 28, kExText = 40;
constexpr UINT kExTextSlot = 32, kExTextLongSlot = 260;
// The long text slot starts at 40 and takes 260 bytes, which ends exactly at this size.
constexpr int kExSize = 300;
constexpr WORD kJobDialog = 1010, kUserCodeControl = 2570;
constexpr WORD kOptionPrivateWord = 704;
constexpr DWORD kCapStamps = 32;
constexpr int kWorkingStamp = 256;
constexpr DWORD kTrackChars = 20;
// ExtendedGet cuts the version from between the first '=' and the next '*'. Both characters must
// stay in the text, or its searches find nothing.
constexpr char kCoreBanner[] = "********CoreVersion=6.649********";

// Both content fields are cleared before the load, so that a stamp lacking one of them does not
// pick up the current text or image. The snapshot keeps the copying from changing the options in
// use.
void CopyStampToWorking(DriverContext* ctx, int index) {
  CtxSnapshotPush(ctx);
  StatSetOptionText(ctx, opt::wdmWmChar, "");
  StatSetOptionText(ctx, opt::wdmWmImage, "");
  ListLoadStamp(ctx, index);
  ListSaveStamp(ctx, kWorkingStamp);
  CtxSnapshotPop(ctx, TRUE);
}

int ExtendedApply(StatusCall& c) {
  const DWORD code = StatGetU32(c, kExCode), value = StatGetU32(c, kExValue);
  // A request whose code needs a higher level than the session has returns 1 and changes nothing,
  // and so does an unknown code. Success therefore does not prove that a value was set.
  const DWORD level = StatLevel(c);
  switch (code) {
    case 246: {
      if (level < 13) return 1;
      if (!QryIsDialogItemUsable(kJobDialog, kUserCodeControl, 2, C(c))) return -1;
      if (!SysIsWin98Family() && !SysIsAdministrator()) return Refuse(c, kStatErrAdmin);
      char text[kExTextSlot + 1];
      // Reads one character more than the eight allowed, so a nine-digit code is seen as too long
      // and refused instead of being shortened.
      StatGetText(c, kExText, 9 + 1, text);
      const size_t n = std::strlen(text);
      if (n < 1 || n > 8) return -1;
      if (!StatAllDigits(text)) return Refuse(c, kStatErrChar);
      StatSetOptionText(C(c), opt::kdmUserCode, text);
      WCHAR probe[64] = {};
      // If the printer already has a user value that can be read, the code is written directly to
      // its data; otherwise it goes through the user information store. The byte count includes
      // the terminator: eight digits make 9 * 2 = 18 bytes.
      if (JobCtlReadUserValue(C(c)->printer, 1, 1, probe)) {
        WCHAR wide[16] = {};
        StrAnsiToWide(wide, text, 15);
        WCHAR name[] = TEXT("JCUserCode");
        SetPrinterDataW(C(c)->printer, name, REG_SZ, reinterpret_cast<BYTE*>(wide),
                        static_cast<DWORD>((lstrlenW(wide) + 1) * sizeof(WCHAR)));
      } else {
        StatStoreUserInfo(C(c), kUserCode);
      }
      return 1;
    }
    case 247: {
      if (level < 12) return 1;
      // Zero is no stamp number, and 256 is the working stamp itself, the target of the copy.
      // Anything else must be in the model's stamp list.
      if (value == static_cast<DWORD>(kWorkingStamp) || value == 0 || !StatCapListHas(c, kCapStamps, value))
        return -1;
      // Stamp numbers count from 1 in the record and from 0 in the list: value 1 copies stamp 0.
      CopyStampToWorking(C(c), static_cast<int>(value) - 1);
      return 1;
    }
    case 248:
    // These codes can only be read, so a set is refused with its own error from level 12 on.
    case 249:
    case 250:
    case 251:
    case 252:
    case 253:
      if (level < 12) return 1;
      return Refuse(c, kStatErrExtSet);
    case 254:
      if (level < 12) return 1;
      if (!Allowed(c, kOptionPrivateWord, value)) return -1;
      Put(c, kOptionPrivateWord, value);
      return 1;
    case 256: {
      if (level < 10) return 1;
      char text[kTrackChars + 1];
      StatGetText(c, kExText, kTrackChars + 1, text);
      StatSetOptionText(C(c), opt::kdmTrackID, text);
      return 1;
    }
    default:
      return 1;
  }
}

// Code 254 is the only one compared, and only from the level at which it can be set; the rest
// report a match.
int ExtendedCheck(StatusCall& c) {
  if (StatGetU32(c, kExCode) == 254 && StatLevel(c) >= 12)
    return Raw(c, kOptionPrivateWord) == StatGetU32(c, kExValue) ? 1 : 0;
  return 1;
}

int ExtendedGet(StatusCall& c) {
  if (!c.record) return kExSize;
  const DWORD code = StatGetU32(c, kExCode), level = StatLevel(c);
  switch (code) {
    case 0: {
      char text[kExTextSlot * 2] = {};
      if (const WCHAR* v = TblGetConstantText(C(c), kDcDriverVersionText))
        StrWideToAnsi(text, v, sizeof text);
      StatPutText(c, kExText0, kExTextSlot, text);
      // For the text above this yields 6.649.
      const char* eq = std::strchr(kCoreBanner, '=');
      const char* star = std::strchr(eq, '*');
      std::string core(eq + 1, star);
      StatPutText(c, kExText, kExTextLongSlot, core.c_str());
      break;
    }
    case 246:
      if (level < 13) break;
      // The usable mark and the code are independent: a stored code is reported even when the
      // control cannot be used.
      StatPutU32(c, kExValue, QryIsDialogItemUsable(kJobDialog, kUserCodeControl, 2, C(c)) ? 1 : 0);
      PutOptionText(c, opt::kdmUserCode, kUserCode, kExText, 9, 8);
      break;
    case 247:
      if (level >= 12) return Refuse(c, kStatErrExtGet);
      break;
    case 248: {
      if (level < 12) break;
      const DWORD ask = StatGetU32(c, kExValue);
      if (ask > 1 || (ask == 1 && StatGetU32(c, kExValue2) == 0)) return Refuse(c, kStatErrRules);
      // A 32-bit field cannot carry an address in a 64-bit process: the
      // words are only sized (ask 0); a copy request is refused.
      if (ask == 1) return Refuse(c, kStatErrRules);
      // The first option that needs room supplies the size, and the second is then not asked. If
      // neither needs any, the second value field stays as the caller filled it.
      for (WORD option : {static_cast<WORD>(opt::kdmFuncSelectPunch), static_cast<WORD>(723)}) {
        DWORD needed = 0;
        const int r = ValListSelectableWords(C(c), option, 0, nullptr, &needed);
        if (r < 0) return -1;
        if (needed > 0) {
          StatPutU32(c, kExValue2, needed);
          break;
        }
      }
      break;
    }
    case 249:
    case 250:
    case 251:
    case 252:
    case 253: {
      if (level < 12) break;
      const WORD option = code == 249   ? opt::kdmExtOutputShiftPrint
                          : code == 250 ? opt::kdmFuncSelectReverseCover
                          : code == 251 ? opt::kdmScaleCentering
                          : code == 252 ? opt::kdmFuncSelectChapter
                                        : opt::kdmFuncSelectBack;
      // An option the model lacks is reported as 0, the same as one that is switched off.
      StatPutU32(c, kExValue, StatItemAvailable(C(c), option, 0, kAvailable) ? Raw(c, option) : 0);
      break;
    }
    case 254:
      if (level >= 12) StatPutU32(c, kExValue, Raw(c, kOptionPrivateWord));
      break;
    case 256:
      if (level >= 10) PutOptionText(c, opt::kdmTrackID, 0, kExText, kTrackChars + 1, kTrackChars);
      break;
    default:
      break;
  }
  return kExSize;
}

// --- 54, 59, 60 authentication ---------------------------------------------------------------------

constexpr DWORD kCapAuth = 82, kCapAuthLogin = 89, kCapAuthNameMax = 90, kCapAuthPasswordMax = 91;
constexpr int kLoginSize = 524, kModeSize = 44;
constexpr UINT kLoginUser = 8, kLoginPassword = 265, kLoginUserSlot = 257, kLoginPasswordSlot = 259;
constexpr UINT kAuthKeyOffset = 8, kAuthKeySlot = 33;

// Folds two options into one number: 0 off, 1 on, 2 on and secure. The secure option is ignored
// while the first is off. AuthModeApply makes the reverse split.
DWORD AuthMode(StatusCall& c) {
  if (!Raw(c, opt::kdmPrnFuncAuthenticationMode)) return 0;
  return Raw(c, opt::kdmPrnFuncAuthenticationSecureMode) ? 2 : 1;
}

int AuthModeGetOnly(StatusCall& c) {
  if (!StatCapPresent(c, kCapAuth)) return -1;
  StatPutU32(c, 4, AuthMode(c));
  return static_cast<int>(kStatRecordSize);
}

// A login text: at most `most` characters, none a double-byte lead byte,
// each accepted for input of `kind`.
int LoginText(const char* text, LONG most, int kind) {
  // The length is counted in bytes. A text that is too long gives -1 and a wrong character gives
  // kStatErrChar, which callers must test first, because they treat any other negative result as a
  // plain refusal.
  const size_t n = std::strlen(text);
  if (static_cast<LONG>(n) > most) return -1;
  for (size_t i = 0; i < n; ++i) {
    const BYTE b = static_cast<BYTE>(text[i]);
    if (IsDBCSLeadByte(b) || !StrIsValidInputChar(static_cast<WCHAR>(b), kind)) return kStatErrChar;
  }
  return 0;
}

int LoginApply(StatusCall& c) {
  if (!StatCapPresent(c, kCapAuthLogin) || !StatCapPresent(c, kCapAuthNameMax) ||
      !StatCapPresent(c, kCapAuthPasswordMax))
    return -1;
  const LONG nameMax = StatCap(c, kCapAuthNameMax), passwordMax = StatCap(c, kCapAuthPasswordMax);
  char user[kLoginUserSlot], password[kLoginPasswordSlot];
  StatGetText(c, kLoginUser, kLoginUserSlot, user);
  StatGetText(c, kLoginPassword, kLoginPasswordSlot, password);
  if (!user[0]) return -1;
  int r = LoginText(user, nameMax, 1);
  if (r == kStatErrChar) return Refuse(c, kStatErrChar);
  if (r < 0) return -1;
  // An empty password is normally accepted; only at level 12 with secure authentication is it
  // refused.
  if (StatLevel(c) == 12 && AuthMode(c) == 2 && !password[0]) return -1;
  r = LoginText(password, passwordMax, 2);
  if (r == kStatErrChar) return Refuse(c, kStatErrChar);
  if (r < 0) return -1;
  StatSetOptionText(C(c), opt::wdmAuthenticationUserName, user);
  StatSetOptionText(C(c), opt::wdmAuthenticationPassword, password);
  // The wipe has to follow the option write, which reads this buffer.
  StatWipe(password, sizeof password);
  StatStoreUserInfo(C(c), kAuthUser);
  StatStoreUserInfo(C(c), kAuthPassword);
  return 1;
}
// Returns the authentication mode only; the name and password fields are not filled.
int LoginGet(StatusCall& c) {
  if (!c.record) return kLoginSize;
  StatPutU32(c, 4, AuthMode(c));
  return kLoginSize;
}

int AuthModeApply(StatusCall& c) {
  const LONG auth = StatCap(c, kCapAuth);
  if (auth == 0 || auth == -1) return -1;
  if (!SysIsWin98Family() && !SysIsAdministrator()) return Refuse(c, kStatErrAdmin);
  const DWORD mode = StatValue(c);
  // Mode 2 needs a model whose capability answer is at least 2.
  if (mode > 2 || (mode == 2 && auth < 2)) return -1;
  char key[kAuthKeySlot];
  StatGetText(c, kAuthKeyOffset, kAuthKeySlot, key);
  if (mode == 2) {
    // Only mode 2 uses the key, so only then is it limited to the printable ASCII range, 32 to
    // 126.
    for (const char* p = key; *p; ++p)
      if (static_cast<BYTE>(*p) < 32 || static_cast<BYTE>(*p) > 126) return Refuse(c, kStatErrChar);
  }
  const DWORD oldMode = Raw(c, opt::kdmPrnFuncAuthenticationMode),
              oldSecure = Raw(c, opt::kdmPrnFuncAuthenticationSecureMode);
  Put(c, opt::kdmPrnFuncAuthenticationMode, mode >= 1 ? 1 : 0);
  Put(c, opt::kdmPrnFuncAuthenticationSecureMode, mode == 2 ? 1 : 0);
  HANDLE printer = C(c)->printer;
  OptionKey* first = OptFindKey(C(c), opt::kdmPrnFuncAuthenticationMode);
  OptionKey* second = OptFindKey(C(c), opt::kdmPrnFuncAuthenticationSecureMode);
  auto putBack = [&] {
    Put(c, opt::kdmPrnFuncAuthenticationMode, oldMode);
    Put(c, opt::kdmPrnFuncAuthenticationSecureMode, oldSecure);
  };
  // The options must already hold the new values, since the keys are written from them. If this
  // first write fails, putting the options back is enough.
  if (!first || !StoreWriteKeyToPrinterData(printer, C(c), first)) {
    putBack();
    return -1;
  }
  // The first key has already reached the printer's data by now. The options are put back before
  // it is written again, so that this second write carries the old value.
  if (!second || !StoreWriteKeyToPrinterData(printer, C(c), second)) {
    putBack();
    StoreWriteKeyToPrinterData(printer, C(c), first);
    return -1;
  }
  // The key is stored only after both mode options were written, so a failed change of mode does
  // not replace it.
  if (mode == 2) {
    StatSetOptionText(C(c), opt::wdmAuthenticationNetworkKey, key);
    StatStoreUserInfo(C(c), kAuthKey);
  }
  StatWipe(key, sizeof key);
  return 1;
}
int AuthModeCheck(StatusCall& c) { return AuthMode(c) == StatValue(c) ? 1 : 0; }
int AuthModeGet(StatusCall& c) {
  if (!c.record) return kModeSize;
  StatPutU32(c, 4, AuthMode(c));
  return kModeSize;
}

// --- 56 preset ---------------------------------------------------------------------------------------

constexpr UINT kPresetNumber = 816;
constexpr DWORD kCapPresets = 85;
constexpr int kPresetSize = 824;
constexpr DWORD kPresetNone = 255;

int PresetApply(StatusCall& c) {
  // The preset number lies in a field that is used from revision 2 on.
  if (c.revision <= 1 || !RevisionOk(c)) return -1;
  const DWORD number = StatGetU32(c, kPresetNumber);
  const int count = ListGetPresetCount(C(c));
  if (number == 0 || static_cast<int>(number) > count) return -1;
  // Presets count from 1 in the record and from 0 in the option and the list: number 3 stores 2
  // and loads index 2. Zero was refused above, as it would give index -1.
  Put(c, opt::kdmPresetNo, number - 1);
  ListLoadPresetByIndex(C(c), static_cast<int>(number) - 1);
  StoreSaveWorkKeys(C(c));
  return 1;
}
int PresetCheck(StatusCall& c) {
  return Raw(c, opt::kdmPresetNo) == StatGetU32(c, kPresetNumber) - 1 ? 1 : 0;
}
int PresetGet(StatusCall& c) {
  if (!StatCapPresent(c, kCapPresets)) return -1;
  if (!c.record) return kPresetSize;
  if (!RevisionOk(c)) return StatRefuseRevision(c);
  StatPutU32(c, 0, c.revision);
  DWORD number = StatGetU32(c, kPresetNumber);
  const int count = ListGetPresetCount(C(c));
  // Zero asks for the current preset, which is answered only above level 13.
  if (number == 0 && StatLevel(c) <= 13) return Refuse(c, kStatErrRules);
  if (number == 0) number = Raw(c, opt::kdmPresetNo) + 1;
  // No preset is a valid answer, not an error: an option value of 255 has become 256 by the
  // addition above, and a caller may pass 255 itself. The name and comment are then left unfilled.
  if (number == kPresetNone + 1 || number == kPresetNone) return kPresetSize;
  if (number < 1 || static_cast<int>(number) > count) return Refuse(c, kStatErrRules);
  WCHAR key[kListKeyChars], text[kPresetCommentSlot] = {};
  ListMakePresetKey(key, static_cast<int>(number) - 1, kListKeyName);
  ListReadValue(C(c), key, text, kPresetNameSlot);
  PutName(c, text);
  ListMakePresetKey(key, static_cast<int>(number) - 1, kListKeyComment);
  ListReadValue(C(c), key, text, kPresetCommentSlot);
  PutComment(c, kPresetComment, kPresetCommentSlot, text);
  return kPresetSize;
}

// --- 61 load share ---------------------------------------------------------------------------------------

int LoadShareApply(StatusCall& c) {
  QryLoadShareRow rows[kQryLoadShareRows];
  QryGetLoadShareTable(rows);
  const DWORD value = StatValue(c);
  const DWORD old = Raw(c, opt::kdmLoadShare);
  for (const QryLoadShareRow& r : rows) {
    // The table translates the record's value into the kind that the option stores. A value whose
    // row is not usable on this model is refused like an unknown one.
    if (!r.usable || static_cast<DWORD>(r.value) != value) continue;
    Put(c, opt::kdmLoadShare, static_cast<DWORD>(r.kind));
    // The paper test works on the options, so the new kind is stored first and the old one is put
    // back when the paper does not fit.
    if (!StatPaperFits(C(c))) {
      Put(c, opt::kdmLoadShare, old);
      return Refuse(c, kStatErrCombination);
    }
    return 1;
  }
  return -1;
}
// Reports a mismatch only when a usable row carries the requested value with another kind; a value
// without a usable row counts as a match.
int LoadShareCheck(StatusCall& c) {
  QryLoadShareRow rows[kQryLoadShareRows];
  QryGetLoadShareTable(rows);
  const DWORD kind = Raw(c, opt::kdmLoadShare);
  for (const QryLoadShareRow& r : rows)
    if (r.usable && static_cast<DWORD>(r.value) == StatValue(c) && static_cast<DWORD>(r.kind) != kind)
      return 0;
  return 1;
}
int LoadShareGet(StatusCall& c) {
  QryLoadShareRow rows[kQryLoadShareRows];
  QryGetLoadShareTable(rows);
  const DWORD kind = Raw(c, opt::kdmLoadShare);
  // If the current kind has no usable row, the value field is left as it came in.
  for (const QryLoadShareRow& r : rows)
    if (r.usable && static_cast<DWORD>(r.kind) == kind) StatPutU32(c, 4, static_cast<DWORD>(r.value));
  return static_cast<int>(kStatRecordSize);
}

constexpr StatItemOps kSettingsFile{SettingsFileApply, Ok, SettingsFileGet};
constexpr StatItemOps kPrintMethod{PrintMethodApply, PrintMethodCheck, PrintMethodGet};
constexpr StatItemOps kUserIdOps{UserIdApply, Ok, UserIdGet};
constexpr StatItemOps kExtended{ExtendedApply, ExtendedCheck, ExtendedGet};
// Item 54 can only be read, so code that takes a triple from StatJobOps has to test apply and
// check for null.
constexpr StatItemOps kAuthGetOnly{nullptr, nullptr, AuthModeGetOnly};
constexpr StatItemOps kPreset{PresetApply, PresetCheck, PresetGet};
constexpr StatItemOps kLogin{LoginApply, Ok, LoginGet};
constexpr StatItemOps kAuthModeOps{AuthModeApply, AuthModeCheck, AuthModeGet};
constexpr StatItemOps kLoadShare{LoadShareApply, LoadShareCheck, LoadShareGet};

}  // namespace

// A null result means the id belongs to another family; StatFamilyOps then asks the next one.
const StatItemOps* StatJobOps(DWORD id) {
  switch (id) {
    case 1:
      return &kSettingsFile;
    case 10:
      return &kPrintMethod;
    case 26:
      return &kUserIdOps;
    case 50:
      return &kExtended;
    case 54:
      return &kAuthGetOnly;
    case 56:
      return &kPreset;
    case 59:
      return &kLogin;
    case 60:
      return &kAuthModeOps;
    case 61:
      return &kLoadShare;
    default:
      return nullptr;
  }
}

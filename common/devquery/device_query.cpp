/*
 * Asks the printer, through a module loaded from the driver directory, what it has, and stores the
 * answers as options in the context's settings. BidiUpdateDeviceConfig decides whether a query
 * applies, probes with one binding of the module and then queries with a second. BidiQueryDevice
 * opens the connection, checks the model, opens a channel and passes it to the full or the
 * versions read. The full read changes the live printer section, so it keeps a copy to put back
 * when a step returns false. Bound and AnswerBuf own what they hold, which lets each step return
 * early without cleanup.
 */
#include "common/devquery/device_query.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "common/context/context_fields.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/devquery/device_query_state.h"
#include "common/install/batch_install.h"
#include "common/install/model_registry.h"
#include "common/install/server_state.h"
#include "common/lookup/device_answer_keys.h"
#include "common/lookup/device_answer_maps.h"
#include "common/lookup/key_value_sets.h"
#include "common/lookup/sheet_tables.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/storage/stored_options.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/capability_set.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/tables/settings_layout.h"
#include "common/valuemap/option_choices.h"

namespace {

constexpr WCHAR kModuleName[] = TEXT("kc4man64.dll");
constexpr char kInitExport[] = "OrlixInitializeBidiApiV2W";

// The operations the module's init export writes into words 1-8 of the block.
using OpenFn = INT(WINAPI*)(const WCHAR* printer, DWORD64* handle, DWORD* available);
using CloseFn = void(WINAPI*)(DWORD64 handle);
using ChannelFn = INT(WINAPI*)(DWORD64 handle, DWORD64* channel, DWORD mode, DWORD* word);
using SubChannelFn = INT(WINAPI*)(DWORD64 handle, DWORD64* channel, WORD category, DWORD one);
using ModelFn = INT(WINAPI*)(DWORD64 handle, DWORD zero, WCHAR* buffer, DWORD chars);
using QueryFn = INT(WINAPI*)(DWORD64 channel, DWORD code, void* buffer, DWORD size, DWORD* needed);
using ItemFn = INT(WINAPI*)(DWORD64 channel, WORD category, DWORD item, void* buffer, DWORD size,
                            DWORD* needed);
using InitFn = BOOL(WINAPI*)(DWORD64* block);

// Slots 0 to 7 are words 1 to 8 of the block, so the array needs nine words; word 0 is not read
// here.
constexpr int kBlockWords = 9;
constexpr WORD kCategory = 15;
constexpr DWORD kModeVersions = 260;
constexpr DWORD kModeFull = 131356;
// Added to kModeFull, whose value has this bit clear, so that the addition is the same as setting
// the bit.
constexpr DWORD kModeCustomMedia = 0x2000000;
constexpr DWORD kModelChars = 33;
// The largest answer the client takes: a device that claims more is refused
// (the step fails and the printer section is put back).
constexpr DWORD kMaxAnswerBytes = 64 * 1024;

// Codes for Ask, whose answers differ in shape: 1, 2, 20 to 23, 81 and 83 are read as arrays of
// 32-bit words, 11 as a single word, 8 as text, 82 as texts one after another, and 80 gives its
// number as the call's result.
enum Request : DWORD {
  kReqTrays = 1,
  kReqOptions = 2,
  kReqSystemVersion = 8,
  kReqMemory = 11,
  kReqTrayPaper = 20,
  kReqTrayMedia = 21,
  kReqTrayAttributes = 23,
  kReqMediaCount = 80,
  kReqMediaCodes = 81,
  kReqMediaNames = 82,
  kReqMediaCharSets = 83,
};
enum Item : DWORD { kItemEmulation = 2, kItemMemoryType = 258, kItemOther = 259 };

// Tray attribute bits and feature bits.
constexpr DWORD kAttrLocked = 0x1, kAttrCover = 0x4, kAttrMultiPurpose = 0x8, kAttrReverseCover = 0x200;
// kFeatChapter1 is shifted left by 0 to 2 in ReadTrays, so 0x8 and 0x10 are taken as well and must
// not be given to another feature.
constexpr BYTE kFeatCover = 0x1, kFeatMultiPurpose = 0x2, kFeatChapter1 = 0x4, kFeatReverseCover = 0x40;
// A tray code as the device gives it, not a driver value: it still goes through BidiMapTrayCode
// before it is stored.
constexpr DWORD kDefaultTrayCode = 3;
constexpr WORD kFirstLockKey = 10239;

// One bound module: the library and its operations, read from a block of
// the call's own (two queries in two threads never share one).
struct Bound {
  DriverContext* ctx = nullptr;
  HMODULE module = nullptr;
  DWORD64 block[kBlockWords] = {};
  OpenFn open = nullptr;
  CloseFn close = nullptr;
  ChannelFn channel = nullptr;
  SubChannelFn subChannel = nullptr;
  ModelFn model = nullptr;
  QueryFn query = nullptr;
  ItemFn item = nullptr;
  DWORD64 handle = 0;
  bool opened = false;

  explicit Bound(DriverContext* c) : ctx(c) {}
  // The close operation lies in the module, so the connection has to be closed before the library
  // is freed.
  ~Bound() {
    if (opened && close) close(handle);
    if (module) FreeLibrary(module);
  }
  // A copy would close the same connection and free the same library a second time.
  Bound(const Bound&) = delete;
  Bound& operator=(const Bound&) = delete;

  // A call of the module failed: its last error is recorded where the
  // library keeps one. Always false, so that a step can end with it.
  bool Failed() const {
    // The hook records the thread's last error, so Failed has to follow the failed call with
    // nothing between them that could change that error.
    if (const auto record = BidiSeamsInUse().recordFailure) record(ctx);
    return false;
  }
};

template <typename F>
F Slot(const DWORD64* block, int slot) {
  return reinterpret_cast<F>(static_cast<ULONG_PTR>(block[slot + 1]));
}

// Loads the module of the driver directory (never by a bare name) and reads
// its operations.
bool Bind(Bound& b) {
  WCHAR path[MAX_PATH + 1] = {};
  SysJoinDriverDir(path, MAX_PATH + 1, kModuleName, b.ctx->printer);
  if (!path[0]) return false;
  b.module = LoadLibraryW(path);
  if (!b.module) return b.Failed();
  auto init = GetProcAddressAs<InitFn>(b.module, kInitExport);
  if (!init) return b.Failed();
  // The result is not tested. The block starts as zeros, so an operation that was not filled in
  // reads as null and is caught by the null tests.
  init(b.block);
  b.open = Slot<OpenFn>(b.block, 0);
  b.close = Slot<CloseFn>(b.block, 1);
  b.channel = Slot<ChannelFn>(b.block, 2);
  b.subChannel = Slot<SubChannelFn>(b.block, 3);
  b.model = Slot<ModelFn>(b.block, 4);
  b.query = Slot<QueryFn>(b.block, 6);
  b.item = Slot<ItemFn>(b.block, 7);
  // Opening and closing are enough for BidiProbe; BidiQueryDevice and OpenSubChannel test the
  // other operations they need before calling them.
  return b.open && b.close;
}

bool Open(Bound& b) {
  DWORD available = 0;
  SetLastError(0);
  const INT ok = b.open(CtxGetPrinterName(b.ctx), &b.handle, &available);
  // Recorded before `available` is looked at: a connection that opened without the printer being
  // available still has to be closed by the destructor.
  b.opened = ok != 0;
  return (ok != 0 && available != 0) || b.Failed();
}

// A channel call that failed with ERROR_SEM_IS_SET still counts.
bool ChannelOk(INT result) { return result != 0 || GetLastError() == ERROR_SEM_IS_SET; }

// The sub-channel of category 15 in place of the connection handle in `sub`.
bool OpenSubChannel(Bound& b, DWORD64* sub) {
  if (!b.subChannel || !b.item) return false;
  // Cleared first because ChannelOk reads the last error: an ERROR_SEM_IS_SET left from an earlier
  // call would turn a failure into success.
  SetLastError(0);
  return ChannelOk(b.subChannel(b.handle, sub, kCategory, 1)) || b.Failed();
}

// One answer of the module: its bytes (zero-filled, the needed size rounded up
// to whole words and one more word, so that a text always ends) and the read
// call's result, bounded by the words that fit.
struct AnswerBuf {
  BYTE* bytes = nullptr;
  DWORD size = 0;  // bytes the device said it needs
  INT result = 0;  // the read call's result (-1: failed)
  ~AnswerBuf() { SysFree(bytes); }
  // The count to loop over: a failed or empty read gives 0, and a result larger than the buffer is
  // cut. With size 10 and result 5 it is 2, since two whole words fit.
  DWORD words() const {
    if (result <= 0) return 0;
    const DWORD fit = size / 4;
    return static_cast<DWORD>(result) < fit ? static_cast<DWORD>(result) : fit;
  }
  // There is no range check: the caller keeps i below words() or, as ReadMemory does, tests the
  // size itself. Before an allocation `bytes` is null.
  DWORD word(DWORD i) const {
    DWORD v = 0;
    std::memcpy(&v, bytes + 4 * i, 4);
    return v;
  }
};

enum class Got { kEmpty, kAnswer, kNoMemory };

// An answer above the limit is reported like a lack of memory, which the steps treat as failure.
// The limit is tested before the rounding, so the sum cannot overflow. For needed = 5 the buffer
// has 8 + 4 = 12 bytes, while `size` stays 5.
Got Allocate(AnswerBuf& a, DWORD needed) {
  if (needed > kMaxAnswerBytes) return Got::kNoMemory;
  a.size = needed;
  a.bytes = static_cast<BYTE*>(SysAllocZero(((needed + 3) & ~3u) + 4));
  return a.bytes ? Got::kAnswer : Got::kNoMemory;
}

// Two calls: the first, without a buffer, only gets the size, and a size of 0 means that there is
// no answer. A read that fails with -1 still returns kAnswer, so callers have to use words() or
// test `result` before they trust the bytes.
Got Ask(Bound& b, DWORD64 channel, DWORD code, AnswerBuf& a) {
  DWORD needed = 0;
  b.query(channel, code, nullptr, 0, &needed);
  if (needed == 0) return Got::kEmpty;
  const Got got = Allocate(a, needed);
  if (got != Got::kAnswer) return got;
  a.result = b.query(channel, code, a.bytes, a.size, &needed);
  if (a.result == -1) b.Failed();
  return Got::kAnswer;
}

// An item of the sub-channel; the size call may fail with ERROR_ACCESS_DENIED
// and still give a size. At least `minimum` bytes are given to the read call.
Got AskItem(Bound& b, DWORD64 sub, DWORD item, AnswerBuf& a, DWORD minimum, bool* sizeFailed) {
  DWORD needed = 0;
  SetLastError(0);
  const INT r = b.item(sub, kCategory, item, nullptr, 0, &needed);
  *sizeFailed = !(r != 0 || (GetLastError() == ERROR_ACCESS_DENIED && needed != 0)) || needed == 0;
  if (*sizeFailed) return Got::kEmpty;
  // `size` becomes the larger of the two numbers: 10 bytes needed with a minimum of 64 gives the
  // read call 64.
  const Got got = Allocate(a, needed < minimum ? minimum : needed);
  if (got != Got::kAnswer) return got;
  a.result = b.item(sub, kCategory, item, a.bytes, a.size, &needed);
  if (a.result == 0 || a.result == -1) b.Failed();
  return Got::kAnswer;
}

// An 8-bit text answer into a text key, ending at the first zero within the answer.
void StoreText(DriverContext* ctx, WORD id, const BYTE* bytes, DWORD size) {
  OptionKey* key = OptFindKey(ctx, id);
  if (!key) return;
  DWORD n = 0;
  while (n < size && bytes[n]) ++n;
  WCHAR text[300] = {};
  // With an explicit length MultiByteToWideChar adds no terminator, so the zeroed array ends the
  // text. An empty answer skips the conversion and stores an empty string.
  if (n > 256) n = 256;
  if (n) MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes), static_cast<int>(n), text, 299);
  OptSetString(ctx, key, text);
}

void ClearVersions(DriverContext* ctx) {
  if (OptionKey* k = OptFindKey(ctx, opt::kdmSystemVersion)) OptSetString(ctx, k, TEXT(""));
  if (OptionKey* k = OptFindKey(ctx, opt::kdmEmulationVersion)) OptSetString(ctx, k, TEXT(""));
}

// Asked once for the channel mode and once before requests 80 to 83 are sent; both places have to
// use the same test, so that the requests go out on a channel opened for them.
bool CustomMediaWanted(DriverContext* ctx) {
  return UcfFeatureEnabled(ctx, kSwitchCustomMedia, 0) && CtxHasCapability(kCapDeviceCustomMedia) &&
         CtxHasCapability(kCapExtraDeviceRequest) && CtxTestModelFlags(ctx, 1) != 0;
}

// The device's model name against the driver's model list ("Models1",
// "Models2", ... of the driver's section of the driver INI); without a list,
// against the model entry of the driver's model INI section.
bool ModelAccepted(DriverContext* ctx, const WCHAR* model) {
  const bool compare = BidiModelFlag(ctx, TRUE) != FALSE;
  const WCHAR* ini = CtxGetDriverIniPath(ctx);
  const WCHAR* section = CtxGetDriverName(ctx);
  bool list = false;
  // The list ends at the first missing or empty entry: with Models1 and Models3 but no Models2,
  // Models3 is not reached. Without an INI path the loop does not run.
  for (int i = 1; ini && ini[0]; ++i) {
    WCHAR key[16], entry[MAX_PATH + 1];
    wsprintfW(key, TEXT("Models%d"), i);
    if (SysIniReadString(section, key, TEXT(""), entry, MAX_PATH + 1, ini) == 0) break;
    list = true;
    if (!compare || lstrcmpW(entry, model) == 0) return true;
  }
  if (!compare) return true;
  // A list that lacks the model refuses it; the single model entry is consulted just when there
  // was no list at all. The comparison is case-sensitive.
  if (list) return false;
  const WCHAR* single = InstGetModelsEntry(ctx);
  return single && lstrcmpW(single, model) == 0;
}

bool HasChoice(DriverContext* ctx, WORD id, DWORD value) {
  OptionKey* key = OptFindKey(ctx, id);
  return key && OptHasChoiceForValue(ctx, key, value);
}

// Trays: requests 1, 20, 21 and 23. false only when memory runs out.
bool ReadTrays(DriverContext* ctx, Bound& b, DWORD64 channel) {
  const bool details = CtxAskModules<kEventTrayDetails>(ctx) != 0;
  AnswerBuf codes, papers, media, attributes;
  Got g = Ask(b, channel, kReqTrays, codes);
  if (g == Got::kNoMemory) return false;
  // A device that names no trays is not a failure: the tray keys keep the zeros from ClearListKeys
  // and the later requests still run.
  if (g == Got::kEmpty || codes.words() == 0) return true;
  const DWORD count = codes.words();
  // The detail arrays run in parallel with the tray codes: details are read
  // only as far as every array goes.
  DWORD detailed = count;
  if (details) {
    for (auto [code, buf] : {std::pair{kReqTrayPaper, &papers}, std::pair{kReqTrayMedia, &media},
                             std::pair{kReqTrayAttributes, &attributes}}) {
      g = Ask(b, channel, code, *buf);
      if (g == Got::kNoMemory) return false;
      // A missing detail answer ends the tray step before a tray is stored, but with success, so
      // the rest of the configuration is still read.
      if (g == Got::kEmpty || buf->words() == 0) return true;
      if (buf->words() < detailed) detailed = buf->words();
    }
  }
  const bool batch = InstReadBatchInstKst(ctx) != FALSE;
  // During a batch installation the default trays, the chapter masks and the feature bits are not
  // worked out from the device's attributes.
  const bool defaults = details && !batch;
  if (defaults) CtxSendEvent<kEventResetChapterTrays>(ctx);
  BYTE feature = 0;
  DWORD masks[3] = {};
  uint32_t cover[32] = {}, multi[32] = {}, reverse[32] = {};
  int covers = 0, multis = 0, reverses = 0;
  for (DWORD i = 0; i < count; ++i) {
    const DWORD t = codes.word(i);
    // A key of 0 from these lookups means that the tray code has no such option, and nothing is
    // stored.
    if (const WORD field = LkpBidiTrayFieldKey(t)) OptSetRaw(ctx, field, 1);
    // With four tray codes and detail answers of 4, 3 and 4 words, `detailed` is 3: the fourth
    // tray is marked as present but gets no paper, media or lock.
    if (!details || i >= detailed) continue;
    int outOfFirst = 0;
    DWORD paper = LkpBidiPaperValue(papers.word(i), &outOfFirst);
    const WORD paperKey = LkpBidiTrayPaperKey(t);
    if (paperKey) {
      // A paper that the tray's option does not offer is stored as 0, so the settings do not hold
      // a value without a choice.
      if (paper && !HasChoice(ctx, paperKey, paper)) paper = 0;
      OptSetRaw(ctx, paperKey, paper);
    }
    if (const WORD orientKey = LkpBidiTrayOrientKey(t)) OptSetRaw(ctx, orientKey, outOfFirst ? 1 : 0);
    DWORD mediaValue = LkpBidiMediaValue(media.word(i));
    if (mediaValue && !HasChoice(ctx, opt::kdmMediaType, mediaValue)) mediaValue = 0;
    // An unknown or unoffered media stays 0 only with this capability; otherwise it becomes 1.
    if (mediaValue == 0 && !CtxHasCapability(kCapDeviceAnswerStorage)) mediaValue = 1;
    if (const WORD mediaKey = LkpBidiTrayMediaKey(t)) OptSetRaw(ctx, mediaKey, mediaValue);
    const DWORD attr = attributes.word(i);
    const WORD lockKey = LkpBidiTrayLockKey(t);
    if (lockKey) OptSetRaw(ctx, lockKey, attr & kAttrLocked);
    if (!defaults) continue;
    // The modules answer three questions about the tray's attributes, and each yes sets the tray's
    // bit in that question's mask. The bit number is the distance from the first lock key: 10241
    // gives bit 2, mask 0x4. Trays without a lock key, or 32 and more beyond the first, set no
    // bit.
    for (DWORD q = 1; q <= 3; ++q) {
      UcfTrayQuestion question{attr, q};
      const auto answer = static_cast<WORD>(CtxAskModules<kEventTrayQuestion>(ctx, &question));
      const int n = lockKey >= kFirstLockKey ? lockKey - kFirstLockKey : -1;
      if (answer && n >= 0 && n < 32) masks[q - 1] |= 1u << n;
    }
    const WORD bin = BidiMapTrayCode(t);
    // The bin stored here holds until the pass after the loop, which writes the preferred tray
    // into the same key. What lasts is the device code in the array, whose 32 places bound the
    // count.
    if ((attr & kAttrCover) && covers < 32) {
      OptSetRaw(ctx, opt::kdmCoverDefTray, bin);
      cover[covers++] = t;
    }
    if ((attr & kAttrMultiPurpose) && multis < 32) {
      OptSetRaw(ctx, opt::kdmMPDefTray, bin);
      multi[multis++] = t;
    }
    if ((attr & kAttrReverseCover) && reverses < 32) {
      OptSetRaw(ctx, opt::kdmReverseCoverDefTray, bin);
      reverse[reverses++] = t;
    }
    UcfTrayQuestion any{attr, 0};
    if (static_cast<WORD>(CtxAskModules<kEventTrayQuestion>(ctx, &any)) != 0) {
      // The block carries the address of `feature`, so bits set through it are part of the value
      // stored in kdmBidiFunc below.
      UcfTrayFeature block{attr, bin, &feature};
      CtxSendEvent<kEventTrayFeature>(ctx, &block);
    }
  }
  if (defaults) {
    const struct {
      WORD key;
      const uint32_t* codes;
      int count;
      BYTE bit;
    } kinds[] = {{opt::kdmCoverDefTray, cover, covers, kFeatCover},
                 {opt::kdmMPDefTray, multi, multis, kFeatMultiPurpose},
                 {opt::kdmReverseCoverDefTray, reverse, reverses, kFeatReverseCover}};
    for (const auto& k : kinds) {
      uint32_t code = BidiPickPreferredTray(k.codes, k.count);
      // The key gets a tray even when no device tray has the attribute; the feature bit, set from
      // the count, tells the two cases apart.
      if (code == 0) code = kDefaultTrayCode;
      OptSetRaw(ctx, k.key, BidiMapTrayCode(code));
      if (k.count > 0) feature |= k.bit;
    }
    const WORD sepKeys[3] = {opt::kdmTrayChapterSep1, opt::kdmTrayChapterSep2, opt::kdmTrayChapterSep3};
    for (int k = 0; k < 3; ++k) {
      OptSetRaw(ctx, sepKeys[k], masks[k]);
      // k = 0, 1, 2 gives the bits 0x4, 0x8 and 0x10.
      if (masks[k]) feature |= static_cast<BYTE>(kFeatChapter1 << k);
    }
  }
  // Also written in a batch installation, where nothing above has touched `feature` and the stored
  // value is 0.
  if (details) OptSetRaw(ctx, opt::kdmBidiFunc, feature);
  return true;
}

bool ReadOptions(DriverContext* ctx, Bound& b, DWORD64 channel) {
  AnswerBuf codes;
  const Got g = Ask(b, channel, kReqOptions, codes);
  if (g == Got::kNoMemory) return false;
  DWORD variant = 0;
  for (DWORD i = 0; g == Got::kAnswer && i < codes.words(); ++i) {
    const DWORD code = codes.word(i);
    if (const WORD key = LkpBidiOptionKey(code, 0)) {
      OptSetRaw(ctx, key, 1);
      DWORD flag = 0;
      OptApplyOneStepTrayCount(key, code, &flag, ctx);
    }
    if (TblIsFinisherVariantCode(code)) variant = code;
  }
  // Called even when the device named no variant code, then with 0. If it named several, the last
  // one counts.
  OptApplyFinisherVariant(variant, ctx);
  return true;
}

bool ReadMemory(DriverContext* ctx, Bound& b, DWORD64 channel) {
  AnswerBuf a;
  const Got g = Ask(b, channel, kReqMemory, a);
  if (g == Got::kNoMemory) return false;
  // The first word is stored divided by 1024: 524288 becomes 512. The size test makes sure that a
  // whole word was answered.
  if (g == Got::kAnswer && a.size > 3 && a.result != -1)
    OptSetRaw(ctx, opt::kdmPrinterMemory, a.word(0) >> 10);
  return true;
}

bool ReadSystemVersion(DriverContext* ctx, Bound& b, DWORD64 channel) {
  AnswerBuf a;
  const Got g = Ask(b, channel, kReqSystemVersion, a);
  if (g == Got::kNoMemory) return false;
  if (g == Got::kAnswer && a.result != -1) StoreText(ctx, opt::kdmSystemVersion, a.bytes, a.size);
  return true;
}

// Requests 80-83: the device's custom media into the custom-media slots.
bool ReadCustomMedia(DriverContext* ctx, Bound& b, DWORD64 channel) {
  const CustomMediaRow* rows = TblGetCustomMediaTable();
  // All slots are reset first, so that a device with fewer media than before leaves no old entry
  // behind, and one with none leaves them all empty.
  for (const CustomMediaRow* r = rows; r && r->quotKey; ++r) {
    OptSetRaw(ctx, r->quotKey, 1);
    if (OptionKey* k = OptFindKey(ctx, r->nameKey)) OptSetString(ctx, k, TEXT(""));
    OptSetRaw(ctx, r->charsetKey, 0);
  }
  AnswerBuf countAnswer, codes, names, sets;
  Got g = Ask(b, channel, kReqMediaCount, countAnswer);
  if (g == Got::kNoMemory) return false;
  // The number is the result of the read call, not a word of its buffer; a failed or empty answer
  // counts as 0.
  const DWORD count = countAnswer.result > 0 ? static_cast<DWORD>(countAnswer.result) : 0;
  OptSet(ctx, opt::wdmCustomMediaDataNum, count);
  if (count == 0) return true;
  for (auto [code, buf] : {std::pair{kReqMediaCodes, &codes}, std::pair{kReqMediaNames, &names},
                           std::pair{kReqMediaCharSets, &sets}}) {
    // Only a lack of memory stops here. An empty answer is allowed, and the loop below fills in 1
    // for the media, no name, or 0 for the character set.
    if (Ask(b, channel, code, *buf) == Got::kNoMemory) return false;
  }
  DWORD at = 0;  // the next name in answer 82
  DWORD n = 0;
  // Filling stops at the end of the table, at a row without a string id, at the device's count or
  // after 16 slots, whichever comes first.
  for (const CustomMediaRow* r = rows; r && r->quotKey && r->stringId && n < count && n < 16; ++r, ++n) {
    DWORD media = n < codes.words() ? LkpBidiMediaValue(codes.word(n)) : 0;
    if (media == 0 || !HasChoice(ctx, opt::kdmMediaType, media)) media = 1;
    OptSetRaw(ctx, r->quotKey, media);
    if (at < names.size) {
      DWORD len = 0;
      while (at + len < names.size && names.bytes[at + len]) ++len;
      StoreText(ctx, r->nameKey, names.bytes + at, len);
      // The names follow each other, each ended by a zero: for "Red", zero, "Blue", zero, `at`
      // goes from 0 to 4 and then to 9. An empty name still moves it by one, which keeps names and
      // slots in step.
      at += len + 1;
    }
    OptSetRaw(ctx, r->charsetKey, n < sets.words() ? sets.word(n) : 0);
  }
  return true;
}

// Items 258, 2 and 259 of the sub-channel.
void ReadItems(DriverContext* ctx, Bound& b) {
  DWORD64 sub = b.handle;
  if (!OpenSubChannel(b, &sub)) return;
  DWORD word = 0, needed = 0;
  const INT r = b.item(sub, kCategory, kItemMemoryType, &word, sizeof(word), &needed);
  if (r == 0) b.Failed();
  if (r != 0 && needed == 0) {
    // No memory-type data: the step ends here.
    OptSetRaw(ctx, opt::kdmMemoryType, 1);
    return;
  }
  // The device's 2 is stored as 0 and other values as 1. After a failed call the option is left
  // alone and the text items are still asked for.
  if (r != 0) OptSetRaw(ctx, opt::kdmMemoryType, word == 2 ? 0 : 1);
  for (auto [item, id] :
       {std::pair{kItemEmulation, opt::kdmEmulationVersion}, std::pair{kItemOther, opt::kdmOther}}) {
    AnswerBuf a;
    bool sizeFailed = false;
    const Got g = AskItem(b, sub, item, a, 64, &sizeFailed);
    // Ends the whole step, so when the emulation item gives no size, the other item is not
    // requested.
    if (sizeFailed || g != Got::kAnswer) return;
    if (a.result != 0 && a.result != -1) StoreText(ctx, id, a.bytes, a.size);
  }
}

// The read steps write a 1 for what the device names and no 0 for what it lacks, so the keys have
// to be zeroed before them.
void ClearListKeys(DriverContext* ctx, unsigned list) {
  const KeyValueSet* set = TblGetValueListByIndex(list);
  for (int i = 0; set && i < set->count; ++i) OptSetRaw(ctx, static_cast<WORD>(set->values[i]), 0);
}

// The full configuration read; the printer section is put back when it fails.
int ReadConfiguration(DriverContext* ctx, Bound& b, DWORD64 channel) {
  constexpr UINT kPrinterSectionBytes = kWorkSectionStart - kPrinterSectionStart;
  BYTE* saved = static_cast<BYTE*>(SysAllocZero(kPrinterSectionBytes));
  if (!saved) return 0;
  BYTE* section = ctx->settings + kPrinterSectionStart;
  std::memcpy(saved, section, kPrinterSectionBytes);
  for (unsigned list : {kValueListInputOptionKeys, kValueListOutputOptionKeys, kValueListTrayKeys})
    ClearListKeys(ctx, list);
  // The chain stops at the first step that returns false, and the copy is then put back over
  // whatever the earlier steps had written.
  bool ok = ReadTrays(ctx, b, channel) && ReadOptions(ctx, b, channel) && ReadMemory(ctx, b, channel) &&
            ReadSystemVersion(ctx, b, channel);
  if (ok && CustomMediaWanted(ctx)) ok = ReadCustomMedia(ctx, b, channel);
  if (ok) {
    // Sent before the save, so that what the modules change in the settings in response is stored
    // with the rest.
    CtxSendEvent<kEventConfigurationRead>(ctx);
    ReadItems(ctx, b);
    StoreSaveKeys(ctx->printer, ctx, kSectionPrinter, kStoreModeSettingsFileKeys);
  } else {
    std::memcpy(section, saved, kPrinterSectionBytes);
  }
  // The copy held the printer section's keys: wiped before it goes.
  SysWipe(saved, kPrinterSectionBytes);
  SysFree(saved);
  return ok ? 1 : 0;
}

// Fails only when the version request runs out of memory. Without a sub-channel or an emulation
// answer it still returns 1 and leaves the stored emulation version as it was. Nothing is saved
// here.
int ReadVersions(DriverContext* ctx, Bound& b, DWORD64 channel) {
  AnswerBuf a;
  const Got g = Ask(b, channel, kReqSystemVersion, a);
  if (g == Got::kNoMemory) return 0;
  if (g == Got::kAnswer && a.result != -1) StoreText(ctx, opt::kdmSystemVersion, a.bytes, a.size);
  DWORD64 sub = b.handle;
  if (!OpenSubChannel(b, &sub)) return 1;
  AnswerBuf e;
  bool sizeFailed = false;
  if (AskItem(b, sub, kItemEmulation, e, 16, &sizeFailed) == Got::kAnswer && e.result != 0 && e.result != -1)
    StoreText(ctx, opt::kdmEmulationVersion, e.bytes, e.size);
  return 1;
}

HWND OpenProgress(DriverContext* ctx, HWND owner) {
  const auto open = BidiSeamsInUse().openProgress;
  return open ? open(ctx, owner, kBidiProgressText) : nullptr;
}

// Also called with null when no window was opened, so a closeProgress hook has to accept that.
void CloseProgress(HWND window) {
  if (const auto close = BidiSeamsInUse().closeProgress) close(window);
}

}  // namespace

// Returns a reference to the one table, so entries set by the caller stay in force for later
// queries.
BidiSeams& BidiSeamsInUse() {
  static BidiSeams seams = BidiDefaultSeams();
  return seams;
}

BOOL BidiProbe(DriverContext* ctx) {
  Bound b(ctx);
  return Bind(b) && Open(b) ? TRUE : FALSE;
}

int BidiQueryDevice(DriverContext* ctx, DWORD mode) {
  Bound b(ctx);
  if (!Bind(b) || !Open(b) || !b.model || !b.channel || !b.query) return 0;
  WCHAR model[kModelChars + 1] = {};
  SetLastError(0);
  if (!b.model(b.handle, 0, model, kModelChars)) return b.Failed();
  // The module is told 33 characters and the array has 34; the zero at index 32 ends the name even
  // if the module filled its whole space.
  model[kModelChars - 1] = 0;
  // Checked before a channel is opened, so a device of another model changes no setting.
  if (!ModelAccepted(ctx, model)) return 0;
  // Of the mode word just this bit matters here: the quiet modes 4 and 8 both lead to the full
  // read.
  const bool versions = (mode & kBidiVersionsOnly) != 0;
  DWORD channelMode = versions ? kModeVersions : kModeFull;
  if (!versions && CustomMediaWanted(ctx)) channelMode += kModeCustomMedia;
  DWORD64 channel = 0;
  DWORD word = 0;
  SetLastError(0);
  if (!ChannelOk(b.channel(b.handle, &channel, channelMode, &word))) return b.Failed();
  return versions ? ReadVersions(ctx, b, channel) : ReadConfiguration(ctx, b, channel);
}

int BidiUpdateDeviceConfig(DriverContext* ctx, DWORD mode, HWND window) {
  if (!ctx || !ctx->settings) return 0;
  if (CtxHasCapability(kCapNoDeviceQuery)) {
    OptSetRaw(ctx, opt::kdmBiDirect, 0);
    return 1;
  }
  // When SyncServerState returns 1 the device is not asked and kdmBiDirect is left as it stands.
  if ((CtxHasCapability(kCapServerSyncDizuzudi) || CtxHasCapability(kCapServerSyncQmbidi)) &&
      SyncServerState(ctx) == 1)
    return 1;
  int result;
  // A model without query support is no failure: the option is turned off, the result is 1 and the
  // version texts are kept. A disabled or unanswered connection, in the next branch, gives 0.
  if (!BidiModelFlag(ctx, FALSE)) {
    OptSetRaw(ctx, opt::kdmBiDirect, 0);
    result = 1;
  } else if (!CtxIsBidiEnabled(ctx) || !BidiProbe(ctx)) {
    OptSetRaw(ctx, opt::kdmBiDirect, 0);
    result = 0;
  } else {
    const HWND progress = (mode & kBidiShowProgress) ? OpenProgress(ctx, window) : nullptr;
    result = BidiQueryDevice(ctx, mode);
    CloseProgress(progress);
    if (result) {
      BidiWriteFlag(ctx->printer, 1);
      BidiWriteFunc(ctx->printer, static_cast<BYTE>(OptGetRaw(ctx, opt::kdmBidiFunc)));
      OptSetRaw(ctx, opt::kdmBiDirect, 1);
      // Run after BidiWriteFlag, this tells whether the printer's data can be written. If so,
      // results waiting in the client INI are out of date and are removed; if not, the results go
      // to that INI, except in client mode.
      if (BidiRewriteFlag(ctx))
        BidiClearClientSection(ctx);
      else if (OptGetRaw(ctx, opt::kdmServerClientMode) != 1)
        BidiSaveClientSection(ctx);
    } else {
      OptSetRaw(ctx, opt::kdmBiDirect, 0);
    }
  }
  // Versions from an earlier query would otherwise remain beside a configuration that could not be
  // confirmed.
  if (result == 0) ClearVersions(ctx);
  return result;
}

int BidiQueryDeviceVersions(DriverContext* ctx, HWND window) {
  if (!ctx || !ctx->settings) return 0;
  if (CtxHasCapability(kCapNoDeviceQuery)) return 1;
  if (!BidiModelFlag(ctx, FALSE)) return 1;
  // Starts as failure, so a disabled connection or a failed probe also clears the version texts
  // below. Unlike the full update, kdmBiDirect is not touched.
  int result = 0;
  if (CtxIsBidiEnabled(ctx) && BidiProbe(ctx)) {
    const HWND progress = OpenProgress(ctx, window);
    result = BidiQueryDevice(ctx, kBidiVersionsOnly);
    CloseProgress(progress);
  }
  if (result == 0) ClearVersions(ctx);
  return result;
}

/*
 * Expands the command templates of the printer description into the PJL text for the start of a
 * job and the start and end of a page. A template picks one of two item lists by a rule, and an
 * item is fixed text, a nested template, the device-font line or an option's command. The output
 * goes through JobCmdOut, which counts without a buffer and writes with one, so both passes must
 * take the same steps to agree on the length. A result of -1 ends the walk and passes up through
 * the nested templates.
 */
#include "gr64/jobcmd/job_commands.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/context/driver_context.h"
#include "common/description/compiled_image.h"
#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/valuemap/option_choices.h"

// ---- output

void JobCmdOut::Put(const char* bytes, size_t n) {
  // A failure sticks: later calls do nothing, so callers can write a whole line and have the flag
  // checked once at the end.
  if (failed || n == 0) return;
  // Compared with the room left below INT_MAX, so that neither the cast nor the sum below can
  // overflow.
  if (n > static_cast<size_t>(INT_MAX - position)) {
    failed = true;
    return;
  }
  if (buffer) {
    // A piece is written whole or not at all. At position 8 of 10, three bytes would end at 11, so
    // the output fails and the position stays at 8.
    if (position + static_cast<int>(n) > capacity) {
      failed = true;
      return;
    }
    std::memcpy(buffer + position, bytes, n);
  }
  position += static_cast<int>(n);
}

void JobCmdOut::PutValue(const char* bytes, size_t n) {
  if (failed || n == 0) return;
  // While counting there are no bytes to clean, and as each replacement is one byte for one, the
  // length is the same.
  if (!buffer) {
    Put(bytes, n);
    return;
  }
  int start = position;
  Put(bytes, n);
  if (failed) return;
  for (int i = start; i < position; ++i) {
    // Read as unsigned, or bytes from 0x80 up would look like control characters. The replacements
    // keep a value from closing its quoted string or ending the line early.
    unsigned char c = static_cast<unsigned char>(buffer[i]);
    if (c < 0x20 || c == 0x7F)
      buffer[i] = ' ';
    else if (c == '"')
      buffer[i] = '\'';
  }
}

void JobCmdOut::PutNumber(LONG value) {
  char text[16];
  int n = std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  Put(text, static_cast<size_t>(n));
}

// ---- description records

namespace {

const CmdItem* ItemNext(const CmdItem* i) { return DescField<const CmdItem*>(i, offsetof(CmdItem, next)); }
UINT64 ItemKind(const CmdItem* i) { return DescField<UINT64>(i, offsetof(CmdItem, kind)); }
const void* TemplateCondition(const CmdTemplate* t) {
  return DescField<const void*>(t, offsetof(CmdTemplate, condition));
}
const CmdItem* TemplateThen(const CmdTemplate* t) {
  return DescField<const CmdItem*>(t, offsetof(CmdTemplate, thenItems));
}
const CmdItem* TemplateElse(const CmdTemplate* t) {
  return DescField<const CmdItem*>(t, offsetof(CmdTemplate, elseItems));
}

const char* EntryText(const DescValueEntry* e) {
  return DescField<const char*>(e, offsetof(DescValueEntry, command));
}

// The first value entry whose value is the low 16 bits of `value`.
const DescValueEntry* FindEntry(const DescOptionNode* node, UINT64 value) {
  for (auto* e = static_cast<const DescValueEntry*>(DescNodeData(node)); e; e = DescEntryNext(e))
    if (DescEntryValueId(e) == static_cast<WORD>(value)) return e;
  return nullptr;
}

// The entry of the key's stored value: its choice's, or where the key shows
// the landscape list of two, the entry whose (portrait) choice names the
// same stored value.
const DescValueEntry* FindEntryOf(DriverContext* ctx, OptionKey* key, const DescOptionNode* node,
                                  UINT64 value) {
  if (const DescValueEntry* e = FindEntry(node, value)) return e;
  if (!VmapUsesLandscapeList(ctx, static_cast<WORD>(key->id))) return nullptr;
  return OptFindEntryOfValue(ctx, key, static_cast<const DescValueEntry*>(DescNodeData(node)),
                             static_cast<DWORD>(OptGetRaw(ctx, static_cast<WORD>(key->id))));
}

int FmtEnum(const DescValueEntry* e, const DescOptionNode* node, JobCmdOut& out) {
  const char* text = e ? EntryText(e) : nullptr;
  // Without an entry or a command text, nothing is written, prefix and suffix included. The result
  // is still 0, so the expansion goes on.
  if (text) JobCmdAppend(node, text, std::strlen(text), out, false);
  return 0;
}

int FmtBool(UINT64 value, const DescOptionNode* node, JobCmdOut& out) {
  const void* data = DescNodeData(node);
  if (!data) return 0;
  const char* text = DescField<const char*>(
      data, value ? offsetof(DescBooleanData, trueCommand) : offsetof(DescBooleanData, falseCommand));
  if (text) JobCmdAppend(node, text, std::strlen(text), out, false);
  return 0;
}

}  // namespace

// FALSE means that the node has no numeric data, and the outputs are then left untouched. The pair
// counts only if both numbers are set: 5 and 0 give 1 and 1, so callers can divide without a
// check.
BOOL JobCmdScalePair(const DescOptionNode* node, UINT64* multiplier, UINT64* divisor) {
  const void* data = node ? DescNodeData(node) : nullptr;
  if (!data || DescLayoutKind(DescNodeFlags(node)) != kDescNumeric) return FALSE;
  const UINT64 mul = DescField<uint16_t>(data, offsetof(DescNumericData, seventh));
  const UINT64 div = DescField<uint16_t>(data, offsetof(DescNumericData, eighth));
  const bool paired = mul != 0 && div != 0;
  *multiplier = paired ? mul : 1;
  *divisor = paired ? div : 1;
  return TRUE;
}

namespace {

int FmtNumber(UINT64 value, const DescOptionNode* node, JobCmdOut& out) {
  UINT64 mul = 1, div = 1;
  if (!JobCmdScalePair(node, &mul, &div)) return 0;
  // Widened to 64 bits before the product, with the fraction cut off: 25 x 10 / 3 gives 83.
  UINT64 v = static_cast<UINT64>(static_cast<DWORD>(value)) * mul / div;
  char text[16];
  // The low 32 bits are written as a signed number, so 0xFFFFFFFF at a scale of 1/1 comes out as
  // -1.
  int n =
      std::snprintf(text, sizeof text, "%ld", static_cast<long>(static_cast<LONG>(static_cast<DWORD>(v))));
  JobCmdAppend(node, text, static_cast<size_t>(n), out, false);
  return 0;
}

int FmtString(UINT64 value, const DescOptionNode* node, const OptionKey* key, JobCmdOut& out) {
  // A null pointer ends the expansion with -1, while an empty text below simply writes nothing and
  // returns 0.
  if (!value) return -1;
  UINT type = TblValueType(key->typeCode);
  if (TblIsWideType(type)) {
    const auto* w = reinterpret_cast<const WCHAR*>(value);
    // The type size is in bytes, so half of it is the number of units. It bounds the scan for text
    // that fills its field without a terminator.
    UINT maxChars = TblTypeSize(key->typeCode) / 2;
    UINT len = 0;
    while (len < maxChars && w[len]) ++len;
    if (len == 0) return 0;
    std::vector<char> ansi(len * 2 + 2, 0);
    int n = WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(len), ansi.data(),
                                static_cast<int>(ansi.size()), nullptr, nullptr);
    if (n > 0) JobCmdAppend(node, ansi.data(), static_cast<size_t>(n), out, true);
    return 0;
  }
  const auto* a = reinterpret_cast<const char*>(value);
  UINT size = TblTypeSize(key->typeCode);
  size_t len = 0;
  while (len < size && a[len]) ++len;
  if (len) JobCmdAppend(node, a, len, out, true);
  return 0;
}

int Producer(DriverContext* ctx, size_t headerOffset, int flag, char* buffer, int* length) {
  // Without a context or a description the template stays null and expands to nothing: length 0,
  // result 0.
  const CmdTemplate* t = nullptr;
  if (ctx && ctx->description) t = DescField<const CmdTemplate*>(&ctx->description->header, headerOffset);
  return JobCmdExpand(ctx, t, flag, buffer, length);
}

}  // namespace

// ---- expansion

const char* JobCmdPairText(const DescOptionNode* node, size_t which) {
  // The pair is read as two adjacent pointers, 0 for the prefix and 1 for the suffix. The node
  // must not be null here; JobCmdAppend makes that check for its own calls.
  auto* pair = DescField<const OptionCommandPair*>(node, offsetof(DescOptionNode, commands));
  return pair ? DescField<const char*>(pair, which * sizeof(char*)) : nullptr;
}

// valueText concerns the middle part only. Prefix and suffix are commands that may hold quotation
// marks and line ends, so they are never cleaned.
void JobCmdAppend(const DescOptionNode* node, const char* text, size_t n, JobCmdOut& out, bool valueText) {
  const char* prefix = node ? JobCmdPairText(node, 0) : nullptr;
  const char* suffix = node ? JobCmdPairText(node, 1) : nullptr;
  if (prefix) out.Put(prefix, std::strlen(prefix));
  if (text) {
    if (valueText)
      out.PutValue(text, n);
    else
      out.Put(text, n);
  }
  if (suffix) out.Put(suffix, std::strlen(suffix));
}

void JobCmdSetLine(const char* name, const char* value, JobCmdOut& out) {
  // A missing name or value drops the whole line instead of leaving half a command. The value goes
  // out unchanged, so callers can pass one with its own quotation marks.
  if (!name || !value) return;
  out.Put("@PJL SET ");
  out.Put(name, std::strlen(name));
  out.Put(" = ");
  out.Put(value, std::strlen(value));
  out.Put(" \r\n");
}

const DescOptionNode* DescFindOptionCommand(const DriverContext* ctx, int16_t symbol, int16_t subIndex) {
  if (!ctx || !ctx->description) return nullptr;
  for (const DescOptionNode* n = ctx->description->header.firstNode; n; n = DescNodeNext(n)) {
    if (DescNodeSymbol(n) != symbol) continue;
    // A node with the identity flag answers for every sub-index of its symbol. The first match in
    // list order wins, even if a later node has the exact sub-index.
    if (DescNodeSubIndex(n) == subIndex || (DescNodeFlags(n) & kDescIdentity)) return n;
  }
  return nullptr;
}

int JobCmdOption(DriverContext* ctx, const CmdItem* item, JobCmdOut& out) {
  auto symbol = DescField<int16_t>(item, offsetof(CmdItem, group.symbol));
  auto subIndex = DescField<int16_t>(item, offsetof(CmdItem, group.subIndex));
  OptionKey* key = OptFindKeyBySymbol(ctx, static_cast<WORD>(symbol));
  const DescOptionNode* node = DescFindOptionCommand(ctx, symbol, subIndex);
  // An option without a key or a node is an error that stops the list, unlike one that merely has
  // nothing to write.
  if (!key || !node) return -1;
  UINT64 value = OptGetValue(ctx, key);
  // Built-in functions come before the test for an unknown type, so they also serve nodes that
  // have no usable layout.
  if (key->specialCode && JobCmdBuiltin(ctx, key, value, node, out)) return 0;
  WORD flags = DescNodeFlags(node);
  if (flags & kDescTypeUnknown) return 0;
  // The identity flag is taken off, or it would keep the kind from matching any case.
  WORD kind = static_cast<WORD>(flags & ~kDescIdentity);
  int result = 0;
  switch (kind) {
    case kDescPickOne:
    case kDescPickPage:
    case kDescPickSlot:
    case kDescFontTbl:
      result = FmtEnum(FindEntryOf(ctx, key, node, value), node, out);
      break;
    case kDescBoolean:
      result = FmtBool(value, node, out);
      break;
    case kDescNumeric:
      result = FmtNumber(value, node, out);
      break;
    case kDescString:
      result = FmtString(value, node, key, out);
      break;
    default:
      return 0;
  }
  // The substitution line follows the entry's own command and is written only for font tables.
  if (kind == kDescFontTbl) JobCmdSubstTableLine(ctx, node, value, out);
  return result;
}

// Returns the result of the last item; an item that gives -1 ends the list at once.
int JobCmdExpandList(DriverContext* ctx, const CmdItem* first, JobCmdOut& out) {
  int result = 0;
  for (const CmdItem* item = first; item; item = ItemNext(item)) {
    switch (ItemKind(item)) {
      case kCmdStringType: {
        auto length = DescField<UINT64>(item, offsetof(CmdItem, string.length));
        const char* text = DescField<const char*>(item, offsetof(CmdItem, string.text));
        // The stored length counts the terminator: 5 stands for four bytes of text. The test also
        // keeps 0 from wrapping around in the subtraction.
        if (text && length > 1) out.Put(text, static_cast<size_t>(length - 1));
        break;
      }
      case kCmdCommand:
        result =
            JobCmdExpandTemplate(ctx, DescField<const CmdTemplate*>(item, offsetof(CmdItem, nested)), out);
        break;
      case kCmdFontType:
        JobCmdDeviceFontLine(ctx, out);
        result = 0;
        break;
      case kCmdGroupType:
        result = JobCmdOption(ctx, item, out);
        break;
      default:
        result = -1;
        break;
    }
    // Put has no result of its own, so an overrun inside any item shows up only here.
    if (out.failed) result = -1;
    if (result == -1) break;
  }
  return result;
}

int JobCmdExpandTemplate(DriverContext* ctx, const CmdTemplate* t, JobCmdOut& out) {
  if (!t) return 0;
  const void* condition = TemplateCondition(t);
  // No condition means the first list. An absent list is a valid way to write nothing and returns
  // 0.
  const CmdItem* list =
      (!condition || RuleEvalProgram(condition, ctx) != 0) ? TemplateThen(t) : TemplateElse(t);
  if (!list) return 0;
  return JobCmdExpandList(ctx, list, out);
}

int JobCmdExpand(DriverContext* ctx, const CmdTemplate* t, int flag, char* buffer, int* length) {
  JobCmdOut out;
  // The flag doubles as the capacity. With a flag of 0 or no buffer, the same walk only counts,
  // and the result then tells whether there is any text: 1 for some, 0 for none, -1 for a failure.
  bool textPass = flag != 0 && buffer != nullptr;
  if (textPass) {
    out.buffer = buffer;
    out.capacity = flag;
  }
  int result = JobCmdExpandTemplate(ctx, t, out);
  if (out.failed) result = -1;
  // Set after a failure as well, when it covers only the pieces that came before it.
  if (length) *length = out.position;
  if (textPass) {
    if (result != -1) buffer[out.position] = 0;
    return result == -1 ? -1 : 0;
  }
  if (result == -1) return -1;
  return out.position > 0 ? 1 : 0;
}

int JobCmdJobStartText(DriverContext* ctx, int flag, char* buffer, int* length) {
  return Producer(ctx, offsetof(DescHeader, jobStart), flag, buffer, length);
}

int JobCmdPageStartText(DriverContext* ctx, int flag, char* buffer, int* length) {
  return Producer(ctx, offsetof(DescHeader, pageStart), flag, buffer, length);
}

int JobCmdPageEndText(DriverContext* ctx, int flag, char* buffer, int* length) {
  return Producer(ctx, offsetof(DescHeader, pageEnd), flag, buffer, length);
}

// Finds the bare command text of a stored value, without prefix and suffix, so that it can be used
// in another line; JobCmdChapterLines takes its tray names from here. Kinds other than pick-one
// and boolean give null.
const char* JobCmdValueText(DriverContext* ctx, WORD optionId, DWORD storedValue) {
  const DescOptionNode* node = DescFindOptionNode(optionId, ctx);
  OptionKey* key = OptFindKey(ctx, optionId);
  if (!node || !key) return nullptr;
  // Both flags are masked here, while JobCmdOption stops at a node of unknown type.
  WORD kind = static_cast<WORD>(DescNodeFlags(node) & ~(kDescIdentity | kDescTypeUnknown));
  if (kind == kDescPickOne) {
    for (auto* e = static_cast<const DescValueEntry*>(DescNodeData(node)); e; e = DescEntryNext(e))
      if (OptMapChoiceToValue(ctx, key, DescEntryValueId(e)) == storedValue) return EntryText(e);
    return nullptr;
  }
  if (kind == kDescBoolean) {
    const void* data = DescNodeData(node);
    if (!data) return nullptr;
    return DescField<const char*>(
        data, storedValue ? offsetof(DescBooleanData, trueCommand) : offsetof(DescBooleanData, falseCommand));
  }
  return nullptr;
}

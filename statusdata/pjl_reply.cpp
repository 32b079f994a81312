// The PJL reply parser: five keys follow the tokens, and every key change
// calls the handlers whose keys equal the current ones.
#include <cstring>
#include <string>

#include "statusdata/pjl_keywords.h"
#include "statusdata/pjl_reply.h"
#include "statusdata/pjl_tokenizer.h"
#include "statusdata/status_errors.h"

namespace quodat {
namespace {

// Parses a PJL reply into the printer-information record. ResParsePjlReply pulls tokens, files
// them under five keys (command, argument, reply name, entry name, entry value) and calls Dispatch
// after each key change. Handlers share the same tokenizer and may read further tokens themselves;
// those tokens never reach the keys, and the main loop goes on where the handler stopped. An error
// ends the parse at once, and what was already written stays in the record. ResCheckPjlEcho stands
// apart and only compares a query with its reply.
struct Parse {
  PjlTokenizer t;
  PrnInfoEx* info;
  std::string keys[5];
};

using Handler = DWORD (*)(Parse&, int value);

// A row matches only when all five keys are equal, so "" demands an empty key and is no wildcard.
// The value goes to fn unchanged and may be a tray, a bin, an option or a flag bit.
struct HandlerRow {
  const char* keys[5];
  Handler fn;
  int value;
};

template <size_t N>
int Lookup(const NameCode (&table)[N], const std::string& word, int otherwise = 0) {
  for (const NameCode& row : table)
    if (word == row.name) return row.code;
  return otherwise;
}

// Decimal digits as an unsigned value, saturated at the 32-bit maximum;
// false when the text is not a number.
bool ParseNumber(std::string_view s, uint32_t& out) {
  if (s.empty()) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // Clamping at each digit keeps the product far below the 64-bit limit however long the text
    // is. The clamp is one above the maximum, so 4294967296 and anything larger come out as
    // 4294967295.
    if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull + 1;
  }
  out = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  return true;
}

DWORD Next(Parse& p, std::string& tok, int& kind, size_t max_chars = 255) {
  return ResPjlNextToken(p.t, tok, kind, max_chars);
}

// The answer of an INQUIRE line: its line end, then a reply name.
DWORD ReadAnswer(Parse& p, std::string& answer) {
  int kind = 0;
  std::string tok;
  // The INQUIRE handlers run on the argument token, so the tokenizer still stands before that
  // line's end. For INTRAY1SIZE answered by A4SRT, the first read takes the line end and the
  // second gives A4SRT. If another command follows directly, the second read yields @PJL and the
  // call fails.
  if (DWORD e = Next(p, tok, kind)) return e;
  if (kind != kTokLineEnd) return kErrParam;
  if (DWORD e = Next(p, answer, kind)) return e;
  return kind == kTokReplyName ? kOk : kErrParam;
}

DWORD TrayLock(Parse& p, int tray) {
  // The tray is ensured before the answer is read, so its item stays in the record even when the
  // answer is bad. TrayValue does it the other way round.
  TrayItem* item = ResInfoEnsureTray(p.info, static_cast<uint16_t>(tray));
  if (!item) return kErrMemory;
  std::string answer;
  if (DWORD e = ReadAnswer(p, answer)) return e;
  if (answer == "LOCKED")
    item->flags |= 1;
  else
    item->flags &= ~1u;
  return kOk;
}

// Table and field are template arguments, so each pairing becomes a plain function that fits the
// Handler type. A word missing from the table stores 0 over the earlier value.
template <const auto& Table, int16_t TrayItem::*Field>
DWORD TrayValue(Parse& p, int tray) {
  std::string answer;
  if (DWORD e = ReadAnswer(p, answer)) return e;
  TrayItem* item = ResInfoEnsureTray(p.info, static_cast<uint16_t>(tray));
  if (!item) return kErrMemory;
  item->*Field = static_cast<int16_t>(Lookup(Table, answer));
  return kOk;
}

DWORD EnsureTray(Parse& p, int tray) {
  return ResInfoEnsureTray(p.info, static_cast<uint16_t>(tray)) ? kOk : kErrMemory;
}

DWORD CoverTray(Parse& p, int flag) {
  std::string answer;
  if (DWORD e = ReadAnswer(p, answer)) return e;
  int tray = Lookup(kTrayKeywords, answer);
  // A word that names no known tray is accepted and changes nothing. Otherwise the bit is only
  // added: FRONTCOVERPRINTTRAY answered by LCT sets bit 4 on tray 11, and no other tray loses it
  // here.
  if (!tray) return kOk;
  TrayItem* item = ResInfoEnsureTray(p.info, static_cast<uint16_t>(tray));
  if (!item) return kErrMemory;
  item->flags |= static_cast<uint32_t>(flag);
  return kOk;
}

// One item per bin: a bin answered again takes the later state.
DWORD OutBin(Parse& p, int bin) {
  OutBinItem* item = nullptr;
  for (auto* b = static_cast<OutBinItem*>(p.info->pOutBinInfo); b && !item;
       b = reinterpret_cast<OutBinItem*>(b->next))
    if (b->bin == bin) item = b;
  if (!item) {
    item = static_cast<OutBinItem*>(ResInfoAppendItem(p.info, InfoList::OutBinInfo, sizeof(OutBinItem)));
    if (!item) return kErrMemory;
    item->bin = static_cast<uint16_t>(bin);
  }
  // The tokenizer is in state 8 just after an equals sign. Without this test a bare bin name would
  // make the read below consume the line end and store state 0.
  if (p.t.state != 8) return kOk;  // no "=" value follows
  std::string value;
  int kind = 0;
  if (DWORD e = Next(p, value, kind)) return e;
  item->state = value == "PAPEREXIST" ? 1 : value == "FULL" ? 2 : 0;
  return kOk;
}

DWORD DeviceOption(Parse& p, int option) {
  return ResInfoAddDeviceItem(p.info, static_cast<uint16_t>(option)) ? kOk : kErrMemory;
}

// Takes over the token stream up to a form feed or the end of the text, so nothing in between
// reaches Dispatch. Id 15 is the code kVersionEntries gives to KELP, and an item already holding
// it is reused.
DWORD EmulUnique(Parse& p, int) {
  EmulUniqItem* item = nullptr;
  for (auto* e = static_cast<EmulUniqItem*>(p.info->pEmulUniqInfo); e && !item;
       e = reinterpret_cast<EmulUniqItem*>(e->next))
    if (e->id == 15) item = e;
  if (!item) {
    item =
        static_cast<EmulUniqItem*>(ResInfoAppendItem(p.info, InfoList::EmulUniqInfo, sizeof(EmulUniqItem)));
    if (!item) return kErrMemory;
    item->id = 15;
  }
  std::string tok, name;
  int kind = 0;
  for (;;) {
    if (DWORD e = Next(p, tok, kind)) return e;
    if (kind == kTokEnd || kind == kTokFormFeed) return kOk;
    // The name comes one token before its value and must be remembered: MEMORYUSAGE=USER arrives
    // as two tokens and stores 2.
    if (kind == kTokReplyName) name = tok;
    if (kind != kTokValue) continue;
    if (name == "MEMORYUSAGE")
      item->memory_usage = Lookup(kMemoryUsage, tok);
    else if (name == "OTHER")
      CopyBounded(item->other, tok.c_str(), 32);
    else if (name == "IMAGEROTATION")
      item->rotation = Lookup(kImageRotation, tok);
  }
}

// Runs on the argument CONFIG, before any section of that answer is read, so the options found
// below it start from an empty list.
DWORD ClearDevices(Parse& p, int) {
  ResInfoClearList(p.info, InfoList::DeviceInfo);
  return kOk;
}

DWORD ClearBins(Parse& p, int) {
  ResInfoClearList(p.info, InfoList::OutBinInfo);
  p.info->bin_word = 255;
  return kOk;
}

// The bracket count that follows a reply name; false when none follows.
DWORD ReadCount(Parse& p, uint32_t& count) {
  std::string tok;
  int kind = 0;
  if (DWORD e = Next(p, tok, kind)) return e;
  // The tokenizer labels any word after the bracket as a count, so the digits are checked here. A
  // name with no bracket yields another kind of token and fails as well.
  if (kind != kTokCount || !ParseNumber(tok, count)) return kErrParam;
  return kOk;
}

DWORD Versions(Parse& p, int) {
  ResInfoClearList(p.info, InfoList::LoadedEmul);
  uint32_t count = 0;
  if (DWORD e = ReadCount(p, count)) return e;
  std::string tok, name;
  int kind = 0;
  uint32_t done = 0;
  ItemHeader* tail = nullptr;
  // Entry values are counted, not names, and a value counts even when it is not stored. The loop
  // stops right after the last value and leaves its line end to the main loop.
  while (done < count) {
    if (DWORD e = Next(p, tok, kind)) return e;
    if (kind == kTokEnd || kind == kTokFormFeed) return kOk;
    if (kind == kTokEntryName) name = tok;
    if (kind != kTokEntryValue) continue;
    ++done;
    // A name not in the table gets id 0 and is still appended.
    int id = Lookup(kVersionEntries, name);
    if (id == -1) {
      if (!ResInfoSetString(p.info, InfoText::SYSVersion, tok.c_str())) return kErrMemory;
      continue;
    }
    // A full list does not end the loop: the other entries must still be consumed, and a FIRMWARE
    // entry among them is still stored.
    if (ResInfoListFull(p.info, InfoList::LoadedEmul)) continue;
    auto* item =
        static_cast<EmulItem*>(ResInfoAppendItem(p.info, InfoList::LoadedEmul, sizeof(EmulItem), &tail));
    if (!item) return kErrMemory;
    item->id = static_cast<uint16_t>(id);
    CopyBounded(item->version, tok.c_str(), 15);
    // Ids 1 and 2 are also kept as strings of the record, taken from the item's bounded copy and
    // not from the whole token.
    if (id == 1 && !ResInfoSetString(p.info, InfoText::MainProgVersion, item->version)) return kErrMemory;
    if (id == 2 && !ResInfoSetString(p.info, InfoText::KPSVersion, item->version)) return kErrMemory;
  }
  return kOk;
}

DWORD InTrays(Parse& p, int) {
  uint32_t count = 0;
  if (DWORD e = ReadCount(p, count)) return e;
  // An equal count keeps the items with the values they already hold. A different count drops
  // them, and the entry names that follow build the list again through EnsureTray.
  if (count != p.info->tray_count) ResInfoClearList(p.info, InfoList::TrayInfo);
  return kOk;
}

DWORD Memory(Parse& p, int) {
  std::string tok;
  int kind = 0;
  if (DWORD e = Next(p, tok, kind)) return e;
  uint32_t bytes = 0;
  if (kind != kTokValue || !ParseNumber(tok, bytes)) return kErrParam;
  // The reply gives bytes: 134217728 becomes 131072. Even the saturated maximum gives 4194303,
  // which fits the signed field.
  p.info->memory_kb = static_cast<int32_t>(bytes / 1024);
  return kOk;
}

DWORD Punch(Parse& p, int) {
  uint32_t count = 0;
  if (DWORD e = ReadCount(p, count)) return e;
  // The limit is the size of the names array below, so got cannot run past it.
  if (count > 5) return kErrParam;
  std::string names[5], tok;
  uint32_t got = 0;
  int kind = 0;
  while (got < count) {
    if (DWORD e = Next(p, tok, kind, 32)) return e;
    if (kind == kTokEnd || kind == kTokFormFeed) break;
    if (kind == kTokEntryName) names[got++] = tok;
  }
  for (const PunchSet& set : kPunchSets) {
    // Only sets of exactly as many names are compared, and their order does not matter. For EU4
    // and JP2 the one-name sets are skipped, US2 with US3 fails, and JP2 with EU4 adds option 133.
    // If no set fits, no option is added and the call still succeeds.
    if (static_cast<uint32_t>(set.count) != got) continue;
    bool all = true;
    for (int i = 0; i < set.count; ++i) {
      bool found = false;
      for (uint32_t k = 0; k < got; ++k) found = found || names[k] == set.names[i];
      all = all && found;
    }
    if (all) return ResInfoAddDeviceItem(p.info, set.option) ? kOk : kErrMemory;
  }
  return kOk;
}

constexpr auto kSize = TrayValue<kPaperSizes, &TrayItem::paper>;
constexpr auto kQuant = TrayValue<kPaperLevels, &TrayItem::remaining>;
constexpr auto kMedia = TrayValue<kMediaTypes, &TrayItem::media>;

// A path may stand in two rows: INTRAY3 under IN TRAYS first ensures tray 5, then adds option 101.
// DUPLEX and DISK add their option as soon as the name appears, without reading what follows it.
const HandlerRow kHandlers[] = {
    {{"INQUIRE", "INTRAY1", "", "", ""}, TrayLock, 3},
    {{"INQUIRE", "INTRAY2", "", "", ""}, TrayLock, 4},
    {{"INQUIRE", "INTRAY3", "", "", ""}, TrayLock, 5},
    {{"INQUIRE", "INTRAY4", "", "", ""}, TrayLock, 6},
    {{"INQUIRE", "INTRAYLCT", "", "", ""}, TrayLock, 11},
    {{"INQUIRE", "INTRAYMULTI", "", "", ""}, TrayLock, 1},
    {{"INQUIRE", "INTRAY1SIZE", "", "", ""}, kSize, 3},
    {{"INQUIRE", "INTRAY2SIZE", "", "", ""}, kSize, 4},
    {{"INQUIRE", "INTRAY3SIZE", "", "", ""}, kSize, 5},
    {{"INQUIRE", "INTRAY4SIZE", "", "", ""}, kSize, 6},
    {{"INQUIRE", "INTRAYLCTSIZE", "", "", ""}, kSize, 11},
    {{"INQUIRE", "INTRAYMSIZE", "", "", ""}, kSize, 1},
    {{"INQUIRE", "INTRAY1QUANT", "", "", ""}, kQuant, 3},
    {{"INQUIRE", "INTRAY2QUANT", "", "", ""}, kQuant, 4},
    {{"INQUIRE", "INTRAY3QUANT", "", "", ""}, kQuant, 5},
    {{"INQUIRE", "INTRAY4QUANT", "", "", ""}, kQuant, 6},
    {{"INQUIRE", "INTRAYLCTQUANT", "", "", ""}, kQuant, 11},
    {{"INQUIRE", "INTRAY1MEDIA", "", "", ""}, kMedia, 3},
    {{"INQUIRE", "INTRAY2MEDIA", "", "", ""}, kMedia, 4},
    {{"INQUIRE", "INTRAY3MEDIA", "", "", ""}, kMedia, 5},
    {{"INQUIRE", "INTRAY4MEDIA", "", "", ""}, kMedia, 6},
    {{"INQUIRE", "INTRAYLCTMEDIA", "", "", ""}, kMedia, 11},
    {{"INQUIRE", "INTRAYMMEDIA", "", "", ""}, kMedia, 1},
    {{"INFO", "CONFIG", "IN TRAYS", "INTRAY1", ""}, EnsureTray, 3},
    {{"INFO", "CONFIG", "IN TRAYS", "INTRAY2", ""}, EnsureTray, 4},
    {{"INFO", "CONFIG", "IN TRAYS", "INTRAY3", ""}, EnsureTray, 5},
    {{"INFO", "CONFIG", "IN TRAYS", "INTRAY4", ""}, EnsureTray, 6},
    {{"INFO", "CONFIG", "IN TRAYS", "INTRAYLCT", ""}, EnsureTray, 11},
    {{"INFO", "CONFIG", "IN TRAYS", "INTRAYMANUAL", ""}, EnsureTray, 1},
    {{"INQUIRE", "FRONTCOVERPRINTTRAY", "", "", ""}, CoverTray, 4},
    {{"INQUIRE", "SLIPSHEETPRINTTRAY", "", "", ""}, CoverTray, 8},
    {{"INQUIRE", "BACKCOVERPRINTTRAY", "", "", ""}, CoverTray, 512},
    {{"INFO", "OUTBINSTATUS", "UPPER", "", ""}, OutBin, 1},
    {{"INFO", "OUTBINSTATUS", "LOWER", "", ""}, OutBin, 34},
    {{"INFO", "OUTBINSTATUS", "FINISHERPROOF", "", ""}, OutBin, 5},
    {{"INFO", "OUTBINSTATUS", "FINISHERSHIFT", "", ""}, OutBin, 4},
    {{"INFO", "OUTBINSTATUS", "LOWER2", "", ""}, OutBin, 38},
    {{"INFO", "OUTBINSTATUS", "LOWER3", "", ""}, OutBin, 39},
    {{"INFO", "OUTBINSTATUS", "FINISHERBOOKLET", "", ""}, OutBin, 27},
    {{"INFO", "CONFIG", "IN TRAYS", "INTRAY3", ""}, DeviceOption, 101},
    {{"INFO", "CONFIG", "IN TRAYS", "INTRAY4", ""}, DeviceOption, 102},
    {{"INFO", "CONFIG", "IN TRAYS", "INTRAYLCT", ""}, DeviceOption, 104},
    {{"INFO", "CONFIG", "OUT TRAYS", "OUTTRAYFINISH2250", ""}, DeviceOption, 33},
    {{"INFO", "CONFIG", "OUT TRAYS", "OUTTRAYEXTERNAL", ""}, DeviceOption, 204},
    {{"INFO", "CONFIG", "OUT TRAYS", "OUTTRAYBOOKLET", ""}, DeviceOption, 26},
    {{"INFO", "CONFIG", "DUPLEX", "", ""}, DeviceOption, 1},
    {{"INFO", "CONFIG", "DISK", "", ""}, DeviceOption, 3},
};

// Mostly the shorter paths, which clear a list or read a section's head before its entries arrive.
// No path here also stands in kHandlers.
const HandlerRow kDefaults[] = {
    {{"INFO", "KELP", "", "", ""}, EmulUnique, 0},
    {{"INFO", "CONFIG", "", "", ""}, ClearDevices, 0},
    {{"INFO", "CONFIG", "VERSION", "", ""}, Versions, 0},
    {{"INFO", "CONFIG", "IN TRAYS", "", ""}, InTrays, 0},
    {{"INFO", "CONFIG", "MEMORY", "", ""}, Memory, 0},
    {{"INFO", "CONFIG", "PUNCH", "", ""}, Punch, 0},
    {{"INFO", "OUTBINSTATUS", "", "", ""}, ClearBins, 0},
};

// Every matching row runs, in table order and with kHandlers first, until one fails. No row names
// a fifth key, so an entry value sets off no handler.
DWORD Dispatch(Parse& p) {
  auto run = [&](const HandlerRow* rows, size_t n) -> DWORD {
    for (size_t i = 0; i < n; ++i) {
      bool match = true;
      for (int k = 0; k < 5 && match; ++k) match = p.keys[k] == rows[i].keys[k];
      if (!match) continue;
      if (DWORD e = rows[i].fn(p, rows[i].value)) return e;
    }
    return kOk;
  };
  if (DWORD e = run(kHandlers, std::size(kHandlers))) return e;
  return run(kDefaults, std::size(kDefaults));
}

}  // namespace

DWORD ResParsePjlReply(std::string_view reply, PrnInfoEx* info) {
  Parse p{PjlTokenizer{reply}, info, {}};
  std::string tok;
  int kind = 0;
  for (;;) {
    if (DWORD e = Next(p, tok, kind)) return e;
    int key = -1;
    switch (kind) {
      case kTokEnd:
        return kOk;
      case kTokCommand:
        // A new command starts a new path; an old reply name left in place would keep the argument
        // rows from matching.
        for (auto& k : p.keys) k.clear();
        key = 0;
        break;
      case kTokArgument:
        key = 1;
        break;
      case kTokReplyName:
        key = 2;
        break;
      case kTokEntryName:
        key = 3;
        break;
      case kTokEntryValue:
        key = 4;
        break;
      case kTokLineEnd:
        // The reply name is kept, because the tabbed entry lines below a section still belong to
        // it.
        p.keys[3].clear();
        p.keys[4].clear();
        break;
      default:
        break;
    }
    // A line end must not dispatch: after the IN TRAYS line the keys would match InTrays again,
    // which would then fail to find a count.
    if (key < 0) continue;
    p.keys[key] = tok;
    if (DWORD e = Dispatch(p)) return e;
  }
}

DWORD ResCheckPjlEcho(std::string_view query, std::string_view reply) {
  PjlTokenizer q{query};
  std::string tok, rtok;
  int kind = 0, rkind = 0;
  for (;;) {
    // A grammar error is skipped, since the tokenizer then looks for the next @PJL. The loop still
    // ends, because an error can only come after an @PJL has been consumed.
    if (ResPjlNextToken(q, tok, kind) != kOk) continue;
    if (kind == kTokEnd) return kOk;
    if (kind != kTokArgument) continue;
    // The reply is searched from its start for each argument, so the answers may come in any
    // order.
    PjlTokenizer r{reply};
    bool found = false;
    for (;;) {
      DWORD e = ResPjlNextToken(r, rtok, rkind);
      if (e == kOk && rkind == kTokEnd) break;
      if (e == kOk && rkind == kTokArgument && rtok == tok) {
        found = reply.find('\f', r.pos) != std::string_view::npos;
        break;
      }
    }
    if (!found) return kErrIncomplete;
  }
}

}  // namespace quodat

// The sheet, the job the driver prints and the query library speak one
// language, under each installed-option set of the sample printer
// (tests/support/option_sets.h):
// - the word the job writes for a value (the model description's command
//   text) is the word the library's vocabulary reads as that value;
// - every job printed with a value the sheet offers, fed back whole as a
//   command base, is taken without a change list, and the library lists the
//   word the job holds;
// - the library lists no word the model does not offer, and a word it takes
//   without a change list is one the sheet offers (else it is refused or
//   resolved in the change list);
// - the capabilities list the values the library lists, each with a name.
// Everything runs in this process: the sheet's side on a driver context,
// the jobs through the installed rendering library, the library through its
// exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/assembly/context_factory.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/devmode/constraint_resolver.h"
#include "common/devmode/devmode_layout.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/tables/settings_layout.h"
#include "tests/support/build_paths.h"

#include "common/tables/pjl_variables.h"
#include "common/valuemap/option_choices.h"
#include "exclude/caps/cap_table.h"
#include "tests/exclude/query_session_fixture.h"
#include "tests/support/option_sets.h"
#include "tests/support/sample_print.h"
#include "tools/gdiplay/gdi_player.h"

namespace kelptest {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kStream[] = u"C:\\Windows\\Temp\\both-roads.stream";

const PjlVariable* Variables(UINT64* n) {
  const TableDescriptor* t = TblGetPjlVarTable();
  *n = t->count;
  return TblRecords<PjlVariable>(t);
}
std::vector<const PjlValue*> Records(const PjlVariable& v) {
  std::vector<const PjlValue*> out;
  const PjlValueList* list = TblPjlValuesOf(v);
  for (UINT64 k = 0; list && k < list->count; ++k) out.push_back(&list->records[k]);
  return out;
}
const PjlValue* DefaultRecord(const PjlVariable& v) {
  for (const PjlValue* p : Records(v))
    if (p->flags & kPjlValueDefault) return p;
  return nullptr;
}

// The job-command variables with a value list over an option of the context.
std::vector<const PjlVariable*> ListVariables() {
  std::vector<const PjlVariable*> out;
  UINT64 n = 0;
  const PjlVariable* v = Variables(&n);
  for (UINT64 i = 0; i < n; ++i)
    if ((v[i].access & kPjlJobCommand) && (v[i].flags & kPjlFromList) && v[i].optionId >= 1 &&
        v[i].optionId <= 722)
      out.push_back(&v[i]);
  return out;
}

std::set<std::string> Split(const std::string& words) {
  std::set<std::string> out;
  std::istringstream in(words);
  for (std::string w; in >> w;) out.insert(w);
  return out;
}
std::string Join(const std::set<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The value of NAME's first line in a block ("" when none; `found` says).
std::string ValueIn(const std::string& block, const std::string& name, bool* found = nullptr) {
  std::istringstream in(block);
  for (std::string line; std::getline(in, line);) {
    const std::string head = "@PJL SET " + name + " = ";
    if (line.rfind(head, 0) != 0) continue;
    if (found) *found = true;
    std::string value = line.substr(head.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    return value;
  }
  if (found) *found = false;
  return "";
}

class BothRoadsTest : public QuerySessionTest {
 protected:
  void SetUp() override {
    QuerySessionTest::SetUp();
    // The rendering library and the spool output library's stand-in beside
    // the sample description, the stream written into the sandbox.
    const fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
    const fs::path bin = fs::path(BinaryDir()) / "bin", standins = fs::path(BinaryDir()) / "standins";
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::copy_file(bin / "kelpgr.so", dir / "kelpgr.dll", fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    fs::copy_file(standins / "KC52T205.so", dir / "KC52T205.DLL", fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    const std::u16string ini = kelp::sandbox::DriverDirectory() + u"\\KC52T205.ini";
    WritePrivateProfileStringW(u"Output", u"Stream", kStream, ini.c_str());
    // Kept loaded for the whole test, as the spooler's process keeps it, so
    // that each job does not load the library and its description afresh.
    rendering_ = LoadLibraryW((kelp::sandbox::DriverDirectory() + u"\\kelpgr.dll").c_str());
    ASSERT_NE(rendering_, nullptr);
  }
  void TearDown() override {
    if (rendering_) FreeLibrary(rendering_);
    QuerySessionTest::TearDown();
  }
  HMODULE rendering_ = nullptr;

  // A user-interface context of the printer, as the sheet has it over the
  // printer's defaults; Reset puts its settings back as they were built.
  struct Sheet : SamplePrinterContext {
    std::vector<BYTE> built;
    Sheet() : SamplePrinterContext(u"Office") {
      if (ctx) built.assign(ctx->settings, ctx->settings + kSettingsBlockSize);
    }
    void Reset() { std::memcpy(ctx->settings, built.data(), built.size()); }
    // The settings that go with a value (a record's linked settings: the
    // N-up kind of a page order, the switch of a staple position).
    void Choose(WORD option, DWORD value, const CondTerm* linked) {
      if (option) OptSetRaw(ctx, option, value);
      for (const CondTerm* t = linked; t; t = t->next)
        OptSetRaw(ctx, static_cast<WORD>(t->optionId), static_cast<UINT64>(t->value));
    }
  };

  // The values the model offers for an option, with the job's word of each
  // and whether the sheet's rules leave it to be chosen over the defaults:
  // {stored value, word, offered}.
  struct Offer {
    DWORD value;
    std::string word;
    bool offered;
  };
  static std::vector<Offer> Offers(DriverContext* ctx, WORD option) {
    std::vector<Offer> out;
    const DescOptionNode* node = DescFindOptionNode(option, ctx);
    if (!node) return out;
    OptionKey* key = OptFindKey(ctx, option);
    const WORD flags = DescNodeFlags(node);
    if (DescLayoutKind(flags) == kDescBoolean) {
      const auto* b = static_cast<const DescBooleanData*>(DescNodeData(node));
      for (DWORD v : {0u, 1u}) {
        const char* text = b ? DescField<const char*>(b, v ? offsetof(DescBooleanData, trueCommand)
                                                           : offsetof(DescBooleanData, falseCommand))
                             : nullptr;
        std::string word = text ? text : "";
        // "@PJL SET DUPLEX = ON <0D0A>": the word of a line of its own.
        const size_t eq = word.find(" = ");
        if (eq != std::string::npos) word = word.substr(eq + 3, word.find_first_of(" \r", eq + 3) - eq - 3);
        out.push_back({v, word, true});
      }
      return out;
    }
    if (!DescIsPickKind(flags)) return out;
    for (auto e = static_cast<const DescValueEntry*>(DescGetValueList(option, ctx, nullptr)); e;
         e = DescEntryNext(e)) {
      const WORD choice = OptGetEntryValueId(node, e, nullptr);
      if (choice == 0) break;
      const char* text = DescField<const char*>(e, offsetof(DescValueEntry, command));
      out.push_back({OptMapChoiceToValue(ctx, key, choice), text ? text : "",
                     RuleIsValueDisabled(node, choice, ctx) == 0});
    }
    return out;
  }

  // Whether the sheet offers the value of an option once the settings that
  // go with it are chosen over the defaults: the description lists it and the
  // rules leave it to be chosen. An option the description lists no values
  // of offers every value.
  static bool SheetOffers(Sheet& sheet, WORD option, DWORD value, const CondTerm* linked) {
    sheet.Choose(0, 0, linked);
    const std::vector<Offer> offers = Offers(sheet.ctx, option);
    sheet.Reset();
    if (offers.empty()) return true;
    return std::any_of(offers.begin(), offers.end(),
                       [&](const Offer& o) { return o.value == value && o.offered; });
  }
  // The record of the vocabulary for a value the job writes with `word`.
  static const PjlValue* RecordOf(const PjlVariable& v, const std::string& word, DWORD value) {
    for (const PjlValue* p : Records(v))
      if (p->word && word == p->word && static_cast<DWORD>(p->driverValue) == value) return p;
    return nullptr;
  }

  // The job-text lines "@PJL SET" of a page printed with `devmode` (every
  // job-text block, each line with its CR LF), as the walk's jobs print.
  static std::string PrintJob(const std::vector<BYTE>& devmode, std::string* why) {
    const PrintedJob job = PrintOnePageJob(u"Office", devmode, kStream, false);
    if (!job.printed) {
      *why = job.why;
      return "";
    }
    std::string lines;
    for (const std::string& text : job.texts) {
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);)
        if (line.rfind("@PJL SET ", 0) == 0) lines += (line.back() == '\r' ? line : line + "\r") + "\n";
    }
    return lines;
  }

  // The device mode of the sheet's settings, with the paper's sizes filled
  // as an application gets them.
  static std::vector<BYTE> Devmode(DriverContext* ctx) {
    const DWORD size = dm::Get16(ctx->settings, dm::kOffSize) + dm::Get16(ctx->settings, dm::kOffDriverExtra);
    std::vector<BYTE> base(ctx->settings, ctx->settings + size), out;
    std::string error;
    EXPECT_TRUE(kelpplay::BuildDevmode(u"Office", {}, out, &error, &base)) << error;
    return out;
  }

  // A constraint session over `base`: its result, change list and the words
  // the library then lists for a variable.
  struct Fed {
    int result = -9;
    std::string change;
  };
  Fed FeedBack(HANDLE s, const std::string& base) {
    Fed f;
    DWORD n = 0;
    f.result = ExcSetCommandBase(s, base.c_str(), &n);
    if (f.result == 1) f.change = Change(s);
    return f;
  }
};

// The word the job writes for a value is the word the vocabulary reads as
// that value (a word that several values share, as "CUSTOM" for the stored
// sizes or "LEFT" for the edges of the hole counts, reads as one of them).
TEST_F(BothRoadsTest, TheJobsWordsAreTheVocabularysWords) {
  ASSERT_NE(Enable(), 0);
  Sheet sheet;
  ASSERT_NE(sheet.ctx, nullptr);
  for (const PjlVariable* v : ListVariables()) {
    const std::vector<Offer> offers = Offers(sheet.ctx, static_cast<WORD>(v->optionId));
    for (const Offer& o : offers) {
      SCOPED_TRACE(std::string(v->name) + " = " + o.word + " (" + std::to_string(o.value) + ")");
      if (o.word.empty()) continue;  // a value the job does not write
      const PjlValue* read = nullptr;
      for (const PjlValue* p : Records(*v))
        if (p->word && o.word == p->word && !read) read = p;
      if (!read) {
        ADD_FAILURE() << "the vocabulary has no such word";
        continue;
      }
      const bool same = static_cast<DWORD>(read->driverValue) == o.value ||
                        std::any_of(offers.begin(), offers.end(), [&](const Offer& other) {
                          return other.word == o.word && other.value == static_cast<DWORD>(read->driverValue);
                        });
      EXPECT_TRUE(same) << "the vocabulary reads it as " << read->driverValue;
    }
  }
}

// Under an option set: the printer's jobs fed back, the words listed and
// taken, and the capabilities.
class BothRoadsUnderOptionSet : public BothRoadsTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(BothRoadsUnderOptionSet, TheSheetTheJobAndTheLibraryAgree) {
  ASSERT_NE(Enable(), 0);  // installs the printer
  ASSERT_TRUE(InstallOptionSet(u"Office", GetParam()));
  Sheet sheet;
  ASSERT_NE(sheet.ctx, nullptr);
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);

  // The default job, fed back whole.
  std::string why;
  const std::string defaultJob = PrintJob(Devmode(sheet.ctx), &why);
  ASSERT_FALSE(defaultJob.empty()) << why;
  {
    const Fed f = FeedBack(s, defaultJob);
    EXPECT_EQ(f.result, 0) << "the default job:\n" << defaultJob << "change list:\n" << f.change;
  }

  // A job for every value the sheet offers of each variable's option.
  std::map<std::string, std::string> baseWith;  // a job holding the variable's line
  for (const PjlVariable* v : ListVariables()) {
    const WORD option = static_cast<WORD>(v->optionId);
    std::set<std::string> printed;  // one job a word (the stored sizes all print CUSTOM)
    for (const Offer& o : Offers(sheet.ctx, option)) {
      if (o.word.empty() || printed.count(o.word)) continue;
      // The settings that go with the value (the staple switch, the N-up kind ...).
      const PjlValue* record = RecordOf(*v, o.word, o.value);
      const CondTerm* linked = record ? record->linked : nullptr;
      if (!SheetOffers(sheet, option, o.value, linked)) continue;
      SCOPED_TRACE(std::string(v->name) + " = " + o.word);
      sheet.Choose(option, o.value, linked);
      RuleResolveConstraints(sheet.ctx);
      const bool kept = OptGetRaw(sheet.ctx, option) == o.value;  // else the rules take it back
      const std::vector<BYTE> devmode = kept ? Devmode(sheet.ctx) : std::vector<BYTE>();
      sheet.Reset();
      if (!kept) continue;
      printed.insert(o.word);
      const std::string job = PrintJob(devmode, &why);
      ASSERT_FALSE(job.empty()) << why;
      const Fed f = FeedBack(s, job);
      EXPECT_EQ(f.result, 0) << "the job:\n" << job << "change list:\n" << f.change;
      bool has = false;
      const std::string word = ValueIn(job, v->name, &has);
      if (!has) continue;
      if (!baseWith.count(v->name)) baseWith[v->name] = job;
      EXPECT_EQ(Split(CommandValues(s, v->name, 0)).count(word), 1u)
          << "the library does not list the job's " << v->name << " = " << word;
    }
  }

  // What the library lists and what it takes.
  for (const PjlVariable* v : ListVariables()) {
    SCOPED_TRACE(v->name);
    // The words of the values the model has, and of those the sheet offers.
    const WORD option = static_cast<WORD>(v->optionId);
    const std::vector<Offer> offers = Offers(sheet.ctx, option);
    std::set<std::string> described, offered;
    for (const PjlValue* p : Records(*v)) {
      const bool isDefault = (p->flags & kPjlValueDefault) != 0;
      const auto value = static_cast<DWORD>(p->driverValue);
      if (!isDefault && !offers.empty() &&
          std::none_of(offers.begin(), offers.end(), [&](const Offer& o) { return o.value == value; }))
        continue;
      described.insert(p->word);
      if (isDefault || SheetOffers(sheet, option, value, p->linked)) offered.insert(p->word);
    }
    const auto found = baseWith.find(v->name);
    const std::string base = found != baseWith.end() ? found->second : defaultJob;
    const Fed fed = FeedBack(s, base);
    if (fed.result < 0) {
      ADD_FAILURE() << "the library refuses the job:\n" << base;
      continue;
    }
    for (const std::string& w : Split(CommandValues(s, v->name, 0)))
      EXPECT_EQ(described.count(w), 1u) << "the library lists " << w << ", which the model does not offer";
    bool inBase = false;
    const std::string was = ValueIn(base, v->name, &inBase);
    if (!inBase) continue;
    std::set<std::string> words;
    for (const PjlValue* p : Records(*v))
      if (p->word) words.insert(p->word);
    // After an update the session goes back to the base: by the line's own
    // value, or set again where that moves anything.
    auto back = [&](int result) {
      DWORD n = 0;
      if (result != 0 || ExcUpdateCommand(s, Line(v->name, was).c_str(), &n) != 0) FeedBack(s, base);
    };
    // The words listed as changing no other line are taken so.
    for (const std::string& w : Split(CommandValues(s, v->name, 1))) {
      DWORD n = 0;
      const int r = ExcUpdateCommand(s, Line(v->name, w).c_str(), &n);
      EXPECT_EQ(r, 0) << w << " is listed without side effects:\n" << Change(s);
      back(r);
    }
    // Each word as an update.
    for (const std::string& w : words) {
      if (w == was) continue;
      DWORD n = 0;
      const int r = ExcUpdateCommand(s, Line(v->name, w).c_str(), &n);
      if (r == 0)
        EXPECT_EQ(offered.count(w), 1u) << "taken without a change list, but the sheet does not offer " << w;
      else
        EXPECT_EQ(r, 1);
      back(r);
    }
  }

  // The capabilities list what the library lists, each with a name.
  const int h = Enable();
  ASSERT_NE(h, 0);
  FeedBack(s, defaultJob);
  const struct {
    DWORD list, names, slot;
    const char* variable;
  } caps[] = {{2, 3, kCapBinNameBytes, "TRAY"},
              {4, 5, kCapNameBytes, "MEDIATYPE"},
              {15, 16, kCapNameBytes, "PAPER"},
              {40, 0, 0, "STAPLE"}};
  for (const auto& c : caps) {
    SCOPED_TRACE("capability " + std::to_string(c.list));
    const PjlVariable* v = ExcFindVariable(ExcLookupSession(s), c.variable, kPjlJobCommand);
    ASSERT_NE(v, nullptr);
    const LONG count = KELPDrvGetCaps(h, static_cast<int>(c.list), nullptr);
    std::vector<DWORD> values(count > 0 ? static_cast<size_t>(count) : 0);
    if (count > 0) {
      EXPECT_EQ(KELPDrvGetCaps(h, static_cast<int>(c.list), values.data()), count);
    }
    std::set<std::string> listed;
    for (DWORD value : values)
      for (const PjlValue* p : Records(*v))
        if (static_cast<DWORD>(p->driverValue) == value && !(p->flags & kPjlValueAlias)) {
          listed.insert(p->word);
          break;
        }
    EXPECT_EQ(listed.size(), values.size()) << "a value without a word";
    // The switch off (the staple type 0 of capability 40) is not a value
    // the library lists.
    std::set<std::string> words = Split(CommandValues(s, c.variable, 0));
    if (const PjlValue* d = DefaultRecord(*v)) words.erase(d->word), listed.erase(d->word);
    EXPECT_EQ(Join(listed), Join(words));
    if (c.names && count > 0) {
      std::vector<char> names(static_cast<size_t>(count) * c.slot + 1, 0);
      EXPECT_EQ(KELPDrvGetCaps(h, static_cast<int>(c.names), names.data()), count);
      for (LONG i = 0; i < count; ++i) {
        const char* name = names.data() + static_cast<size_t>(i) * c.slot;
        EXPECT_NE(std::string(name, strnlen(name, c.slot)), "") << "value " << values[static_cast<size_t>(i)];
      }
    }
  }
}

std::vector<std::string> SetNames() {
  std::vector<std::string> names;
  for (const OptionSet& set : SampleOptionSets()) names.push_back(set.name);
  return names;
}
INSTANTIATE_TEST_SUITE_P(Sets, BothRoadsUnderOptionSet, ::testing::ValuesIn(SetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : info.param)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace kelptest

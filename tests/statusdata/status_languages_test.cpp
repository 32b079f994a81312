// Status texts in every language of the library: each language carries every
// text English has, with the same inserts, in its ANSI code page and within the
// buffers of the exports; and the exports give them back per language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "statusdata/status_codes.h"
#include "statusdata/status_errors.h"
#include "tests/statusdata/status_library.h"

using namespace quodat;
using statustest::StatusLibraryTest;

// These tests hold the message strings of every language against the English ones and then against
// what the exports return. One group reads the string resources straight from the loaded module
// and compares ids, inserts, line breaks and encoded length. The other builds printer records,
// wraps them in containers and compares the exported text with a text put together independently
// or written out in a table. The selected language is shared state in the library, so each check
// selects its language before it loads or formats anything. Expected texts are held as UTF-16 or
// UTF-8 and converted to the language's code page just before comparing.
KELP_API BOOL WINAPI PatGetStatusString(DWORD, LPVOID, BYTE, BYTE, LPSTR, LPDWORD);
KELP_API BOOL WINAPI PatSetLocale(LPCSTR);
KELP_API BOOL WINAPI PatGetDeviceName(DWORD, LPCVOID, BYTE, LPSTR, LPDWORD);

namespace {

// The locale name goes to PatSetLocale, while lang addresses the resources and goes to
// SelectLanguage; both must stand for the same language, or the tests would compare two different
// ones.
struct Language {
  const char* locale;
  LANGID lang;
  UINT code_page;
};
// Every locale of the library that has texts, with the code page its texts come in.
constexpr Language kLanguages[] = {
    {"JP", 0x0411, 932},  {"EN", 0x0409, 1252},   {"DE", 0x0407, 1252}, {"FR", 0x040C, 1252},
    {"IT", 0x0410, 1252}, {"ES", 0x040A, 1252},   {"NL", 0x0413, 1252}, {"SV", 0x041D, 1252},
    {"DA", 0x0406, 1252}, {"NO", 0x0414, 1252},   {"CS", 0x0405, 1250}, {"PT", 0x0416, 1252},
    {"PL", 0x0415, 1250}, {"ZH_TW", 0x0404, 950},
};

// Every string of one language, read straight from the module's string blocks.
std::map<UINT, std::u16string> StringTable(HMODULE module, LANGID lang) {
  std::map<UINT, std::u16string> out;
  // String ids are 16 bits wide and stored 16 to a block, so 65536 / 16 = 4096 blocks cover them
  // all. Block numbers start at 1: id 3000 is entry 8 of block 188, since (188 - 1) * 16 + 8 =
  // 3000.
  for (UINT block = 1; block <= 4096; ++block) {
    // Resource type 6 is RT_STRING.
    HRSRC res = FindResourceExW(module, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(block), lang);
    if (!res) continue;
    auto* p = static_cast<const BYTE*>(LockResource(LoadResource(module, res)));
    const BYTE* end = p + SizeofResource(module, res);
    // A block is a run of entries, each a 16-bit length in UTF-16 units followed by that many
    // units with no terminator. An entry can only be found by stepping over the ones before it.
    for (UINT i = 0; i < 16 && end - p >= 2; ++i) {
      WORD n = 0;
      std::memcpy(&n, p, 2);
      p += 2;
      // The length counts units and the remainder counts bytes, hence the factor 2. Stopping here
      // keeps the copy inside the resource; later blocks are still read.
      if (static_cast<size_t>(end - p) < n * 2u) {
        ADD_FAILURE() << "string block " << block << " is cut short";
        break;
      }
      // A zero length marks an id without a string. It is left out of the map, so a lookup reports
      // it as missing instead of finding an empty text.
      if (n) {
        std::u16string s(n, u'\0');
        std::memcpy(s.data(), p, n * 2u);
        out[(block - 1) * 16 + i] = s;
      }
      p += n * 2u;
    }
  }
  return out;
}

// The inserts of a text in order ("%s", ...), and its line breaks.
std::string Inserts(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Taking the character after the percent sign along with it keeps pairs whole: "%%s" yields
    // "%%", not "%s". A percent sign at the very end has no partner and is ignored.
    if (s[i] == u'%' && i + 1 < s.size()) {
      out += '%';
      out += static_cast<char>(s[++i]);
    }
  }
  return out;
}
// Only the number of breaks is compared, so a translation may put them elsewhere in the sentence.
size_t LineBreaks(const std::u16string& s) { return std::count(s.begin(), s.end(), u'\n'); }

std::string Utf8(const std::u16string& s) {
  // The first call measures and the second one writes. The length is passed explicitly, so no
  // terminator is counted. The result only serves failure messages.
  int n = WideCharToMultiByte(CP_UTF8, 0, kelptest::Wide(s.data()), static_cast<int>(s.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, kelptest::Wide(s.data()), static_cast<int>(s.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

// The text in the code page, or "<lossy>" when a character has no code there
// or does not come back unchanged.
std::string ToCodePage(const std::u16string& s, UINT cp) {
  // WC_NO_BEST_FIT_CHARS stops Windows from quietly substituting a similar character, and
  // used_default reports characters replaced by the default one. Converting back then catches any
  // other change.
  BOOL used_default = FALSE;
  int n = WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, kelptest::Wide(s.data()), static_cast<int>(s.size()),
                              nullptr, 0, nullptr, &used_default);
  std::string ansi(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, kelptest::Wide(s.data()), static_cast<int>(s.size()),
                      ansi.data(), n, nullptr, &used_default);
  // One unit per byte is enough room, as no character here yields more units than it has bytes.
  // Double-byte characters need fewer: 8 bytes may come back as 4 units, so the string is cut to
  // the m units really written.
  std::u16string back(ansi.size(), u'\0');
  int m = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, ansi.data(), static_cast<int>(ansi.size()),
                              kelptest::Wide(back.data()), static_cast<int>(back.size()));
  // A failed conversion gives m = 0 and an empty string, which differs from any non-empty source
  // and so ends up as "<lossy>".
  back.resize(m > 0 ? static_cast<size_t>(m) : 0);
  return used_default || back != s ? std::string("<lossy>") : ansi;
}

std::string FromUtf8(const char* utf8, UINT cp) {
  // With length -1 the count includes the terminator: "abc" gives n = 4, and the last unit is
  // dropped again below so that it does not become part of the expected text.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, kelptest::Wide(wide.data()), n);
  wide.resize(wide.size() - 1);
  return ToCodePage(wide, cp);
}

// The child of the information container that holds the kind's record.
uint32_t ChildOf(uint32_t kind) {
  // Only the low 16 bits choose the child, so 0x80000001 uses child 1 just as kind 1 does.
  switch (kind & 0xFFFF) {
    case 2:
      return 3;
    case 4:
      return 5;
    case 8:
      return 4;
    default:
      return 1;
  }
}

// Ids 3000 to 3499 and everything from 4000 up get the tighter length limit for names; 3500 to
// 3999 count as message texts.
bool IsName(UINT id) { return (id >= 3000 && id < 3500) || id >= 4000; }

}  // namespace

// The comparison runs in both directions: first for ids that only the translation has, then for
// ids that only English has. Most checks are non-fatal, so one run lists the problems of all
// languages.
TEST_F(StatusLibraryTest, EveryLanguageHasEveryEnglishText) {
  const auto english = StringTable(module_, 0x0409);
  // An empty or half-read English table would let the loops below pass with little or nothing
  // compared.
  ASSERT_GT(english.size(), 500u);
  for (const Language& l : kLanguages) {
    SCOPED_TRACE(l.locale);
    char digits[8] = {};
    // The platform returns the ANSI code page as digits, such as "1252". This checks the table
    // above against the system's own data before the column is used for conversions.
    ASSERT_GT(GetLocaleInfoA(MAKELCID(l.lang, 0), LOCALE_IDEFAULTANSICODEPAGE, digits, sizeof digits), 0);
    EXPECT_EQ(std::stoul(digits), l.code_page);
    const auto texts = StringTable(module_, l.lang);
    for (const auto& [id, text] : texts)
      EXPECT_TRUE(english.count(id)) << "string " << id << " has no English text";
    for (const auto& [id, en] : english) {
      auto it = texts.find(id);
      if (it == texts.end()) {
        ADD_FAILURE() << "string " << id << " is missing";
        continue;
      }
      const std::u16string& text = it->second;
      EXPECT_EQ(Inserts(text), Inserts(en)) << id << ": " << Utf8(text);
      EXPECT_EQ(LineBreaks(text), LineBreaks(en)) << id << ": " << Utf8(text);
      std::string ansi = ToCodePage(text, l.code_page);
      EXPECT_NE(ansi, "<lossy>") << id << ": " << Utf8(text);
      // Texts are loaded into 512 bytes; names go into 256-byte name buffers
      // and part lists of at most 255 bytes.
      EXPECT_LE(ansi.size(), IsName(id) ? 255u : 511u) << id;
      // What the library loads is exactly that text.
      SelectLanguage(l.lang);
      // The limits above leave one byte for the terminator in buffers of 256 and 512 bytes.
      // Loading into a buffer of the real size also shows that the library does not cut the text.
      char loaded[kMessageBytes];
      EXPECT_EQ(ResLoadString(id, loaded, sizeof loaded), kOk) << id;
      EXPECT_EQ(std::string(loaded), ansi) << id;
    }
  }
}

// Every set of codes that can be top codes together (one priority), on every
// kind, in both forms: each language gives a message exactly when English
// does, and the message holds every part list whole within the 512 bytes.
TEST_F(StatusLibraryTest, FullestMessagesFitInEveryLanguage) {
  // kind is what the export and the mapping receive; table_kind names the priority table to take
  // the codes from. The last row runs the codes of table 1 through the second set of messages.
  struct Kind {
    uint32_t kind;
    uint32_t table_kind;
  } kinds[] = {{1, 1}, {8, 8}, {4, 4}, {2, 2}, {0x80000001, 1}};
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> groups;  // kind, codes
  for (const Kind& k : kinds) {
    Table<PriorityRow> table = ResFindPriorityTable(k.table_kind);
    std::map<uint16_t, std::vector<uint32_t>> by_priority;
    for (size_t i = 0; i < table.count; ++i) {
      // Lower-case letters in a pattern stand for any digit, so "464yy" becomes the concrete code
      // 46411. The digit matters: with 0, "410yy" would become 41000, which has an exact row of
      // its own with another priority.
      std::string code = table.rows[i].pattern;
      for (char& c : code)
        if (c >= 'a' && c <= 'z') c = '1';
      // stoul accepts a minus sign and wraps, so a pattern "-254" narrows to the same uint32_t
      // value that the loop below compares with.
      by_priority[table.rows[i].priority].push_back(static_cast<uint32_t>(std::stoul(code)));
    }
    for (auto& [priority, codes] : by_priority) groups.push_back({k.kind, codes});
  }
  ASSERT_GT(groups.size(), 250u);

  for (const Language& l : kLanguages) {
    SCOPED_TRACE(l.locale);
    ASSERT_TRUE(PatSetLocale(l.locale));
    size_t messages = 0;
    for (const auto& [kind, codes] : groups) {
      // The device items change which parts a code maps to; 40341, for instance, gives part 3 with
      // item 33 and part 4 without it. Both variants are needed to reach the longest lists.
      for (bool options : {false, true}) {
        PrnInfoEx* r = Record();
        bool no_response = false;
        for (uint32_t code : codes) {
          // This code is not an engine status but the form the no_response flag takes among the
          // codes, so it is set as a flag on the record.
          if (code == static_cast<uint32_t>(-254))
            no_response = true;
          else
            ResInfoAddEngineStatus(r, code, code == 40800 ? "Engine error SC542" : "");
        }
        r->no_response = no_response;
        if (options) {
          ResInfoAddDeviceItem(r, 33);
          ResInfoAddDeviceItem(r, 26);
        }
        // The export reads the record through the container, while the internal functions get it
        // through src. Both start from the same record, so their results can be compared.
        auto* container = Container(r, ChildOf(kind));
        StatusSource src{kind, *r};
        StatusEntries entries;
        ASSERT_EQ(ResCollectStatusEntries(src, entries), kOk);
        for (BYTE form : {1, 2}) {
          SCOPED_TRACE(::testing::Message()
                       << "kind " << kind << " code " << codes.front() << " form " << int(form));
          // The English answer decides whether there is a message at all.
          SelectLanguage(0x0409);
          char english[kMessageBytes];
          bool has_english = ResFormatStatusText(src, entries, form, english) == kOk;
          // SelectLanguage has just switched the library to English, so the tested language must
          // be set again before the export is called.
          ASSERT_TRUE(PatSetLocale(l.locale));
          char text[kMessageBytes + 1];
          DWORD size = sizeof text;
          BOOL ok = PatGetStatusString(kind, container, 3, form, text, &size);
          EXPECT_EQ(ok != FALSE, has_english);
          // A disagreement has already been reported above. Where neither language has a message,
          // there is no text to rebuild.
          if (!ok || !has_english) continue;
          ++messages;
          // The message rebuilt with nothing dropped: the text with every list in
          // its place, and the service code after the long service-call text.
          Table<MessageRow> table = ResFindMessageTable(kind);
          UINT id = 0;
          for (size_t i = 0; i < table.count; ++i)
            if (table.rows[i].code == entries.front().message)
              id = form == 1 ? table.rows[i].short_id : table.rows[i].long_id;
          char pattern[kMessageBytes];
          ASSERT_EQ(ResLoadString(id, pattern, sizeof pattern), kOk);
          std::string expected;
          int list = 1;
          // The first %s takes list 1, the next one list 2, and so on. Scanning byte by byte also
          // works for code pages 932 and 950, because their second bytes start at 0x40 and can
          // never be a percent sign (0x25).
          for (const char* p = pattern; *p; ++p) {
            if (p[0] == '%' && p[1] == 's') {
              std::string names;
              ResJoinPartNames(entries, list++, names);
              expected += names;
              ++p;
            } else {
              expected += *p;
            }
          }
          if (form == 2 && entries.front().message == 40800) expected += "SC542";
          EXPECT_EQ(std::string(text), expected);
          // Strictly less, because the terminator needs a byte too.
          EXPECT_LT(expected.size(), static_cast<size_t>(kMessageBytes));
        }
      }
    }
    // Without this count the test would pass even if every combination were skipped as having no
    // message.
    EXPECT_GT(messages, 300u);
  }
}

// A table of status messages and a device name in each language, as the
// monitor receives them (in the language's code page).
TEST_F(StatusLibraryTest, StatusStringsPerLanguage) {
  struct Row {
    const char* locale;
    const char* trays_empty;    // 13000 and 13500, long
    const char* toner_not_set;  // 40012 and 40013, long: the cover, then the colours
    const char* toner_empty;    // 30013, short
    const char* bypass;         // device name of "Bypass Tray"
  } rows[] = {
      {"EN", "The following paper source tray(s) is empty: \nTray 4, Tray 3 (LCT)",
       "The toner cartridge is not set correctly. \nOpen Upper Right Cover and check the toner cartridge: "
       "Cyan, Black",
       "Toner Empty", "Bypass Tray"},
      {"DE", "Kein Papier in folgendem Magazin: \nMagazin 4, Magazin 3 (LCT)",
       "Die Tonerkartusche ist nicht richtig eingesetzt. \nObere rechte Abdeckung öffnen und Tonerkartusche "
       "prüfen: Cyan, Schwarz",
       "Toner leer", "Bypass"},
      {"FR", "Plus de papier dans le ou les bacs suivants : \nBac 4, Bac 3 (LCT)",
       "La cartouche de toner n'est pas correctement installée. \nOuvrez le capot indiqué (Capot supérieur "
       "droit) et vérifiez la cartouche de toner : Cyan, Noir",
       "Toner épuisé", "Bypass"},
      {"IT", "Carta esaurita nei seguenti vassoi: \nVassoio 4, Vassoio 3 (LCT)",
       "La cartuccia toner non è inserita correttamente. \nAprire lo sportello indicato (Sportello superiore "
       "destro) e controllare la cartuccia toner: Ciano, Nero",
       "Toner esaurito", "Bypass"},
      {"ES", "No hay papel en las siguientes bandejas: \nBandeja 4, Bandeja 3 (LCT)",
       "El cartucho de tóner no está colocado correctamente. \nAbra la tapa indicada (Tapa superior derecha) "
       "y "
       "compruebe el cartucho de tóner: Cian, Negro",
       "Sin tóner", "Bandeja bypass"},
      {"PT", "Sem papel na(s) seguinte(s) bandeja(s): \nBandeja 4, Bandeja 3 (LCT)",
       "O cartucho de toner não está instalado corretamente. \nAbra a tampa indicada (Tampa superior "
       "direita) "
       "e verifique o cartucho de toner: Ciano, Preto",
       "Sem toner", "Bandeja manual"},
      {"NL", "Geen papier in de volgende lade(n): \nLade 4, Lade 3 (LCT)",
       "De tonercassette is niet goed geplaatst. \nOpen Klep rechtsboven en controleer de tonercassette: "
       "Cyaan, Zwart",
       "Toner op", "Handinvoer"},
      {"SV", "Slut på papper i följande magasin: \nMagasin 4, Magasin 3 (LCT)",
       "Tonerkassetten är inte korrekt isatt. \nÖppna Övre höger lucka och kontrollera tonerkassetten: "
       "Cyan, Svart",
       "Tonern slut", "Manuellt magasin"},
      {"DA", "Der er ikke mere papir i følgende magasin(er): \nMagasin 4, Magasin 3 (LCT)",
       "Tonerpatronen er ikke isat korrekt. \nÅbn Øverste højre dæksel, og kontrollér tonerpatronen: Cyan, "
       "Sort",
       "Toner opbrugt", "Bypass-bakke"},
      {"NO", "Tomt for papir i følgende magasin: \nMagasin 4, Magasin 3 (LCT)",
       "Tonerkassetten er ikke satt riktig inn. \nÅpne Øvre høyre deksel og kontroller tonerkassetten: "
       "Cyan, Svart",
       "Tomt for toner", "Manuell mating"},
      {"CS", "Došel papír v následujících zásobnících: \nZásobník 4, Zásobník 3 (LCT)",
       "Tonerová kazeta není správně vložena. \nOtevřete uvedený kryt (Pravý horní kryt) a zkontrolujte "
       "tonerovou kazetu: Azurová, Černá",
       "Došel toner", "Ruční podavač"},
      {"PL", "Brak papieru w następujących tacach: \nTaca 4, Taca 3 (LCT)",
       "Kaseta z tonerem nie jest prawidłowo włożona. \nOtwórz wskazaną pokrywę (Prawa górna pokrywa) i "
       "sprawdź kasetę z tonerem: Błękitny, Czarny",
       "Brak toneru", "Taca ręczna"},
      {"JP", "次の給紙トレイの用紙がなくなりました：\nトレイ4、トレイ3（LCT）",
       "トナーカートリッジが正しくセットされていません。\n右上カバーを開けて、トナーカートリッジを確認してく"
       "ださい"
       "：シアン、ブラック",
       "トナー切れ", "手差しトレイ"},
      {"ZH_TW", "下列紙匣已缺紙：\n紙匣4、紙匣3（LCT）",
       "碳粉匣未正確安裝。\n請打開右上蓋，檢查碳粉匣：青色、黑色", "碳粉已用完", "手送紙盤"},
  };
  // The containers hold only codes and no text, so one set serves all languages; the wording is
  // chosen when the export is called.
  auto* trays = Container(Printer({13000, 13500}));
  auto* toner = Container(Printer({40013, 40012}));
  // Code 30013 has priority 1790 and 10001 has 3000. The lower number wins, so only the toner
  // message is expected.
  auto* empty = Container(Printer({10001, 30013}));
  auto status = [](PatQueryNode* c, BYTE form) {
    char buf[kMessageBytes];
    DWORD size = sizeof buf;
    // "<failed>" equals none of the expected texts, so a refused call shows up as an ordinary
    // mismatch.
    return PatGetStatusString(1, c, 3, form, buf, &size) ? std::string(buf) : std::string("<failed>");
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.locale);
    UINT cp = 0;
    for (const Language& l : kLanguages)
      if (std::string(l.locale) == row.locale) cp = l.code_page;
    ASSERT_TRUE(PatSetLocale(row.locale));
    EXPECT_EQ(status(trays, 2), FromUtf8(row.trays_empty, cp));
    EXPECT_EQ(status(toner, 2), FromUtf8(row.toner_not_set, cp));
    EXPECT_EQ(status(empty, 1), FromUtf8(row.toner_empty, cp));
    char name[256];
    DWORD size = sizeof name;
    // The name passed in stays English in every locale; it is the key, and only the returned name
    // is translated.
    ASSERT_TRUE(PatGetDeviceName(1, "Bypass Tray", 0x97, name, &size));
    EXPECT_EQ(std::string(name), FromUtf8(row.bypass, cp));
  }
}

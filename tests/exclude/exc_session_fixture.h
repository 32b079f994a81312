// Constraint sessions on printers of the sample driver, opened through the
// query library's exports as an outside program opens them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/context/context_seams.h"
#include "common/devmode/common_section.h"
#include "common/devmode/devmode_seams.h"
#include "common/devquery/device_query.h"
#include "common/install/install_seams.h"
#include "common/lists/presets.h"
#include "common/modules/noninterface_table.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/storage/stored_options.h"
#include "common/validators/option_validation.h"
#include "exclude/constraints/session.h"
#include "exclude/exc_exports.h"
#include "exclude/library_forms.h"
#include "tests/support/sample_driver.h"

namespace kelptest {

// The literals join into one string of four commands, each ending in a blank and CR LF, the form
// Line() builds.
inline constexpr char kExcBase[] =
    "@PJL SET APLPAGESIZE = A4 \r\n"
    "@PJL SET APLPAGELAYOUT = PORTRAIT \r\n"
    "@PJL SET PAPER = A4 \r\n"
    "@PJL SET TRAY = ALL \r\n";

// Sessions opened through Open() belong to the fixture, which frees them at the end of the test.
class ExcSessionTest : public SampleDriverTest {
 protected:
  void SetUp() override {
    SampleDriverTest::SetUp();
    ExcInstallLibraryForms();
  }
  // Sessions go first, while the library's forms are still in place; then the shared hooks return
  // to their defaults so that nothing leaks into the next test.
  void TearDown() override {
    // A test that frees a session itself must also take it out of sessions_, or it is freed a
    // second time here.
    for (HANDLE s : sessions_) ExcFreeExclusive(s);
    DmSeams() = DmDefaultSeams();
    ValLibraryValues() = ValLibraryForms{};
    SetFileSeamsInUse() = SetFileDefaultSeams();
    ListLibraryValues() = ListLibraryForms{};
    RuleSeamsInUse() = RuleDefaultSeams();
    StoreGetHooks() = StoreDefaultHooks();
    InstSeamsInUse() = InstDefaultSeams();
    BidiSeamsInUse() = BidiDefaultSeams();
    DmCommonSectionSeamsInUse() = DmDefaultCommonSectionSeams();
    SampleDriverTest::TearDown();
  }

  // Returns void because ASSERT_TRUE needs that.
  void InstallPrinter(const std::u16string& name) {
    kelp::sandbox::PrinterSetup p;
    p.name = name;
    p.driver = driver_;
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
  }
  // Installs Office on first use unless the test has done so and set installed_. Printers of other
  // names must be installed beforehand. A null handle is returned but not kept.
  HANDLE Open(const std::string& name = "Office") {
    if (name == "Office" && !installed_) {
      InstallPrinter(u"Office");
      installed_ = true;
    }
    HANDLE s = ExcGetExclusive(name.c_str());
    if (s) sessions_.push_back(s);
    return s;
  }
  static DriverContext* Context(HANDLE s) {
    ExcSession* session = ExcLookupSession(s);
    return session ? session->context : nullptr;
  }
  // Needs an open session: Context() gives null for an unknown handle, and that is passed on
  // unchecked.
  static DWORD Raw(HANDLE s, WORD id) { return static_cast<DWORD>(OptGetRaw(Context(s), id)); }

  // The change list after a result of 1 (empty otherwise).
  static std::string Change(HANDLE s) {
    // The first call has no buffer and just fetches the size; the extra byte keeps the text
    // terminated.
    DWORD n = 0;
    ExcGetCommandChange(s, 0, nullptr, &n);
    std::vector<char> buf(n + 1, 0);
    if (n == 0 || ExcGetCommandChange(s, n, buf.data(), &n) != 0) return "";
    return std::string(buf.data());
  }
  static std::string Base(HANDLE s) {
    DWORD n = 0;
    ExcGetCommandBase(s, 0, nullptr, &n);
    std::vector<char> buf(n + 1, 0);
    if (n == 0 || ExcGetCommandBase(s, n, buf.data(), &n) != 0) return "";
    return std::string(buf.data());
  }
  // A NUL-separated list as words joined by blanks.
  static std::string Words(const std::vector<char>& list) {
    std::string out;
    // An empty word ends the list: for A NUL B NUL NUL the index goes 0, 2, 4 and stops there,
    // giving "A B".
    for (size_t i = 0; i < list.size() && list[i];) {
      const std::string w(&list[i]);
      out += (out.empty() ? "" : " ") + w;
      i += w.size() + 1;
    }
    return out;
  }
  // Asks for the size, then for the data. A negative result fails the first call, any nonzero one
  // the second. An empty list gives "", distinct from "(error)".
  template <typename Query>
  static std::string Ask(Query query) {
    DWORD n = 0;
    if (query(0, nullptr, &n) < 0) return "(error)";
    // Two spare zero bytes end both the last word and the list, even if the query writes neither.
    std::vector<char> buf(n + 2, 0);
    if (n && query(n, buf.data(), &n) != 0) return "(error)";
    return Words(buf);
  }
  static std::string CommandValues(HANDLE s, const char* name, DWORD flag) {
    return Ask([&](DWORD size, char* b, DWORD* n) { return ExcGetCommandValue(s, name, flag, size, b, n); });
  }
  static std::string PrinterOptions(HANDLE s, const char* name) {
    return Ask([&](DWORD size, char* b, DWORD* n) { return ExcGetPrinterOption(s, name, size, b, n); });
  }
  // Line("TRAY", "ALL") equals the last line of kExcBase.
  static std::string Line(const std::string& name, const std::string& value) {
    return "@PJL SET " + name + " = " + value + " \r\n";
  }

  std::vector<HANDLE> sessions_;
  bool installed_ = false;
};

}  // namespace kelptest

// The spooler's driver calls write what the driver stores in a batch of the
// Win32 layer while the driver takes and lets go of its own machine-wide
// locks (the global mutex, the INI-write lock). Two installs at once on a
// terminal server, and an install beside a writer of the same model INI,
// each run in a child process that must end within a bound: one that hangs
// is killed and fails the test instead of stalling the suite.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "common/paths/ini_profile.h"
#include "tests/support/bounded_child.h"
#include "tests/ui64/ui_fixture.h"

namespace kelptest {
namespace {

class StoreBatchTest : public UiInstallTest {
 protected:
  void SetUp() override {
    UiInstallTest::SetUp();
    // The installs of the child's threads run with the install's own context
    // maker (the recorder of the fixture is for one thread).
    InstSeamsInUse() = InstDefaultSeams();
  }
  // AddPrinterW of a printer of the sample driver, as a thread of the
  // spooler runs it; true when the printer was added.
  static bool AddQuietly(const std::u16string& name) {
    HANDLE h = AddThroughSpooler(name);
    if (h) ClosePrinter(h);
    return h != nullptr;
  }
};

// Two printers added at once on a terminal server, where the install takes
// the global mutex, lets it go and takes it again to record its time: both
// installs end, and each printer is installed.
TEST_F(StoreBatchTest, TwoPrintersAddedAtOnceOnATerminalServerBothEnd) {
  TerminalServer();
  BoundedChild child([] {
    std::atomic<int> added{0};
    auto add = [&](const char16_t* name) {
      if (AddQuietly(name)) ++added;
    };
    std::thread first(add, u"P1"), second(add, u"P2");
    first.join();
    second.join();
    return added == 2 ? 0 : 1;
  });
  ASSERT_TRUE(child.started());
  int code = -1;
  ASSERT_TRUE(child.EndsWithin(kChildBound, &code)) << "the two installs hung";
  EXPECT_EQ(code, 0) << "a printer was not added";
  for (const char16_t* p : {u"P1", u"P2"}) {
    const std::u16string ini = ModelIni(p);
    EXPECT_EQ(Ini(p, u"BatchInstallDone", ini), "1") << std::string(p, p + 2);
    EXPECT_EQ(Ini(p, u"Count", ini), "3") << std::string(p, p + 2);
    EXPECT_EQ(BatchInstallDoneData(p), 1u) << std::string(p, p + 2);
  }
}

// An install beside a thread that keeps writing another printer's key into
// the same model INI (the INI-write lock's holder takes no other lock): both
// end, the install is whole and the other printer's section has the last
// value written and keeps what it had.
TEST_F(StoreBatchTest, AnInstallBesideAWriterOfTheModelIniBothEnd) {
  ASSERT_NE(Add(u"P1"), nullptr);
  const std::u16string ini = ModelIni(u"P1");
  constexpr int kAtLeast = 20;
  BoundedChild child([&] {
    std::atomic<bool> installed{false}, done{false};
    std::thread install([&] {
      installed = AddQuietly(u"P2");
      done = true;
    });
    bool written = true;
    for (int i = 0; i < kAtLeast || !done; ++i) {
      const std::u16string value = u"v" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
      written = SysIniWriteString(u"P1", u"Probe", value.c_str(), ini.c_str()) && written;
    }
    install.join();
    return installed && written ? 0 : 1;
  });
  ASSERT_TRUE(child.started());
  int code = -1;
  ASSERT_TRUE(child.EndsWithin(kChildBound, &code)) << "the install and the writer hung";
  EXPECT_EQ(code, 0) << "the install or a write failed";
  EXPECT_EQ(Ini(u"P2", u"BatchInstallDone", ini), "1");
  EXPECT_EQ(Ini(u"P2", u"Count", ini), "3");
  EXPECT_EQ(Ini(u"P1", u"Count", ini), "3");
  EXPECT_EQ(Ini(u"P1", u"Probe", ini).substr(0, 1), "v");
}

}  // namespace
}  // namespace kelptest

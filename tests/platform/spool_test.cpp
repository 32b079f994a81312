// The print spooler on the sandbox: printers and drivers, the buffer
// protocols and error codes, printer data shared between processes, and the
// driver entry points reached through the spooler.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32.h"
#include "tests/platform/fixtures/fixture_paths.h"
#include "tests/support/bounded_child.h"
#include "tests/support/sandbox_test.h"

namespace {

// Drives the print spooler calls on a sandbox holding one driver, a local printer and a printer on
// another server. Tests open a printer, read or change it through the two-call buffer protocol and
// check the records left behind. Most spooler calls report through GetLastError, while the
// printer-data calls return their code. Later tests run driver code inside a spooler call;
// DriverCallTest adds a second process, steered over two pipes, to see what such a call's pending
// writes look like from outside.
class SpoolTest : public kelptest::SandboxTest {
 protected:
  // Installs the driver before the two printers that name it. Tests rely on these exact names, on
  // the port and on the files listed here.
  void SetUp() override {
    SandboxTest::SetUp();
    kelp::sandbox::DriverSetup d;
    d.name = u"KELP Sample Driver";
    d.data_file = u"KC52M311.KDS";
    d.help_file = u"kelp.hlp";
    d.dependent_files = {u"KC52M310.ini", u"KC52M312.ini"};
    ASSERT_TRUE(kelp::sandbox::InstallDriver(d));
    kelp::sandbox::PrinterSetup p;
    p.name = u"Office KELP";
    p.driver = d.name;
    p.port = u"IP_10.0.0.5";
    p.attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    // Three copies serve as a marker: later tests look for this number to see that the device mode
    // was stored and that it survives a rename.
    dm.dmCopies = 3;
    p.devmode.assign(reinterpret_cast<const char*>(&dm), sizeof dm);
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
    // The same setup is used again, so the remote printer shares the driver, port and device mode.
    // With a server set, it is opened as \\PRINTSRV\Remote KELP.
    p.name = u"Remote KELP";
    p.server = u"\\\\PRINTSRV";
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
  }
  // Copies the name because OpenPrinterW takes a writable string. A failed open is recorded and
  // gives back the null handle, so a test that cannot go on without it has to check. The caller
  // closes the handle.
  HANDLE Open(const char16_t* name, ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    std::u16string n = name;
    EXPECT_TRUE(OpenPrinterW(n.data(), &h, &defaults));
    return h;
  }
  // The two-call protocol: a size query that fails, then the fill.
  std::vector<BYTE> TwoCalls(BOOL (*call)(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD), HANDLE h, DWORD level) {
    // Also checks that the reported size is exact, since one byte less must still fail. That
    // failing call writes needed again, and the last call uses the value it wrote. The structure
    // returned has pointers into this same buffer: moving the vector keeps them valid, but
    // assigning a new result to it leaves earlier pointers dangling, so tests cast again after
    // each call.
    DWORD needed = 0;
    EXPECT_FALSE(call(h, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_GT(needed, 0u);
    std::vector<BYTE> buf(needed);
    EXPECT_FALSE(call(h, level, buf.data(), needed - 1, &needed));
    EXPECT_TRUE(call(h, level, buf.data(), needed, &needed));
    return buf;
  }
};

// Gives GetPrinterDriverW the five-argument shape TwoCalls expects. The null environment asks for
// the driver of the machine's own platform.
BOOL WINAPI GetDriver(HANDLE h, DWORD level, LPBYTE buf, DWORD size, LPDWORD needed) {
  return GetPrinterDriverW(h, nullptr, level, buf, size, needed);
}

TEST_F(SpoolTest, OpenPrinterNamesAndAccess) {
  // The rows pair a printer and the access asked for with the caller's standing. The same request
  // for all access succeeds for an administrator and fails for anyone else, and a connection is
  // opened by its full \\server\printer name.
  struct Case {
    const char16_t* name;
    ACCESS_MASK access;
    bool admin;
    DWORD error;
  } cases[] = {
      {u"office kelp", PRINTER_ACCESS_USE, false, ERROR_SUCCESS},
      {u"Office KELP", PRINTER_ALL_ACCESS, true, ERROR_SUCCESS},
      {u"Office KELP", PRINTER_ALL_ACCESS, false, ERROR_ACCESS_DENIED},
      {u"\\\\PRINTSRV\\Remote KELP", PRINTER_ACCESS_USE, false, ERROR_SUCCESS},
      {u"No Such Printer", PRINTER_ACCESS_USE, true, ERROR_INVALID_PRINTER_NAME},
  };
  for (const auto& c : cases) {
    kelp::sandbox::SetUser(u"someone", c.admin);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, c.access};
    HANDLE h = nullptr;
    std::u16string n = c.name;
    BOOL ok = OpenPrinterW(n.data(), &h, &defaults);
    // Success is turned into ERROR_SUCCESS because the last error means nothing after a call that
    // worked; one comparison then serves all rows.
    EXPECT_EQ(ok ? static_cast<DWORD>(ERROR_SUCCESS) : GetLastError(), c.error)
        << std::string(n.begin(), n.end());
    if (ok) {
      EXPECT_TRUE(ClosePrinter(h));
    }
  }
  // A number the spooler never gave out must be refused by the handle check.
  EXPECT_FALSE(ClosePrinter(reinterpret_cast<HANDLE>(0x4321)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SpoolTest, PrinterAndDriverInformation) {
  HANDLE h = Open(u"Office KELP", PRINTER_ACCESS_USE);
  auto buf = TwoCalls(GetPrinterW, h, 2);
  auto* i2 = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  EXPECT_EQ(i2->pServerName, nullptr) << "a local printer has no server name";
  EXPECT_EQ(std::u16string(i2->pPrinterName), u"Office KELP");
  EXPECT_EQ(std::u16string(i2->pDriverName), u"KELP Sample Driver");
  EXPECT_EQ(std::u16string(i2->pPortName), u"IP_10.0.0.5");
  EXPECT_TRUE(i2->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI);
  ASSERT_NE(i2->pDevMode, nullptr);
  EXPECT_EQ(i2->pDevMode->dmCopies, 3);
  // The device mode sits inside the caller's byte buffer, behind other data, so the spooler has to
  // place it on an eight-byte boundary for direct access.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(i2->pDevMode) % 8, 0u);

  buf = TwoCalls(GetDriver, h, 3);
  auto* d3 = reinterpret_cast<DRIVER_INFO_3W*>(buf.data());
  const std::u16string dir = u"C:\\Windows\\system32\\spool\\drivers\\x64\\3\\";
  EXPECT_EQ(d3->cVersion, 3u);
  // SetUp names neither kelpgr.dll nor kelpui.dll, so these two are the defaults of DriverSetup.
  // The spooler returns each file with its full path, although the setup gave bare names.
  EXPECT_EQ(std::u16string(d3->pDriverPath), dir + u"kelpgr.dll");
  EXPECT_EQ(std::u16string(d3->pConfigFile), dir + u"kelpui.dll");
  EXPECT_EQ(std::u16string(d3->pDataFile), dir + u"KC52M311.KDS");
  EXPECT_EQ(std::u16string(d3->pHelpFile), dir + u"kelp.hlp");
  EXPECT_EQ(std::u16string(d3->pDependentFiles), dir + u"KC52M310.ini");
  // The dependent files are strings laid end to end, each with its own terminator; the second
  // begins one character past the end of the first.
  EXPECT_EQ(std::u16string(d3->pDependentFiles + lstrlenW(d3->pDependentFiles) + 1), dir + u"KC52M312.ini");
  buf = TwoCalls(GetDriver, h, 2);
  EXPECT_EQ(std::u16string(reinterpret_cast<DRIVER_INFO_2W*>(buf.data())->pDataFile), dir + u"KC52M311.KDS");

  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(h, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  // The driver is installed for x64 only, so asking for another environment finds no driver at
  // all.
  WCHAR env[] = TEXT("Windows NT x86");
  EXPECT_FALSE(GetPrinterDriverW(h, env, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
  BYTE dirbuf[MAX_PATH * 2];
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, dirbuf, sizeof dirbuf, &needed));
  // This is the directory of the platform, without the version folder "3" that the driver's own
  // files are in.
  EXPECT_EQ(std::u16string(reinterpret_cast<WCHAR*>(dirbuf)), u"C:\\Windows\\system32\\spool\\drivers\\x64");
  ClosePrinter(h);

  h = Open(u"\\\\printsrv\\remote kelp", PRINTER_ACCESS_USE);
  buf = TwoCalls(GetPrinterW, h, 2);
  i2 = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  EXPECT_EQ(std::u16string(i2->pServerName), u"\\\\PRINTSRV") << "a connection names its server";
  EXPECT_EQ(std::u16string(i2->pPrinterName), u"\\\\PRINTSRV\\Remote KELP");
  ClosePrinter(h);
}

TEST_F(SpoolTest, SetPrinterLevels) {
  HANDLE user = Open(u"Office KELP", PRINTER_ACCESS_USE);
  // Level 7 needs the right to administer, and PRINTER_ACCESS_USE does not include it. The same
  // structure is then accepted through the administrator's handle.
  PRINTER_INFO_7W publish{nullptr, DSPRINT_UPDATE};
  EXPECT_FALSE(SetPrinterW(user, 7, reinterpret_cast<LPBYTE>(&publish), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(user);
  HANDLE admin = Open(u"Office KELP", PRINTER_ALL_ACCESS);
  EXPECT_TRUE(SetPrinterW(admin, 7, reinterpret_cast<LPBYTE>(&publish), 0));
  auto buf = TwoCalls(GetPrinterW, admin, 2);
  auto* i2 = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  WCHAR comment[] = TEXT("second floor");
  // A change is made by reading level 2, editing the structure and passing it back. The comment
  // may point outside the buffer, as here, while the copies are changed in place; both only need
  // to last until the call returns.
  i2->pComment = comment;
  i2->pDevMode->dmCopies = 5;
  ASSERT_TRUE(SetPrinterW(admin, 2, buf.data(), 0));
  // Reads everything again, because the edited buffer would show the new values whether or not the
  // spooler stored them.
  buf = TwoCalls(GetPrinterW, admin, 2);
  i2 = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  EXPECT_EQ(std::u16string(i2->pComment), u"second floor");
  EXPECT_EQ(i2->pDevMode->dmCopies, 5);
  ClosePrinter(admin);
}

// Level 2 with another name renames a local printer: its device mode and
// printer data go with it, and every handle open on it follows; a user's
// handle, a name in use, one the spooler refuses for a printer, and a
// connection's new name are refused and change nothing.
TEST_F(SpoolTest, SetPrinterRenamesALocalPrinter) {
  // A second local printer, so that one row below can ask for a name already in use, in another
  // case.
  kelp::sandbox::PrinterSetup lobby;
  lobby.name = u"Lobby KELP";
  lobby.driver = u"KELP Sample Driver";
  lobby.port = u"LPT1:";
  ASSERT_TRUE(kelp::sandbox::InstallPrinter(lobby));
  // Sorted, because the comparisons below are about which printers exist and not about the order
  // they are listed in.
  auto printers = [] {
    auto names = kelp::sandbox::Printers();
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::u16string remote = u"\\\\PRINTSRV\\Remote KELP";
  HANDLE admin = Open(u"Office KELP", PRINTER_ALL_ACCESS);
  HANDLE other = Open(u"Office KELP", PRINTER_ACCESS_USE);
  WCHAR value[] = TEXT("KELPPrinterName");
  BYTE data[] = {1, 2, 3};
  ASSERT_EQ(SetPrinterDataW(admin, value, REG_BINARY, data, sizeof data), static_cast<DWORD>(ERROR_SUCCESS));
  const auto before = printers();
  // The first row fails for its handle and the others for the name. The last row passes no name at
  // all, which is accepted and must leave the list as it was.
  const struct {
    const char16_t* name;
    HANDLE handle;
    DWORD error;
  } refused[] = {
      {u"Upstairs", other, ERROR_ACCESS_DENIED},
      {u"lobby kelp", admin, ERROR_PRINTER_ALREADY_EXISTS},
      {u"Floor, 2", admin, ERROR_INVALID_PRINTER_NAME},
      {u"", admin, ERROR_INVALID_PRINTER_NAME},
      {u"Floor\r\n2", admin, ERROR_INVALID_PRINTER_NAME},
      {u"Floor\t2", admin, ERROR_INVALID_PRINTER_NAME},
      {u"\\\\PRINTSRV\\Upstairs", admin, ERROR_INVALID_PRINTER_NAME},
      {nullptr, admin, ERROR_SUCCESS},  // no name: the printer keeps its own
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name ? std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) : "none");
    // The structure is always read through the administrator's handle; only the change itself goes
    // through the row's handle.
    auto buf = TwoCalls(GetPrinterW, admin, 2);
    auto* i2 = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
    // Holds a writable copy of the name for as long as the structure points at it.
    std::u16string name = c.name ? c.name : u"";
    i2->pPrinterName = c.name ? name.data() : nullptr;
    EXPECT_EQ(SetPrinterW(c.handle, 2, buf.data(), 0) != FALSE, c.error == ERROR_SUCCESS);
    if (c.error != ERROR_SUCCESS) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(printers(), before);
  }

  auto buf = TwoCalls(GetPrinterW, admin, 2);
  auto* i2 = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  WCHAR renamed[] = TEXT("Office KELP 2nd floor");
  i2->pPrinterName = renamed;
  ASSERT_TRUE(SetPrinterW(admin, 2, buf.data(), 0));
  // The list is sorted by character code: L, then O, then the backslash of the connection.
  EXPECT_EQ(printers(), (std::vector<std::u16string>{u"Lobby KELP", u"Office KELP 2nd floor", remote}));
  HANDLE gone = nullptr;
  WCHAR old[] = TEXT("Office KELP");
  EXPECT_FALSE(OpenPrinterW(old, &gone, nullptr));
  // The second handle was open before the rename and took no part in it, yet it must show the new
  // name, the three copies from SetUp and the three data bytes.
  for (HANDLE h : {admin, other}) {
    buf = TwoCalls(GetPrinterW, h, 2);
    i2 = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
    EXPECT_EQ(std::u16string(i2->pPrinterName), u"Office KELP 2nd floor");
    EXPECT_EQ(i2->pDevMode->dmCopies, 3);
    BYTE got[8] = {};
    DWORD type = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(h, value, &type, got, sizeof got, &needed), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(needed, sizeof data);
  }
  ClosePrinter(other);
  ClosePrinter(admin);

  // A connection keeps its name.
  HANDLE connection = Open(remote.c_str(), PRINTER_ALL_ACCESS);
  buf = TwoCalls(GetPrinterW, connection, 2);
  i2 = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  // This name now belongs to the printer renamed above, but the expected error is the one for a
  // bad name: a connection is refused as such, before any clash of names matters.
  i2->pPrinterName = renamed;
  EXPECT_FALSE(SetPrinterW(connection, 2, buf.data(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  ClosePrinter(connection);
}

// Every name the spooler takes (up to 220 characters, no backslash or comma)
// has a record, however long the name would be spelt in a file name:
// added, opened in another case, its data written and read, renamed to
// another such name, listed and deleted. Two long names that differ only at
// their end are two printers.
TEST_F(SpoolTest, EveryNameTheSpoolerTakesHasARecord) {
  // Puts the test driver in place under kelpui.dll, the name that the sample driver records as its
  // configuration file.
  std::filesystem::copy_file(kelptest::TestDriverFile(),
                             Host(kelp::sandbox::DriverDirectory() + u"\\kelpui.dll"));
  auto times = [](std::u16string_view s, size_t n) {
    std::u16string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  // Changes a to z only. Accented and Japanese letters stay as they are, so for those names the
  // upper-case form may equal the original, and adding it again is still a duplicate.
  auto upper = [](std::u16string s) {
    for (char16_t& c : s)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return s;
  };
  // Returns 0 or the error, and closes the new handle at once, so the printer lives on only as a
  // record. The name and the other strings are local copies because the structure takes writable
  // pointers.
  auto add = [](std::u16string name) {
    std::u16string driver = u"KELP Sample Driver", port = u"LPT1:", proc = u"winprint";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pDriverName = driver.data();
    info.pPortName = port.data();
    info.pPrintProcessor = proc.data();
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    const DWORD error = h ? 0 : GetLastError();
    if (h) ClosePrinter(h);
    return error;
  };
  // Compares exactly, so a count of 1 also proves that the spelling given when the printer was
  // added is the one listed.
  auto listed = [](const std::u16string& name) {
    const auto names = kelp::sandbox::Printers();
    return std::count(names.begin(), names.end(), name);
  };
  // Brackets are the hard case. At five characters each ("%005b"), 220 of them would take 1100,
  // far beyond what a file name can usually hold. The mixed rows reach the limit too: 5 characters
  // 44 times and 4 characters 55 times both make 220.
  const struct {
    const char* what;
    std::u16string name, renamed;
  } cases[] = {
      {"48 brackets and a letter", times(u"[", 48) + u"b", times(u"]", 48) + u"c"},
      {"220 brackets", times(u"[", 220), times(u"(", 219) + u"d"},
      {"220 Japanese characters", times(u"\u30d7", 220), times(u"\u30ea", 220)},
      {"220 characters of every kind", times(u"a[\u00e9]\u30d7", 44), times(u"Z~%\u00c9", 55)},
      {"a short name", u"Caf\u00e9 Drucker", u"\u30ab\u30d5\u30a7 \u30d7\u30ea\u30f3\u30bf\u30fc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(c.name.size(), 220u);
    ASSERT_EQ(add(c.name), 0u);
    // Names that differ only in case are one printer, however their record is named on disk.
    EXPECT_EQ(add(upper(c.name)), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS)) << "the same name";
    HANDLE h = Open(upper(c.name).c_str(), PRINTER_ALL_ACCESS);
    ASSERT_NE(h, nullptr);
    auto buf = TwoCalls(GetPrinterW, h, 2);
    // The handle was opened with the upper-case form, but the printer reports the spelling it was
    // added with.
    EXPECT_TRUE(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pPrinterName) == c.name);
    WCHAR value[] = TEXT("KELPPrinterId");
    BYTE data[] = {7, 8, 9}, got[4] = {};
    DWORD type = 0, needed = 0;
    EXPECT_EQ(SetPrinterDataW(h, value, REG_BINARY, data, sizeof data), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(GetPrinterDataW(h, value, &type, got, sizeof got, &needed), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(needed, sizeof data);
    EXPECT_EQ(listed(c.name), 1);
    std::u16string renamed = c.renamed;
    // Only the name in the earlier result is replaced; the rest of the structure goes back as it
    // was read.
    reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pPrinterName = renamed.data();
    EXPECT_TRUE(SetPrinterW(h, 2, buf.data(), 0));
    HANDLE gone = nullptr;
    std::u16string old = c.name;
    EXPECT_FALSE(OpenPrinterW(old.data(), &gone, nullptr));
    EXPECT_EQ(listed(c.name), 0);
    EXPECT_EQ(listed(c.renamed), 1);
    needed = 0;
    // The same handle is used after the rename, so it has to follow the printer to its new record.
    EXPECT_EQ(GetPrinterDataW(h, value, &type, got, sizeof got, &needed), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(needed, sizeof data) << "the data went with the record";
    EXPECT_TRUE(DeletePrinter(h));
    // The handle still has to be closed after the printer itself is deleted.
    ClosePrinter(h);
    EXPECT_EQ(listed(c.renamed), 0);
  }
  // Alike but for the last character: two printers, each with its own data.
  const std::u16string first = times(u"[", 219) + u"a", second = times(u"[", 219) + u"b";
  ASSERT_EQ(add(first), 0u);
  ASSERT_EQ(add(second), 0u);
  BYTE one = 1, two = 2;
  WCHAR value[] = TEXT("Which");
  // Both values are written before either is read. If the two names shared a record, the second
  // write would replace the first and the loop below would read 2 twice.
  for (auto [name, byte] : {std::pair{first, &one}, std::pair{second, &two}}) {
    HANDLE h = Open(name.c_str(), PRINTER_ALL_ACCESS);
    EXPECT_EQ(SetPrinterDataW(h, value, REG_BINARY, byte, 1), static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(h);
  }
  for (auto [name, byte] : {std::pair{first, 1}, std::pair{second, 2}}) {
    HANDLE h = Open(name.c_str(), PRINTER_ACCESS_USE);
    BYTE got = 0;
    DWORD type = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(h, value, &type, &got, 1, &needed), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(got, byte);
    ClosePrinter(h);
  }
  // One character more is refused.
  EXPECT_EQ(add(times(u"[", 221)), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

// A long name's record that an earlier build named by the name's whole
// spelling (which still fitted a file name) is found and kept where it is.
TEST_F(SpoolTest, ALongNamesRecordOfAnEarlierBuildIsRead) {
  // Forty brackets and a letter are long enough for the shorter key, yet still fit a file name
  // when spelt out: 40 times 5, the letter and the extension make 209 characters.
  const std::u16string name = std::u16string(40, u'[') + u"b";
  kelp::sandbox::PrinterSetup p;
  p.name = name;
  p.driver = u"KELP Sample Driver";
  p.port = u"LPT1:";
  ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
  const std::filesystem::path dir = std::filesystem::path(root_) / ".kelp" / "spool" / "printers";
  std::string whole;
  for (int i = 0; i < 40; ++i) whole += "%005b";
  // The letter is in upper case here: the whole spelling uses one case, so every way of writing
  // the name leads to the same file.
  const std::filesystem::path earlier = dir / (whole + "B.printer");
  std::filesystem::path made;
  // The record's real name is not computed here. It is found by its start, two encoded brackets,
  // which the fixture's other printers do not share.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().find("%005b%005b") == 0) made = e.path();
  ASSERT_FALSE(made.empty());
  ASSERT_NE(made, earlier) << "a long name's record is named by a shorter key";
  EXPECT_LE(made.filename().string().size(), 200u);
  // Moves the record to the long name, as if it had been written there, so that the open below has
  // only that file to find.
  std::filesystem::rename(made, earlier);
  HANDLE h = Open(name.c_str(), PRINTER_ALL_ACCESS);
  ASSERT_NE(h, nullptr);
  WCHAR value[] = TEXT("Kept");
  BYTE data = 5;
  EXPECT_EQ(SetPrinterDataW(h, value, REG_BINARY, &data, 1), static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(h);
  // The write had to go to the file that was found. A second record under the shorter key would
  // leave the printer with two states.
  EXPECT_TRUE(std::filesystem::exists(earlier));
  EXPECT_FALSE(std::filesystem::exists(made));
  const auto values = kelp::sandbox::PrinterData(name);
  EXPECT_TRUE(std::any_of(values.begin(), values.end(),
                          [](const kelp::sandbox::PrinterDataSetup& v) { return v.name == u"Kept"; }));
}

TEST_F(SpoolTest, PrinterDataBufferProtocolAndErrors) {
  HANDLE admin = Open(u"Office KELP", PRINTER_ALL_ACCESS);
  // The names are arrays and not literals because these calls take writable strings.
  WCHAR sz_name[] = TEXT("_KELPDirectoryClient"), raw_name[] = TEXT("KELPPrinterName"),
        dw_name[] = TEXT("Logging"), bin_name[] = TEXT("BatchInstallDone"), none[] = TEXT("Missing"),
        empty_name[] = TEXT("Empty");
  const WCHAR folder[] = TEXT("C:\\_kelp");
  DWORD dword = 1;
  BYTE bin[4] = {1, 0, 0, 0};
  ASSERT_EQ(SetPrinterDataW(admin, sz_name, REG_SZ, (LPBYTE)folder, sizeof folder),
            static_cast<DWORD>(ERROR_SUCCESS));
  // Stored without the terminator, 16 bytes of 18. Printer data gives back exactly what was set,
  // whereas the registry test for the same text expects the terminator to be counted.
  ASSERT_EQ(SetPrinterDataW(admin, raw_name, REG_SZ, (LPBYTE)folder, sizeof folder - 2),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(SetPrinterDataW(admin, dw_name, REG_DWORD, (LPBYTE)&dword, 4), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(SetPrinterDataW(admin, bin_name, REG_BINARY, bin, 4), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(SetPrinterDataW(admin, empty_name, REG_BINARY, bin, 0), static_cast<DWORD>(ERROR_SUCCESS));

  // Each row gives a buffer size with the code, type and size it must lead to. A buffer that is
  // too small still gets the type and the full size, while a missing value leaves both at 0.
  struct Case {
    LPWSTR name;
    DWORD buffer;
    DWORD rc, type, needed;
  } cases[] = {
      {sz_name, 64, ERROR_SUCCESS, REG_SZ, sizeof folder},
      {raw_name, 64, ERROR_SUCCESS, REG_SZ, sizeof folder - 2},
      {sz_name, 4, ERROR_MORE_DATA, REG_SZ, sizeof folder},
      {dw_name, 4, ERROR_SUCCESS, REG_DWORD, 4},
      {dw_name, 64, ERROR_SUCCESS, REG_DWORD, 4},
      {bin_name, 0, ERROR_MORE_DATA, REG_BINARY, 4},
      // A zero-length value fits any buffer, even none.
      {empty_name, 0, ERROR_SUCCESS, REG_BINARY, 0},
      {empty_name, 64, ERROR_SUCCESS, REG_BINARY, 0},
      {none, 64, ERROR_FILE_NOT_FOUND, 0, 0},
  };
  HANDLE user = Open(u"Office KELP", PRINTER_ACCESS_USE);
  for (const auto& c : cases) {
    BYTE buf[64] = {};
    DWORD type = 0, needed = 0;
    // A buffer of 0 is passed as a null pointer, the usual way to ask for the size. Here that
    // query returns ERROR_MORE_DATA when the value has any bytes.
    DWORD rc = GetPrinterDataW(user, c.name, &type, c.buffer ? buf : nullptr, c.buffer, &needed);
    SCOPED_TRACE(std::string(c.name, c.name + lstrlenW(c.name)));
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(needed, c.needed);
  }
  EXPECT_EQ(SetPrinterDataW(user, dw_name, REG_DWORD, (LPBYTE)&dword, 4),
            static_cast<DWORD>(ERROR_ACCESS_DENIED))
      << "writing needs a handle opened to administer";
  EXPECT_EQ(DeletePrinterDataW(user, dw_name), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(DeletePrinterDataW(admin, dw_name), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(DeletePrinterDataW(admin, dw_name), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The Ex call names the key itself, so Font0 goes under a key below the one used by the plain
  // calls.
  EXPECT_EQ(SetPrinterDataExW(admin, TEXT("PrinterDriverData\\Fonts"), TEXT("Font0"), REG_BINARY, bin, 4),
            static_cast<DWORD>(ERROR_SUCCESS));
  DWORD needed = 0;
  EXPECT_EQ(GetPrinterDataW(user, bin_name, nullptr, nullptr, 0, &needed),
            static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(
      GetPrinterDataExW(user, TEXT("PrinterDriverData\\Fonts"), TEXT("Font0"), nullptr, bin, 4, &needed),
      static_cast<DWORD>(ERROR_SUCCESS));
  WCHAR font[] = TEXT("Font0");
  EXPECT_EQ(GetPrinterDataW(user, font, nullptr, bin, 4, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND))
      << "another key is another value";

  // The next call passes and the one after it fails, once: the first read below gets its own
  // answer, the second the forced error, and the third works again. An extra read placed between
  // them would shift which call fails.
  kelp::sandbox::FailCall("GetPrinterDataW", ERROR_NOT_ENOUGH_MEMORY, 1, 1);
  BYTE buf[64];
  // This value was deleted above, so "not found" is the true answer of an undisturbed call.
  EXPECT_EQ(GetPrinterDataW(user, dw_name, nullptr, buf, 64, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetPrinterDataW(user, bin_name, nullptr, buf, 64, &needed),
            static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY))
      << "the second call fails as asked";
  EXPECT_EQ(GetPrinterDataW(user, bin_name, nullptr, buf, 64, &needed), static_cast<DWORD>(ERROR_SUCCESS));
  // Set after the last open the test needs, because the next OpenPrinterW is the one that fails.
  kelp::sandbox::FailCall("OpenPrinterW", ERROR_ACCESS_DENIED);
  HANDLE h = nullptr;
  WCHAR name[] = TEXT("Office KELP");
  EXPECT_FALSE(OpenPrinterW(name, &h, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(user);
  ClosePrinter(admin);
}

// A printer installed with its printer data; installing it again replaces
// the data with the new set.
TEST_F(SpoolTest, PrinterInstalledWithItsData) {
  kelp::sandbox::PrinterSetup p;
  p.name = u"Preset KELP";
  p.driver = u"KELP Sample Driver";
  // The first entry names no key and is read back by the plain call; the second is stored under
  // its own key. The length is given with the bytes, so they are taken as data and not as text.
  p.data = {{u"Logging", REG_BINARY, std::string("\x01\x02", 2)},
            {u"Font0", REG_SZ, "x", u"PrinterDriverData\\Fonts"}};
  ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
  HANDLE h = Open(u"Preset KELP", PRINTER_ACCESS_USE);
  BYTE buf[8] = {};
  DWORD type = 0, needed = 0;
  WCHAR logging[] = TEXT("Logging");
  EXPECT_EQ(GetPrinterDataW(h, logging, &type, buf, sizeof buf, &needed), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(needed, 2u);
  EXPECT_EQ(
      GetPrinterDataExW(h, TEXT("PrinterDriverData\\Fonts"), TEXT("Font0"), &type, buf, sizeof buf, &needed),
      static_cast<DWORD>(ERROR_SUCCESS));
  p.data.clear();
  ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
  // The handle was opened before the second installation and must not go on answering from the old
  // set.
  EXPECT_EQ(GetPrinterDataW(h, logging, &type, buf, sizeof buf, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ClosePrinter(h);
}

TEST_F(SpoolTest, OneProcessWritesPrinterDataTheOtherReadsIt) {
  // The reader has the record and the hive read already: what it keeps of
  // them must give way to the other process's writes at once.
  HANDLE before = Open(u"Office KELP", PRINTER_ACCESS_USE);
  // Looking for the value before it exists matters: if the answer "not found" were remembered, the
  // read after the other process's write would repeat it.
  DWORD old = 0, old_needed = 0;
  WCHAR old_name[] = TEXT("AdminChange");
  EXPECT_EQ(GetPrinterDataW(before, old_name, nullptr, (LPBYTE)&old, 4, &old_needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ClosePrinter(before);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\SpoolTest"), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD seen = 1, seen_size = 4;
  RegSetValueExW(key, TEXT("N"), 0, REG_DWORD, reinterpret_cast<BYTE*>(&seen), 4);
  // Writes 1 and reads it back, so this process knows the old number when the child changes it to
  // 2.
  RegQueryValueExW(key, TEXT("N"), nullptr, nullptr, reinterpret_cast<BYTE*>(&seen), &seen_size);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child reports through its exit code alone, because a failed check recorded here would be
  // lost with this copy of the process. It uses the registry key inherited through the fork but
  // opens its own printer handle.
  if (child == 0) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    WCHAR name[] = TEXT("Office KELP"), value[] = TEXT("AdminChange");
    DWORD v = 0x5EED;
    int rc = OpenPrinterW(name, &h, &defaults) &&
                     SetPrinterDataW(h, value, REG_BINARY, (LPBYTE)&v, 4) == ERROR_SUCCESS
                 ? 0
                 : 1;
    ClosePrinter(h);
    DWORD n = 2;
    if (RegSetValueExW(key, TEXT("N"), 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4) != ERROR_SUCCESS) rc = 1;
    char c = 'x';
    (void)!write(ready[1], &c, 1);
    // Leaves without the normal exit steps, so the child does not run the test framework's or the
    // fixture's cleanup on what the parent still uses.
    _exit(rc);
  }
  char c;
  // Waits until the child has finished both writes; only then do the reads below mean anything.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  HANDLE h = Open(u"Office KELP", PRINTER_ACCESS_USE);
  DWORD v = 0, needed = 0;
  WCHAR value[] = TEXT("AdminChange");
  ASSERT_EQ(GetPrinterDataW(h, value, nullptr, (LPBYTE)&v, 4, &needed), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(v, 0x5EEDu);
  ClosePrinter(h);
  seen_size = 4;
  // Uses the handle from before the fork. The key is not opened again, so the new number must come
  // through a handle that has already read the old one.
  ASSERT_EQ(RegQueryValueExW(key, TEXT("N"), nullptr, nullptr, reinterpret_cast<BYTE*>(&seen), &seen_size),
            ERROR_SUCCESS);
  EXPECT_EQ(seen, 2u) << "the hive written by the other process";
  RegCloseKey(key);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(SpoolTest, FormsAndJobs) {
  HANDLE h = Open(u"Office KELP", PRINTER_ACCESS_USE);
  // The count starts at 7 so that the 0 expected below can only have been written by the failing
  // call.
  DWORD needed = 0, count = 7;
  EXPECT_FALSE(EnumFormsW(h, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(count, 0u);
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(EnumFormsW(h, 1, buf.data(), needed, &needed, &count));
  ASSERT_GT(count, 10u);
  auto* forms = reinterpret_cast<FORM_INFO_1W*>(buf.data());
  bool a4 = false;
  for (DWORD i = 0; i < count; ++i)
    if (std::u16string(forms[i].pName) == u"A4") {
      a4 = true;
      // Form sizes are in thousandths of a millimetre: 210000 by 297000 is 210 by 297 mm.
      EXPECT_EQ(forms[i].Size.cx, 210000);
      EXPECT_EQ(forms[i].Size.cy, 297000);
      EXPECT_EQ(forms[i].Flags, static_cast<DWORD>(FORM_BUILTIN));
    }
  EXPECT_TRUE(a4);

  DWORD id = kelp::sandbox::AddPrintJob(u"Office KELP", u"Report.docx", u"alice", 4);
  ASSERT_NE(id, 0u);
  // The lambda hides the job number from TwoCalls, which passes only a level and a buffer. It
  // captures nothing, as a plain function pointer is needed, so the number 1 is written in; the
  // comparison with id below confirms that the first job gets it.
  auto job2 = TwoCalls(
      [](HANDLE p, DWORD level, LPBYTE b, DWORD n, LPDWORD need) { return GetJobW(p, 1, level, b, n, need); },
      h, 2);
  auto* j2 = reinterpret_cast<JOB_INFO_2W*>(job2.data());
  EXPECT_EQ(j2->JobId, id);
  EXPECT_EQ(std::u16string(j2->pDocument), u"Report.docx");
  EXPECT_EQ(std::u16string(j2->pDriverName), u"KELP Sample Driver");
  auto job1 = TwoCalls(
      [](HANDLE p, DWORD level, LPBYTE b, DWORD n, LPDWORD need) { return GetJobW(p, 1, level, b, n, need); },
      h, 1);
  EXPECT_EQ(std::u16string(reinterpret_cast<JOB_INFO_1W*>(job1.data())->pUserName), u"alice");
  // An unknown job number is reported as a bad parameter, even though the call is only a size
  // query.
  EXPECT_FALSE(GetJobW(h, 99, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ClosePrinter(h);
}

TEST_F(SpoolTest, DriverEntryPointsThroughTheSpooler) {
  std::filesystem::copy_file(kelptest::TestDriverFile(),
                             Host(kelp::sandbox::DriverDirectory() + u"\\kelpui.dll"));
  HANDLE admin = Open(u"Office KELP", PRINTER_ALL_ACCESS);
  DWORD max_copies = 999;
  WCHAR value[] = TEXT("MaxCopies");
  // Stored with an administrator's handle. DeviceCapabilitiesW is expected to return this same 999
  // below, so the number must travel through the driver.
  SetPrinterDataW(admin, value, REG_DWORD, (LPBYTE)&max_copies, 4);
  ClosePrinter(admin);

  HANDLE h = Open(u"Office KELP", PRINTER_ACCESS_USE);
  WCHAR name[] = TEXT("Office KELP");
  LONG size = DocumentPropertiesW(nullptr, h, name, nullptr, nullptr, 0);
  // The extra 8 bytes are the driver's private part behind the public structure, so a buffer of
  // sizeof(DEVMODEW) alone would be too small.
  ASSERT_EQ(size, static_cast<LONG>(sizeof(DEVMODEW) + 8)) << "mode 0 asks the driver for the size";
  std::vector<BYTE> out(size);
  DEVMODEW in{};
  in.dmSize = sizeof in;
  // Only the fields named here count as set in the input. The driver merges the 4 copies and fills
  // in the rest, such as the device name checked below.
  in.dmFields = DM_COPIES;
  in.dmCopies = 4;
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, name, reinterpret_cast<PDEVMODEW>(out.data()), &in,
                                DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
  EXPECT_EQ(std::u16string(dm->dmDeviceName), u"Office KELP");
  EXPECT_EQ(dm->dmCopies, 4);
  // The private part begins right after the public structure; finding the driver's text there
  // shows that the whole size was filled.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()) + sizeof(DEVMODEW), 8), "KELPTEST");
  ClosePrinter(h);

  EXPECT_EQ(DeviceCapabilitiesW(TEXT("Office KELP"), TEXT("IP_10.0.0.5"), DC_COPIES, nullptr, nullptr), 999)
      << "the driver reads printer data through its handle";
  WORD papers[4];
  EXPECT_EQ(
      DeviceCapabilitiesW(TEXT("Office KELP"), nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(papers), nullptr),
      2);
  // The return value is the number of papers and the array receives their numbers; four places are
  // enough for the two expected.
  EXPECT_EQ(papers[0], 9);
  EXPECT_EQ(DeviceCapabilitiesW(TEXT("No Such Printer"), nullptr, DC_COPIES, nullptr, nullptr), -1);
}

// Adding and removing printers, connections and drivers through the spooler,
// with a user-interface library that has no printer-event or conversion entry
// (both are optional): the records the calls make and their refusals.
TEST_F(SpoolTest, AddAndDeletePrintersConnectionsAndDrivers) {
  std::filesystem::copy_file(kelptest::TestDriverFile(),
                             Host(kelp::sandbox::DriverDirectory() + u"\\kelpui.dll"));
  std::u16string name = u"New KELP", driver = u"KELP Sample Driver", port = u"LPT1:", proc = u"winprint";
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pDriverName = driver.data();
  info.pPortName = port.data();
  info.pPrintProcessor = proc.data();
  // The handle returned here is kept to the end, since it carries the right to delete that a
  // handle opened for use lacks.
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS));
  // Each row changes one thing about a request that would otherwise succeed, so the expected error
  // can come from that one cause alone.
  struct Refusal {
    const char* what;
    std::u16string name, driver;
    DWORD level;
    bool administrator;
    DWORD error;
  } refusals[] = {
      {"another level", u"X", driver, 1, true, ERROR_INVALID_LEVEL},
      {"a backslash in the name", u"A\\B", driver, 2, true, ERROR_INVALID_PRINTER_NAME},
      {"a comma in the name", u"A,B", driver, 2, true, ERROR_INVALID_PRINTER_NAME},
      {"an unknown driver", u"X", u"No Such Driver", 2, true, ERROR_UNKNOWN_PRINTER_DRIVER},
      {"a caller who is no administrator", u"X", driver, 2, false, ERROR_ACCESS_DENIED},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    kelp::sandbox::SetUser(u"KelpUser", r.administrator);
    std::u16string n = r.name, d = r.driver;
    // A copy of the valid request, with the row's name and driver put in; the original stays
    // intact for the next row.
    PRINTER_INFO_2W i = info;
    i.pPrinterName = n.data();
    i.pDriverName = d.data();
    EXPECT_EQ(AddPrinterW(nullptr, r.level, reinterpret_cast<LPBYTE>(&i)), nullptr);
    EXPECT_EQ(GetLastError(), r.error);
  }
  // The last row leaves a plain user behind, and the calls below need an administrator again.
  kelp::sandbox::SetUser(u"KelpUser", true);

  // A connection names a printer this machine serves (by name or share).
  WCHAR connection[] = TEXT("\\\\SRV\\New KELP");
  // The printer added above is what makes this work: the part after the server name must match a
  // printer here. Adding the connection twice is no error.
  EXPECT_TRUE(AddPrinterConnectionW(connection));
  EXPECT_TRUE(AddPrinterConnectionW(connection));  // already there
  HANDLE c = Open(connection, PRINTER_ACCESS_USE);
  std::vector<BYTE> i2 = TwoCalls(GetPrinterW, c, 2);
  EXPECT_NE(reinterpret_cast<PRINTER_INFO_2W*>(i2.data())->pServerName, nullptr);
  ClosePrinter(c);
  // In turn: no server at all, a server without a printer, an empty printer name, and a printer
  // that does not exist.
  for (const char16_t* bad : {u"New KELP", u"\\\\SRV", u"\\\\SRV\\", u"\\\\SRV\\Nothing"}) {
    std::u16string b = bad;
    EXPECT_FALSE(AddPrinterConnectionW(b.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  }
  WCHAR local[] = TEXT("New KELP");
  // A local printer is not a connection, so this call must leave it alone; the open that follows
  // under the same name depends on that.
  EXPECT_FALSE(DeletePrinterConnectionW(local));
  EXPECT_TRUE(DeletePrinterConnectionW(connection));
  EXPECT_FALSE(OpenPrinterW(connection, &c, nullptr));

  // Deleting needs the delete right on the handle.
  HANDLE user = Open(u"New KELP", PRINTER_ACCESS_USE);
  // The caller is an administrator, but the handle was opened for use only, and it is the handle's
  // rights that decide.
  EXPECT_FALSE(DeletePrinter(user));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(user);
  EXPECT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  EXPECT_FALSE(OpenPrinterW(local, &h, nullptr));

  // A driver added by its files; files named by a full path are copied into
  // the driver directory. Levels, environment and caller are checked.
  PutFile(u"C:\\setup\\other.kds", "data");
  // Two files are bare names and one has a full path. Only the last has to be copied, which the
  // attribute query below confirms.
  std::u16string dn = u"Other Driver", gr = u"kelpgr.dll", ui = u"kelpui.dll", data = u"C:\\setup\\other.kds";
  DRIVER_INFO_3W d3{};
  d3.pName = dn.data();
  d3.pDriverPath = gr.data();
  d3.pConfigFile = ui.data();
  d3.pDataFile = data.data();
  EXPECT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&d3), APD_COPY_NEW_FILES));
  EXPECT_NE(GetFileAttributesW((kelp::sandbox::DriverDirectory() + u"\\other.kds").c_str()),
            INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(AddPrinterDriverExW(nullptr, 4, reinterpret_cast<LPBYTE>(&d3), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  std::u16string env = u"Windows NT x86";
  d3.pEnvironment = env.data();
  EXPECT_FALSE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&d3), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
  // Cleared again so that the last refusal can come only from the caller and not from the
  // environment.
  d3.pEnvironment = nullptr;
  kelp::sandbox::SetUser(u"KelpUser", false);
  EXPECT_FALSE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&d3), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  kelp::sandbox::SetUser(u"KelpUser", true);
}

// Files renamed into folders while it lives (the layer replaces every store
// file by rename), counted by name.
class RenameCounter {
 public:
  // Watches only the target side of a rename. A folder must exist when the counter is made, and
  // renames done before that are not counted.
  explicit RenameCounter(const std::vector<std::string>& folders) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (const auto& f : folders) inotify_add_watch(fd_, f.c_str(), IN_MOVED_TO);
  }
  ~RenameCounter() { ::close(fd_); }
  // The descriptor does not block, so the loop ends once no events are waiting. Counts add up over
  // repeated calls, and files of the same name in two watched folders share one count.
  std::map<std::string, int> Counts() {
    // Events are read in place through a cast, so the buffer needs the alignment of the structure.
    alignas(inotify_event) char buf[65536];
    for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
      for (char* p = buf; p < buf + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        if (e->len) ++counts_[e->name];
        // Records vary in length: the fixed part is followed by len bytes of name, padding
        // included. Stepping by the structure size alone would land inside a name.
        p += sizeof(inotify_event) + e->len;
      }
    return counts_;
  }

 private:
  int fd_ = -1;
  std::map<std::string, int> counts_;
};

// A driver's printer-initialise event that sets twenty printer-data values
// and ten profile keys, reading each back at once, and takes no lock: what
// it writes reaches the files when AddPrinterW returns, each file replaced
// once (once more for the profile file that a plain file call read in
// between, and for the new record, made at once), and the event saw its own
// writes all along.
TEST_F(SpoolTest, DriverEventWritesEachStoreOnce) {
  kelp::sandbox::DriverSetup d;
  d.name = u"KELP Batch Driver";
  // A separate library name keeps this driver apart from the sample driver's kelpui.dll; the file
  // is copied in under it below.
  d.config_file = u"batchui.dll";
  ASSERT_TRUE(kelp::sandbox::InstallDriver(d));
  std::filesystem::copy_file(kelptest::TestBatchDriverFile(),
                             Host(kelp::sandbox::DriverDirectory() + u"\\batchui.dll"));
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\batch"), nullptr));
  // Made after the folder exists, or there would be nothing to watch, and before AddPrinterW,
  // whose renames it is to count.
  RenameCounter renames({root_ + "/.kelp/spool/printers", Host(u"C:\\batch")});
  std::u16string name = u"Batch KELP", port = u"LPT1:", proc = u"winprint";
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pDriverName = d.name.data();
  info.pPortName = port.data();
  info.pPrintProcessor = proc.data();
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(added, nullptr);
  ClosePrinter(added);
  HANDLE h = Open(u"Batch KELP", PRINTER_ACCESS_USE);
  // A missing value comes back as all ones, so it cannot be mistaken for Value0, which is expected
  // to be 0.
  auto value = [&](const WCHAR* n) {
    DWORD v = 0, needed = 0;
    return GetPrinterDataW(h, const_cast<LPWSTR>(n), nullptr, reinterpret_cast<BYTE*>(&v), 4, &needed) ==
                   ERROR_SUCCESS
               ? v
               : 0xFFFFFFFFu;
  };
  // The event stores its own findings as this value, so what it saw while it was running can be
  // checked after the call.
  EXPECT_EQ(value(TEXT("Seen")), 7u) << "values and keys read back at once, the file call saw the file";
  EXPECT_EQ(value(TEXT("Value0")), 0u);
  EXPECT_EQ(value(TEXT("Value19")), 133u);
  ClosePrinter(h);
  const std::string ini = FileText(u"C:\\batch\\probe.ini");
  EXPECT_NE(ini.find("Key9=27"), std::string::npos) << ini;
  EXPECT_NE(ini.find("After=1"), std::string::npos) << ini;
  auto counts = renames.Counts();
  EXPECT_EQ(counts["probe.ini"], 2);
  // The new record, then all the event set in one.
  EXPECT_EQ(counts["BATCH%0020KELP.printer"], 2);
}

// ---- what a driver call's gathered writes leave to other processes

// The entry points of a user-interface library of this test: the device-mode
// conversion and the upgrade run what the test gives them inside the
// spooler's call.
std::function<void()> g_inCall;
// The test's action is a global because the spooler reaches this through a plain function address,
// with no place to pass an object. With no action set, the entry point simply succeeds.
BOOL WINAPI InCallConvertDevMode(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD) {
  if (g_inCall) g_inCall();
  return TRUE;
}
// Runs the same action for an upgrade. It reports success in any case, so a failure seen by the
// test must come from the spooler and not from the driver.
BOOL WINAPI InCallUpgradePrinter(DWORD, LPBYTE) {
  if (g_inCall) g_inCall();
  return TRUE;
}

constexpr WCHAR kInCallIni[] = TEXT("C:\\batch\\probe.ini");
constexpr WCHAR kInCallMutex[] = TEXT("Global\\KelpTestInCall");

// The printer "Peer KELP" of a driver whose library is the one above, a
// profile file its calls write, and a second process, forked before the call
// (it shares nothing of the call), that does its part when told.
class DriverCallTest : public SpoolTest {
 protected:
  // Registers the library from function addresses, so no file is needed. The registered name must
  // match config_file, which is how the driver leads to these entry points.
  void SetUp() override {
    SpoolTest::SetUp();
    kelp::sandbox::RegisterModule(u"incall.dll",
                                  {{"DrvConvertDevMode", reinterpret_cast<void*>(&InCallConvertDevMode)},
                                   {"DrvUpgradePrinter", reinterpret_cast<void*>(&InCallUpgradePrinter)}});
    driver_.name = u"KELP In-call Driver";
    driver_.config_file = u"incall.dll";
    ASSERT_TRUE(kelp::sandbox::InstallDriver(driver_));
    kelp::sandbox::PrinterSetup p;
    p.name = u"Peer KELP";
    p.driver = driver_.name;
    p.port = u"LPT1:";
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
    ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\batch"), nullptr));
    // Present before any driver call, so a test can check that later writes to the file keep what
    // was there.
    ASSERT_TRUE(WritePrivateProfileStringW(TEXT("Batch"), TEXT("Start"), TEXT("1"), kInCallIni));
    // One pipe tells the peer to begin and the other carries its answer. Both must exist before
    // StartPeer, because the child gets them by the fork.
    ASSERT_EQ(pipe(go_), 0);
    ASSERT_EQ(pipe(done_), 0);
  }
  // The action is dropped first, since it refers to variables of a test that has ended. The peer
  // goes before the pipes it may be reading, and the base class is cleaned up last. Descriptors
  // still at -1 were never opened.
  void TearDown() override {
    g_inCall = nullptr;
    peer_.reset();
    for (int fd : {go_[0], go_[1], done_[0], done_[1]})
      if (fd >= 0) ::close(fd);
    kelp::sandbox::UnregisterModule(u"incall.dll");
    SpoolTest::TearDown();
  }

  // Starts the other process: it waits to be told, runs `part` and answers
  // with what it returns.
  void StartPeer(const std::function<char()>& part) {
    // The child must start before the driver call so that it has no copy of the call's pending
    // writes. It waits on the pipe, and a failed read or write turns into exit code 1 for
    // PeerEnded.
    peer_ = std::make_unique<kelptest::BoundedChild>([this, part] {
      char c = 0;
      if (read(go_[0], &c, 1) != 1) return 1;
      const char answer = part();
      return write(done_[1], &answer, 1) == 1 ? 0 : 1;
    });
    ASSERT_TRUE(peer_->started());
  }
  // Tells the other process to do its part and waits for its answer: 0 when
  // none came within the bound (it waits for something the call holds).
  char LetPeerRun() {
    // Meant to be called from inside the driver call, while its writes may still be held back. The
    // limit of 30 seconds turns a peer stuck on something the call holds into the answer 0, which
    // none of the peers sends, so the test fails instead of hanging.
    char c = 'g';
    if (write(go_[1], &c, 1) != 1) return 0;
    pollfd answer{done_[0], POLLIN, 0};
    if (poll(&answer, 1, 30000) != 1) return 0;
    return read(done_[0], &c, 1) == 1 ? c : 0;
  }
  // Checks the exit code as well as the end: a peer that stopped early with an error also ended.
  bool PeerEnded() {
    int code = -1;
    return peer_ && peer_->EndsWithin(kelptest::kChildBound, &code) && code == 0;
  }

  // Opens and closes its own printer handle, so it works the same inside the driver call and in
  // the peer process, with nothing shared between them.
  static bool SetValue(const WCHAR* name, DWORD v) {
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    WCHAR printer[] = TEXT("Peer KELP");
    if (!OpenPrinterW(printer, &h, &all)) return false;
    const bool set = SetPrinterDataW(h, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<BYTE*>(&v),
                                     sizeof v) == ERROR_SUCCESS;
    ClosePrinter(h);
    return set;
  }
  // A value of the printer's data (~0 when it has none).
  static DWORD Value(const WCHAR* name) {
    // Opens the printer afresh for each read, so no state of an earlier handle can colour the
    // answer. A printer that cannot be opened gives ~0 as well.
    HANDLE h = nullptr;
    WCHAR printer[] = TEXT("Peer KELP");
    if (!OpenPrinterW(printer, &h, nullptr)) return ~0u;
    DWORD v = ~0u, needed = 0;
    if (GetPrinterDataW(h, const_cast<LPWSTR>(name), nullptr, reinterpret_cast<BYTE*>(&v), sizeof v,
                        &needed) != ERROR_SUCCESS)
      v = ~0u;
    ClosePrinter(h);
    return v;
  }
  // A missing key gives an empty string, which differs from each value the tests look for.
  static std::u16string IniValue(const WCHAR* section, const WCHAR* key) {
    WCHAR value[32] = {};
    GetPrivateProfileStringW(section, key, TEXT(""), value, 32, kInCallIni);
    return value;
  }
  // The spooler's device-mode conversion for the printer: the driver call.
  static BOOL Convert() {
    // No device modes are passed, as only the side effect matters: the spooler calls
    // InCallConvertDevMode, which runs g_inCall on this thread before Convert returns.
    LONG size = 0;
    return kelp::sandbox::ConvertDevMode(u"Peer KELP", nullptr, nullptr, &size, CDM_DRIVER_DEFAULT);
  }

  // Kept as a member because the upgrade test installs the driver again under the same name.
  kelp::sandbox::DriverSetup driver_;
  int go_[2] = {-1, -1};
  int done_[2] = {-1, -1};
  std::unique_ptr<kelptest::BoundedChild> peer_;
};

// A call writes printer data and a profile key, and another process writes
// its own meanwhile: the other process waits for nothing the call holds, and
// neither's writes are lost when the call's reach the files.
TEST_F(DriverCallTest, AnotherProcessWritingMeanwhileNeitherWaitsNorLosesItsWrites) {
  // The peer answers 'y' only if both of its writes succeed, one to the printer data and one to
  // the same profile file that the call is writing.
  StartPeer([] {
    return SetValue(TEXT("Theirs"), 2) &&
                   WritePrivateProfileStringW(TEXT("Batch"), TEXT("Theirs"), TEXT("2"), kInCallIni)
               ? 'y'
               : 'n';
  });
  char answer = 0;
  // The order is the point: the call's own writes come first, and the peer then writes the same
  // two stores before the call ends. When the call's writes reach the files, they have to be
  // merged with the peer's and not replace them.
  g_inCall = [&] {
    SetValue(TEXT("Mine"), 1);
    WritePrivateProfileStringW(TEXT("Batch"), TEXT("Mine"), TEXT("1"), kInCallIni);
    answer = LetPeerRun();
  };
  EXPECT_TRUE(Convert());
  EXPECT_EQ(answer, 'y') << "the other process's writes waited for the call to end";
  EXPECT_TRUE(PeerEnded());
  EXPECT_EQ(Value(TEXT("Mine")), 1u);
  EXPECT_EQ(Value(TEXT("Theirs")), 2u);
  // Start was written in SetUp, so all three keys together show that neither writer put back an
  // older copy of the file.
  EXPECT_EQ(IniValue(TEXT("Batch"), TEXT("Start")), u"1");
  EXPECT_EQ(IniValue(TEXT("Batch"), TEXT("Mine")), u"1");
  EXPECT_EQ(IniValue(TEXT("Batch"), TEXT("Theirs")), u"2");
}

// A call writes printer data and reads it back; another thread of the
// process then reads it too, and only once it is in the file: what that
// thread saw, another process finds.
TEST_F(DriverCallTest, AnotherThreadSeesACallsWriteOnlyOnceItIsInTheFile) {
  // The peer only reads, and answers whether the value is visible from outside the process.
  StartPeer([] { return Value(TEXT("Mine")) == 1 ? 'y' : 'n'; });
  DWORD own = 0, thread = 0;
  char answer = 0;
  g_inCall = [&] {
    SetValue(TEXT("Mine"), 1);
    // The calling thread sees its own write at once, whether or not it has reached the file.
    own = Value(TEXT("Mine"));
    // Joined before the peer is asked, so the peer looks only after this thread has had its
    // answer. The other order would not show that the value was in the file by then.
    std::thread([&] { thread = Value(TEXT("Mine")); }).join();
    answer = LetPeerRun();
  };
  EXPECT_TRUE(Convert());
  EXPECT_EQ(own, 1u);
  EXPECT_EQ(thread, 1u);
  EXPECT_EQ(answer, 'y') << "the other thread saw a value that was not in the file";
  EXPECT_TRUE(PeerEnded());
}

// The whole profile file as plain file calls read it; empty when unreadable.
std::string PlainText(const WCHAR* path) {
  // Uses plain file calls and not the profile functions, so it sees what the file really holds. At
  // most 65536 bytes are read, and the text is then cut to the length received.
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "";
  std::string text(65536, '\0');
  DWORD read = 0;
  if (!ReadFile(f, text.data(), static_cast<DWORD>(text.size()), &read, nullptr)) read = 0;
  CloseHandle(f);
  text.resize(read);
  return text;
}

// A call writes under a named mutex and lets it go. Another process that
// takes the mutex next finds what the call wrote, and its rewrite of the
// whole profile file (read, added to and replaced under the mutex by plain
// file calls) is kept.
TEST_F(DriverCallTest, TheNextHolderOfAMutexFindsTheCallsWritesAndKeepsItsRewrite) {
  // The peer takes the mutex, looks for the call's value, then reads the whole profile file and
  // writes it back with a section of its own. Anything missing from the file at that moment would
  // be missing from the rewrite too.
  StartPeer([] {
    HANDLE m = CreateMutexW(nullptr, FALSE, kInCallMutex);
    WaitForSingleObject(m, INFINITE);
    const bool seen = Value(TEXT("Mine")) == 1;
    const std::string text = PlainText(kInCallIni) + "[Theirs]\r\nKey=2\r\n";
    HANDLE f = CreateFileW(kInCallIni, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    const bool rewritten = f != INVALID_HANDLE_VALUE &&
                           WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                           written == text.size();
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    ReleaseMutex(m);
    CloseHandle(m);
    // A failed rewrite has its own letter, so it is not confused with the value not being there.
    return !rewritten ? 'w' : seen ? 'y' : 'n';
  });
  char answer = 0;
  g_inCall = [&] {
    // Creating a mutex under an existing name opens that same mutex, so this call and the peer
    // meet on one object.
    HANDLE m = CreateMutexW(nullptr, FALSE, kInCallMutex);
    WaitForSingleObject(m, INFINITE);
    SetValue(TEXT("Mine"), 1);
    WritePrivateProfileStringW(TEXT("Batch"), TEXT("Mine"), TEXT("1"), kInCallIni);
    // Must come before LetPeerRun, because the peer waits for this mutex without a limit. The
    // writes have to be in the files by now, although the driver call is still running.
    ReleaseMutex(m);
    CloseHandle(m);
    answer = LetPeerRun();
  };
  EXPECT_TRUE(Convert());
  EXPECT_EQ(answer, 'y') << "n: the value written under the mutex was not there for its next holder";
  EXPECT_TRUE(PeerEnded());
  // Checked after the call has ended: its finish must not write an older picture of the file over
  // the peer's section.
  EXPECT_EQ(Value(TEXT("Mine")), 1u);
  EXPECT_EQ(IniValue(TEXT("Batch"), TEXT("Mine")), u"1");
  EXPECT_EQ(IniValue(TEXT("Theirs"), TEXT("Key")), u"2") << "the other process's rewrite was lost";
}

// An upgrade whose writes cannot reach their file (replaced meanwhile by a
// folder of its name) fails the replacement of the driver, which reports it.
TEST_F(DriverCallTest, AnUpgradeWhoseWritesCannotBeMadeFailsTheDriversReplacement) {
  const std::string host = Host(kInCallIni);
  g_inCall = [&] {
    WritePrivateProfileStringW(TEXT("Batch"), TEXT("Mine"), TEXT("1"), kInCallIni);
    // The profile file exists from SetUp. It is removed after the key is written, and the folder
    // then takes its place, so the pending write has nowhere to go when the upgrade returns.
    std::filesystem::remove(host);
    std::filesystem::create_directory(host);
  };
  std::u16string gr = u"kelpgr.dll", ui = u"incall.dll", data = u"incall.kds";
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  // The name of a driver already installed makes this a replacement, which is what runs the
  // upgrade entry point.
  info.pName = driver_.name.data();
  info.pDriverPath = gr.data();
  info.pConfigFile = ui.data();
  info.pDataFile = data.data();
  // Cleared so that the error checked below cannot be left over from an earlier call.
  SetLastError(0);
  EXPECT_FALSE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANTWRITE));
}

TEST_F(SpoolTest, RevertToPrinterSelfAndBack) {
  // Two identities are in play: SYSTEM for the process and alice for this thread. GetUserNameW
  // answers with the thread's while there is one.
  kelp::sandbox::SetUser(u"SYSTEM", true);
  kelp::sandbox::ImpersonateOnThread(u"alice", false);
  auto user = [] {
    WCHAR name[64];
    DWORD size = 64;
    GetUserNameW(name, &size);
    return std::u16string(name);
  };
  EXPECT_EQ(user(), u"alice");
  // The token stands for the identity being given up, and is what brings alice back below.
  HANDLE token = RevertToPrinterSelf();
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(user(), u"SYSTEM") << "the spooler's own identity";
  ASSERT_TRUE(ImpersonatePrinterClient(token));
  EXPECT_EQ(user(), u"alice");
  // Leaves the thread without an impersonation, so the next pair of calls cannot find alice and
  // has to fall back on the client set here.
  kelp::sandbox::StopImpersonationOnThread();
  kelp::sandbox::SetPrinterClient(u"bob", false);
  ASSERT_TRUE(ImpersonatePrinterClient(RevertToPrinterSelf()));
  EXPECT_EQ(user(), u"bob") << "a thread not yet impersonating takes the printer's client";
}

}  // namespace

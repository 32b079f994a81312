// A sandbox machine with one installed printer "Office [A]" (its name has
// brackets, as printer names may), the locks and context seams of a loaded
// library, the stored settings wired into the context factory, and helpers to
// look at the printer's data.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/description/description_cache.h"
#include "common/storage/stored_options.h"
#include "common/sys/locks.h"
#include "common/sys/os_version.h"
#include "common/sys/spooler_info.h"
#include "platform/sandbox.h"
#include "tests/support/sample_driver.h"

namespace storagetest {

// Runs `body` in a child process (another process of the machine, as a
// second spooler client would be) and answers its exit code: `body`'s
// result, or -1 when the child did not end normally.
inline int RunInOtherProcess(const std::function<int()>& body) {
  // The child works on a copy of this process's memory, so what `body` changes in captured
  // variables never reaches the test. Results must travel through the exit code, files or the
  // sandbox machine. Only the calling thread exists in the child.
  const pid_t child = fork();
  if (child < 0) return -1;
  // _exit skips exit handlers and the flushing of stdio buffers inherited from the parent, so
  // nothing is printed or cleaned up twice. `body` must therefore close its own files. Failed
  // EXPECTs inside it are not seen by the parent either; it has to return a code.
  if (child == 0) _exit(body());
  int status = 0;
  // A child ended by a signal has no exit code and counts as -1, as does a wait that fails.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  // Just the low 8 bits survive: a `body` that returns 256 reads as 0, and one that returns -1
  // reads as 255. Keep codes within 0 to 255.
  return WEXITSTATUS(status);
}

// Every value name the stored options may write to printer data.
inline const char16_t* const kStoredValueNames[] = {u"Tray1",
                                                    u"Tray2",
                                                    u"Tray3",
                                                    u"Tray4",
                                                    u"Tray5",
                                                    u"Tray6",
                                                    u"Tray7",
                                                    u"Tray8",
                                                    u"Tray9",
                                                    u"ServerUse",
                                                    u"UserCodeUse",
                                                    u"RAM",
                                                    u"RAMType",
                                                    u"Duplex",
                                                    u"LCT1",
                                                    u"BankTray",
                                                    u"ManualTray",
                                                    u"1Step",
                                                    u"Fin1000",
                                                    u"MailBox2",
                                                    u"Fin2000",
                                                    u"FinBF",
                                                    u"RemotePrint",
                                                    u"CFUnit",
                                                    u"CFTray",
                                                    u"TelLineG4",
                                                    u"TelLineG31",
                                                    u"TelLineG32",
                                                    u"TelLineG33",
                                                    u"HDD",
                                                    u"Fin2000NA23",
                                                    u"Fin2000EU24",
                                                    u"Fin2000NE4",
                                                    u"Fin2000NoPunch",
                                                    u"FinTavelundNA",
                                                    u"FinTavelundEU2",
                                                    u"FinTavelundNE",
                                                    u"FinTavelundNoPunch",
                                                    u"Tavelund",
                                                    u"FinTavelundEU4",
                                                    u"1StepNum",
                                                    u"Tray1Field",
                                                    u"Tray2Field",
                                                    u"Tray3Field",
                                                    u"Tray4Field",
                                                    u"LCT1Field",
                                                    u"ManualField",
                                                    u"Tray1Orient",
                                                    u"Tray2Orient",
                                                    u"Tray3Orient",
                                                    u"Tray4Orient",
                                                    u"LCT1Orient",
                                                    u"ManualOrient",
                                                    u"Tray1Paper",
                                                    u"Tray2Paper",
                                                    u"Tray3Paper",
                                                    u"Tray4Paper",
                                                    u"LCT1Paper",
                                                    u"ManualPaper",
                                                    u"Tray1Media",
                                                    u"Tray2Media",
                                                    u"Tray3Media",
                                                    u"Tray4Media",
                                                    u"LCT1Media",
                                                    u"ManualMedia",
                                                    u"Tray1Lock",
                                                    u"Tray2Lock",
                                                    u"Tray3Lock",
                                                    u"Tray4Lock",
                                                    u"LCT1Lock",
                                                    u"ManualLock",
                                                    u"DllUserCode",
                                                    u"Other",
                                                    u"Logging",
                                                    u"CoverTray",
                                                    u"MarkTray",
                                                    u"kdmLockInfo",
                                                    u"kdmLock000InfoBit",
                                                    u"kdmLock001InfoBit"};

// Adapter with the signature of the loadStored seam, which SetUp points at it.
inline int LoadStored(DriverContext* ctx) { return StoreLoadSettings(ctx); }

// Each test starts with a local printer and an open handle to it. Contexts from Build() belong to
// the test and must be released before TearDown closes that handle.
class StorageTest : public kelptest::SampleDriverTest {
 protected:
  // The base class comes first, since Install needs its driver_ and the seam is set on top of what
  // it prepared.
  void SetUp() override {
    SampleDriverTest::SetUp();
    // Connects context building to the stored options, so that Build() returns a context with the
    // printer's saved values in it.
    CtxSeams().settings.loadStored = LoadStored;
    // Points into printerName_, so changing that string afterwards would leave name_ dangling.
    name_ = reinterpret_cast<const WCHAR*>(printerName_.c_str());
    Install(u"");
    // The model INI lives in this directory, and the profile functions create a missing file but
    // not a missing directory. The ASSERT also requires that the directory does not exist yet.
    ASSERT_TRUE(CreateDirectoryW(reinterpret_cast<const WCHAR*>(u"C:\\_kelp"), nullptr));
  }
  // The handle is closed while the sandbox of the base class is still there. A derived fixture
  // releases its contexts first and then calls this.
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    printer_ = nullptr;
    SampleDriverTest::TearDown();
  }

  // Replaces the open printer: an empty server means a local one, otherwise the full name is
  // server, backslash, name, as in \\SERVER\Office [A]. The old handle is closed, so a context
  // built with it must be released before the call.
  void Install(const std::u16string& server) {
    if (printer_) ClosePrinter(printer_);
    printer_ = nullptr;
    // Removes just the name about to be installed, to start it afresh. On the first call there may
    // be none, so the result is not checked.
    kelp::sandbox::RemovePrinter(server.empty() ? printerName_ : server + u"\\" + printerName_);
    kelp::sandbox::PrinterSetup p;
    p.name = printerName_;
    p.server = server;
    p.driver = driver_;
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
    // A copy that can be written to, because OpenPrinterW takes a non-const name.
    std::u16string open = server.empty() ? printerName_ : server + u"\\" + printerName_;
    // Writing printer data needs the right to administer the printer, which a handle opened
    // without defaults may lack.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(open.data()), &printer_, &defaults));
  }

  // A context of the user-interface kind for the printer, with its stored
  // settings loaded (settings mode 0).
  DriverContext* Build(WORD flags = 0) { return CtxBuild(printer_, printer_, flags, kCtxKindUi, 0, nullptr); }
  // Makes the printer a connection to a printer of another machine.
  void UseConnection() { Install(u"\\\\SERVER"); }

  // The fixed path of the sample model's INI, inside the directory that SetUp makes. The pointer
  // is to a literal and stays valid.
  const WCHAR* ModelIni() const { return reinterpret_cast<const WCHAR*>(u"C:\\_kelp\\KC52M310.ini"); }

  // Returns an empty string for a missing value and for one stored with no bytes; HasPrinterValue
  // tells them apart. A value above 4096 bytes also comes back empty.
  std::string PrinterValue(const std::u16string& name, DWORD* type = nullptr) const {
    DWORD t = 0;
    DWORD needed = 0;
    std::string bytes(4096, '\0');
    DWORD r =
        GetPrinterDataW(printer_, const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(name.c_str())), &t,
                        reinterpret_cast<LPBYTE>(bytes.data()), static_cast<DWORD>(bytes.size()), &needed);
    // The type is 0 after a failed read, so a type left from an earlier call is not mistaken for
    // this one's.
    if (type) *type = r == ERROR_SUCCESS ? t : 0;
    if (r != ERROR_SUCCESS) return std::string();
    // Cuts the zero-filled buffer to the stored length, so tests can compare the size as well as
    // the bytes.
    bytes.resize(needed);
    return bytes;
  }
  // A value stored with no bytes counts as present, but one larger than the buffer makes the call
  // fail and counts as absent.
  bool HasPrinterValue(const std::u16string& name) const {
    DWORD t = 0;
    DWORD needed = 0;
    BYTE b[4096];
    return GetPrinterDataW(printer_, const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(name.c_str())), &t, b,
                           sizeof b, &needed) == ERROR_SUCCESS;
  }
  // Gives 0 when the value cannot be read.
  DWORD PrinterValueType(const std::u16string& name) const {
    DWORD t = 0;
    PrinterValue(name, &t);
    return t;
  }
  // Stores the bytes exactly, with no terminator added; an empty string makes a value of length 0.
  // The casts are there because the call takes non-const pointers. A failed ASSERT leaves this
  // helper only, not the test.
  void SetPrinterValue(const std::u16string& name, const std::string& bytes, DWORD type) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(name.c_str())), type,
                              reinterpret_cast<LPBYTE>(const_cast<char*>(bytes.data())),
                              static_cast<DWORD>(bytes.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  // Deletes the listed names and nothing more: values such as LockTrayData or LockDefaultData
  // stay. Names that are not there are passed over, as the results are not checked.
  void ClearPrinterData() {
    for (const char16_t* name : kStoredValueNames)
      DeletePrinterDataW(printer_, const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(name)));
  }
  // Counts listed names only, so a value stored under another name does not show. After
  // ClearPrinterData the count is that of the values written since.
  size_t PrinterValueCount() const {
    size_t n = 0;
    for (const char16_t* name : kStoredValueNames) n += HasPrinterValue(name) ? 1 : 0;
    return n;
  }

  // The brackets matter: an INI section header cannot hold them as they are, so the model INI has
  // this printer under [Office ,(A,)].
  std::u16string printerName_ = u"Office [A]";
  const WCHAR* name_ = nullptr;
  // Owned by the fixture and replaced by Install; tests pass it on but do not close it.
  HANDLE printer_ = nullptr;
};

}  // namespace storagetest

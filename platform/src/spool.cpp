// The print spooler on the sandbox. Each printer is one file under
// <root>/.kelp/spool/printers holding its facts, default device mode, printer
// data and jobs; each driver one file under .../drivers. A change reads the
// current file under a lock and replaces it in one rename, so printer data is
// never left half-written and processes sharing the sandbox share printers.
#include <dirent.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/include/win_spool_enum.h"
#include "platform/src/security_object.h"

namespace kelpwin {
namespace {

const char16_t kDefaultKey[] = u"PrinterDriverData";
const char16_t kEnvironment[] = u"Windows x64";
const char16_t kDriverRoot[] = u"C:\\Windows\\system32\\spool\\drivers\\x64";

struct DataValue {
  std::u16string key, name;
  DWORD type = 0;
  std::string data;
};

struct Job {
  DWORD id = 0;
  std::u16string document, user;
  DWORD pages = 0;
};

struct Record {
  std::map<std::string, std::u16string> text;  // Name, Server, Driver, Port, ...
  std::map<std::string, DWORD> number;         // Attributes, Priority, Status, Action
  std::string devmode;
  std::vector<DataValue> data;
  std::vector<Job> jobs;
  std::vector<std::u16string> list;  // a driver's dependent files
  std::u16string Text(const char* k) const {
    auto it = text.find(k);
    return it == text.end() ? std::u16string() : it->second;
  }
  DWORD Number(const char* k) const {
    auto it = number.find(k);
    return it == number.end() ? 0 : it->second;
  }
};

std::string Hex(std::string_view b) { return HexBytes(b); }
std::string HexW(const std::u16string& s) {
  return Hex(std::string_view(reinterpret_cast<const char*>(s.data()), s.size() * 2));
}
std::string Unhex(std::string_view h) { return UnhexBytes(h); }
std::u16string UnhexW(std::string_view h) {
  std::string b = Unhex(h);
  return std::u16string(reinterpret_cast<const char16_t*>(b.data()), b.size() / 2);
}

Record ParseText(std::string_view text) {
  Record r;
  ForEachTextLine(text, [&](std::string_view line) {
    auto f = TabFields(line);
    if (f[0] == "F" && f.size() == 3)
      r.text[std::string(f[1])] = UnhexW(f[2]);
    else if (f[0] == "N" && f.size() == 3)
      r.number[std::string(f[1])] = static_cast<DWORD>(std::stoul(std::string(f[2])));
    else if (f[0] == "M" && f.size() == 2)
      r.devmode = Unhex(f[1]);
    else if (f[0] == "L" && f.size() == 2)
      r.list.push_back(UnhexW(f[1]));
    else if (f[0] == "D" && f.size() == 5)
      r.data.push_back(DataValue{UnhexW(f[1]), UnhexW(f[2]),
                                 static_cast<DWORD>(std::stoul(std::string(f[3]))), Unhex(f[4])});
    else if (f[0] == "J" && f.size() == 5)
      r.jobs.push_back(Job{static_cast<DWORD>(std::stoul(std::string(f[1]))), UnhexW(f[2]), UnhexW(f[3]),
                           static_cast<DWORD>(std::stoul(std::string(f[4])))});
  });
  return r;
}

// The records of printers and drivers as last read, read again when a file changed.
StoreFileCache<Record> g_records;

Record Parse(const std::string& file) { return *g_records.Get(file, ParseText); }

std::string Serialize(const Record& r) {
  std::string out;
  for (const auto& [k, v] : r.text) out += "F\t" + k + "\t" + HexW(v) + "\n";
  for (const auto& [k, v] : r.number) out += "N\t" + k + "\t" + std::to_string(v) + "\n";
  if (!r.devmode.empty()) out += "M\t" + Hex(r.devmode) + "\n";
  for (const auto& s : r.list) out += "L\t" + HexW(s) + "\n";
  for (const auto& d : r.data)
    out +=
        "D\t" + HexW(d.key) + "\t" + HexW(d.name) + "\t" + std::to_string(d.type) + "\t" + Hex(d.data) + "\n";
  for (const auto& j : r.jobs)
    out += "J\t" + std::to_string(j.id) + "\t" + HexW(j.document) + "\t" + HexW(j.user) + "\t" +
           std::to_string(j.pages) + "\n";
  return out;
}

std::string SpoolDir(const char* kind) {
  StateSubdir("spool");
  return StateSubdir(std::string("spool/") + kind);
}

// Writes a record by rename (inside a store batch, gathered with `change`)
// and forgets what was kept of the file; the caller holds `lock`.
bool WriteRecord(const std::string& file, const std::string& lock, const Record& r,
                 const StoreEdit& change = nullptr) {
  const bool written = WriteStoreFile(file, lock, Serialize(r), change);
  g_records.Forget(file);
  return written;
}

bool SameData(const DataValue& a, const DataValue& b) {
  return EqualNoCase(a.key, b.key) && EqualNoCase(a.name, b.name);
}
bool SameJobs(const std::vector<Job>& a, const std::vector<Job>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Job& x, const Job& y) {
    return x.id == y.id && x.document == y.document && x.user == y.user && x.pages == y.pages;
  });
}

// Orders data values by key, then name, by their upper case (as EqualNoCase
// compares them): values that SameData takes for the same compare equal.
int CompareUpcased(std::u16string_view a, std::u16string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const char16_t x = Upcase(a[i]), y = Upcase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}
bool DataBefore(const DataValue& a, const DataValue& b) {
  const int key = CompareUpcased(a.key, b.key);
  return key != 0 ? key < 0 : CompareUpcased(a.name, b.name) < 0;
}
// The places of a record's data values in that order, the same values in
// the order they stand.
std::vector<size_t> OrderOfData(const std::vector<DataValue>& values) {
  std::vector<size_t> order(values.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return DataBefore(values[a], values[b]); });
  return order;
}
// The first of `values` that SameData takes for `v`, or null.
const DataValue* FindData(const std::vector<DataValue>& values, const std::vector<size_t>& order,
                          const DataValue& v) {
  auto it = std::lower_bound(order.begin(), order.end(), v,
                             [&](size_t at, const DataValue& x) { return DataBefore(values[at], x); });
  return it != order.end() && !DataBefore(v, values[*it]) ? &values[*it] : nullptr;
}

// What a change of a record set and removed: made again over another
// writer's text of the record, it sets the fields, numbers and data values
// the change set and removes those it removed, and sets the device mode, the
// dependent files and the jobs where the change set them; whatever it left
// alone stays as the other writer left it. A record gone meanwhile stays gone.
struct RecordChange {
  std::map<std::string, std::u16string> text;
  std::vector<std::string> textGone;
  std::map<std::string, DWORD> number;
  std::vector<std::string> numberGone;
  std::optional<std::string> devmode;
  std::vector<DataValue> data, dataGone;
  std::optional<std::vector<std::u16string>> list;
  std::optional<std::vector<Job>> jobs;

  RecordChange(const Record& before, const Record& after) {
    Diff(before.text, after.text, text, textGone);
    Diff(before.number, after.number, number, numberGone);
    if (before.devmode != after.devmode) devmode = after.devmode;
    // The data values looked up by key and name, in an order that keeps
    // together the values SameData takes for the same, each value found at
    // its first place: a record's hundreds of values are not each compared
    // with every other.
    const std::vector<size_t> was = OrderOfData(before.data), is = OrderOfData(after.data);
    for (const DataValue& v : after.data) {
      const DataValue* b = FindData(before.data, was, v);
      if (!b || b->type != v.type || b->data != v.data) data.push_back(v);
    }
    for (const DataValue& v : before.data)
      if (!FindData(after.data, is, v)) dataGone.push_back(v);
    if (before.list != after.list) list = after.list;
    if (!SameJobs(before.jobs, after.jobs)) jobs = after.jobs;
  }
  template <class M, class K>
  static void Diff(const M& before, const M& after, M& set, std::vector<K>& gone) {
    for (const auto& [k, v] : after)
      if (auto it = before.find(k); it == before.end() || it->second != v) set[k] = v;
    for (const auto& [k, v] : before)
      if (!after.count(k)) gone.push_back(k);
  }
  void MakeOn(std::string& text, bool exists) const {
    if (!exists) return;
    Record r = ParseText(text);
    for (const auto& [k, v] : this->text) r.text[k] = v;
    for (const auto& k : textGone) r.text.erase(k);
    for (const auto& [k, v] : number) r.number[k] = v;
    for (const auto& k : numberGone) r.number.erase(k);
    if (devmode) r.devmode = *devmode;
    for (const DataValue& v : data) {
      auto it =
          std::find_if(r.data.begin(), r.data.end(), [&](const DataValue& o) { return SameData(o, v); });
      if (it == r.data.end())
        r.data.push_back(v);
      else
        *it = DataValue{it->key, it->name, v.type, v.data};
    }
    for (const DataValue& v : dataGone)
      r.data.erase(
          std::remove_if(r.data.begin(), r.data.end(), [&](const DataValue& o) { return SameData(o, v); }),
          r.data.end());
    if (list) r.list = *list;
    if (jobs) r.jobs = *jobs;
    text = Serialize(r);
  }
};

// A printer name the spooler accepts for a new printer or a rename: no
// backslash, comma or exclamation mark, and no control character (a line
// break would split every line the name is written into).
bool ValidNewPrinterName(const std::u16string& name) {
  return !name.empty() && name.size() < 221 && name.find_first_of(u"\\,!") == std::u16string::npos &&
         std::none_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
}

bool Exists(const std::string& file) {
  struct stat st;
  return !file.empty() && StatStoreFile(file, &st) == 0;
}

// The record file of a printer or driver: named by the name's key, which
// stays short for every name the spooler takes. An earlier build named a
// record by the whole key; a long name's record it left (a key that still
// fitted a file name) is read and written where it is.
std::string RecordFile(const char* kind, const std::u16string& name, const char* extension) {
  std::string dir = SpoolDir(kind);
  if (dir.empty()) return dir;
  const std::string whole = FullHexKey(name), key = HexKey(name), file = dir + "/" + key + extension;
  if (whole == key) return file;
  const std::string earlier = dir + "/" + whole + extension;
  struct stat st;
  return !Exists(file) && ::stat(earlier.c_str(), &st) == 0 ? earlier : file;
}

std::string PrinterFile(const std::u16string& name) { return RecordFile("printers", name, ".printer"); }

std::string DriverFile(const std::u16string& name) { return RecordFile("drivers", name, ".driver"); }

// Removes a record file; readers of other processes see it gone.
bool RemoveRecordFile(const std::string& file) {
  const bool pending = DropStoreFile(file);
  const bool removed = ::unlink(file.c_str()) == 0 || pending;
  g_records.Forget(file);
  return removed;
}

// A record that is not `serial`'s printer (another printer now under the
// name its handle knew).
bool OtherPrinter(const Record& r, const std::u16string& serial) {
  return !serial.empty() && r.Text("Serial") != serial;
}

// Changes a printer's file under its lock; false when the printer is gone.
// Inside a store batch the change is gathered, unless `gather` is false (a
// change that cannot be made again over another writer's record).
// `serial`: the printer's, when the caller's handle knows it (a record of
// another printer under the name is then ERROR_INVALID_PRINTER_NAME).
template <class F>
DWORD ChangePrinter(const std::u16string& name, F f, bool gather = true, const std::u16string& serial = {}) {
  std::string file = PrinterFile(name);
  const std::string lock = "spool-" + HexKey(name);
  FileLock held(lock);
  if (!gather && !WriteOutStoreFile(file)) return ERROR_CANTWRITE;
  if (!Exists(file)) return ERROR_INVALID_PRINTER_NAME;
  const Record before = Parse(file);
  if (OtherPrinter(before, serial)) return ERROR_INVALID_PRINTER_NAME;
  Record r = before;
  DWORD rc = f(r);
  if (rc != ERROR_SUCCESS) return rc;
  StoreEdit change;
  if (gather) {
    auto made = std::make_shared<const RecordChange>(before, r);
    change = [made](std::string& text, bool& exists) { made->MakeOn(text, exists); };
  }
  return WriteRecord(file, lock, r, change) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// An open printer: its name (which a rename changes under
// g_printerObjectsLock) and its record's serial, by which a handle follows a
// printer that another process renamed, as the spooler's handles do. A
// record an earlier sandbox wrote has no serial: its handles follow renames
// of this process only.
struct PrinterObject : KObject {
  std::u16string name;
  std::u16string serial;
  ACCESS_MASK access = 0;
};

// The printer objects of this process, so that a rename reaches every handle
// open on the printer, as the spooler's handles follow a renamed printer.
std::mutex g_printerObjectsLock;
std::vector<std::weak_ptr<PrinterObject>> g_printerObjects;

std::shared_ptr<PrinterObject> NewPrinterObject(const std::u16string& name, const std::u16string& serial,
                                                ACCESS_MASK access) {
  auto p = std::make_shared<PrinterObject>();
  p->name = name;
  p->serial = serial;
  p->access = access;
  std::lock_guard<std::mutex> held(g_printerObjectsLock);
  std::erase_if(g_printerObjects, [](const std::weak_ptr<PrinterObject>& w) { return w.expired(); });
  g_printerObjects.push_back(p);
  return p;
}

std::u16string NameOf(const PrinterObject& p) {
  std::lock_guard<std::mutex> held(g_printerObjectsLock);
  return p.name;
}

void RenameOpenPrinters(const std::u16string& from, const std::u16string& to) {
  std::lock_guard<std::mutex> held(g_printerObjectsLock);
  for (const std::weak_ptr<PrinterObject>& w : g_printerObjects)
    if (auto p = w.lock(); p && EqualNoCase(p->name, from)) p->name = to;
}

// A serial no other record of any process has: the time, the process and a
// count of this process.
std::u16string NewSerial() {
  static std::atomic<unsigned> count{0};
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  char text[64];
  std::snprintf(text, sizeof text, "%llx-%x-%x",
                static_cast<unsigned long long>(now.tv_sec) * 1000000000ull +
                    static_cast<unsigned long long>(now.tv_nsec),
                static_cast<unsigned>(::getpid()), count.fetch_add(1) + 1);
  return std::u16string(text, text + std::strlen(text));
}

// Moves a printer's record to the file of its new name, with the other
// changes `f` makes; the old file goes. Both names' locks are held, taken in
// one order so that two renames never wait for each other. `from` is a copy:
// the names of the handles change on the way.
template <class F>
DWORD RenamePrinterRecord(std::u16string from, const std::u16string& to, F f,
                          const std::u16string& serial = {}) {
  const std::string oldFile = PrinterFile(from), newFile = PrinterFile(to);
  if (oldFile.empty() || newFile.empty()) return ERROR_INVALID_PARAMETER;
  const std::string oldLock = "spool-" + HexKey(from), newLock = "spool-" + HexKey(to);
  const bool sameFile = oldLock == newLock;  // another case of the same name
  std::optional<FileLock> first, second;
  first.emplace(std::min(oldLock, newLock));
  if (!sameFile) second.emplace(std::max(oldLock, newLock));
  if (!WriteOutStoreFile(oldFile)) return ERROR_CANTWRITE;
  if (!Exists(oldFile)) return ERROR_INVALID_PRINTER_NAME;
  if (!sameFile && Exists(newFile)) return ERROR_PRINTER_ALREADY_EXISTS;
  Record r = Parse(oldFile);
  if (OtherPrinter(r, serial)) return ERROR_INVALID_PRINTER_NAME;
  const DWORD rc = f(r);
  if (rc != ERROR_SUCCESS) return rc;
  r.text["Name"] = to;
  if (r.Text("Serial").empty()) r.text["Serial"] = NewSerial();
  if (sameFile) {
    if (!WriteRecord(newFile, newLock, r)) return ERROR_CANTWRITE;
  } else {
    // The record names its new name first, then its file moves there in one
    // rename: a listing or an open in between meets the printer once, under
    // its new name, and never a record of it under each name. A failure
    // leaves the printer under its old name.
    if (!WriteRecord(oldFile, oldLock, r)) return ERROR_CANTWRITE;
    const bool moved = ::rename(oldFile.c_str(), newFile.c_str()) == 0;
    g_records.Forget(oldFile);
    g_records.Forget(newFile);
    if (!moved) {
      r.text["Name"] = from;
      WriteRecord(oldFile, oldLock, r);
      return ERROR_CANTWRITE;
    }
  }
  RenameOpenPrinters(from, to);
  return ERROR_SUCCESS;
}

std::shared_ptr<PrinterObject> PrinterOf(HANDLE h) {
  auto p = HandleAs<PrinterObject>(h);
  if (!p) SetLastError(ERROR_INVALID_HANDLE);
  return p;
}

// Every printer's record (local printers and connections), to `each`.
template <class F>
void ForEachRecord(F each) {
  const std::string dir = SpoolDir("printers");
  DIR* d = dir.empty() ? nullptr : ::opendir(dir.c_str());
  if (!d) return;
  while (struct dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n.size() <= 8 || n.compare(n.size() - 8, 8, ".printer") != 0) continue;
    if (auto r = g_records.GetExisting(dir + "/" + n, ParseText)) each(std::move(r));
  }
  ::closedir(d);
}

bool Fail(DWORD e) {
  SetLastError(e);
  return false;
}

// Lays out a record and its strings in a caller buffer: a dry run counts the
// bytes, a second run writes them.
struct Packer {
  BYTE* base = nullptr;
  size_t pos = 0;
  bool write = false;
  void Align(size_t a) { pos = (pos + a - 1) / a * a; }
  LPWSTR Str(const std::u16string& s, bool null_when_empty = false) {
    if (null_when_empty && s.empty()) return nullptr;
    Align(2);
    // The dry run has no buffer: no address is formed from it.
    auto* p = write ? reinterpret_cast<LPWSTR>(base + pos) : nullptr;
    if (write) std::memcpy(p, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
    pos += (s.size() + 1) * sizeof(WCHAR);
    return p;
  }
  LPWSTR MultiStr(const std::vector<std::u16string>& items) {
    std::u16string all;
    for (const auto& s : items) all += s + u'\0';
    if (all.empty()) all += u'\0';
    return Str(all);
  }
  void* Blob(const std::string& b) {
    if (b.empty()) return nullptr;
    Align(8);
    BYTE* p = write ? base + pos : nullptr;
    if (write) std::memcpy(p, b.data(), b.size());
    pos += b.size();
    return p;
  }
};

// Runs `fill` twice: to count, then (when the buffer is big enough) to write.
template <class F>
bool Pack(size_t fixed, LPBYTE out, DWORD size, LPDWORD needed, F fill) {
  if (!needed) return Fail(ERROR_INVALID_PARAMETER);
  Packer count;
  count.pos = fixed;
  fill(count);
  *needed = static_cast<DWORD>(count.pos);
  if (!out || size < count.pos) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memset(out, 0, count.pos);
  Packer p;
  p.base = out;
  p.pos = fixed;
  p.write = true;
  fill(p);
  return true;
}

std::u16string DriverDir() { return std::u16string(kDriverRoot) + u"\\3"; }

ACCESS_MASK MapPrinterAccess(ACCESS_MASK want) {
  if (want & GENERIC_ALL) want |= PRINTER_ALL_ACCESS;
  if (want & (GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE)) want |= PRINTER_READ;
  return want & ~static_cast<ACCESS_MASK>(GENERIC_ALL | GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE);
}

struct Form {
  const char16_t* name;
  LONG cx, cy;  // thousandths of a millimetre
};
const Form kForms[] = {
    {u"Letter", 215900, 279400},
    {u"Tabloid", 279400, 431800},
    {u"Legal", 215900, 355600},
    {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},
    {u"A3", 297000, 420000},
    {u"A4", 210000, 297000},
    {u"A5", 148000, 210000},
    {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},
    {u"Folio", 215900, 330200},
    {u"Envelope #10", 104775, 241300},
    {u"Envelope DL", 110000, 220000},
    {u"Japanese Postcard", 100000, 148000},
    {u"A6", 105000, 148000},
    {u"B6 (JIS)", 128000, 182000},
    {u"16K 197 x 273 mm", 197000, 273000},
};

}  // namespace
}  // namespace kelpwin

namespace kelp::sandbox {
using namespace kelpwin;

std::u16string DriverDirectory() { return DriverDir(); }

bool InstallDriver(const DriverSetup& d) {
  std::string file = DriverFile(d.name);
  if (file.empty() || d.name.empty()) return false;
  Record r;
  r.text["Name"] = d.name;
  r.text["Environment"] = kEnvironment;
  r.text["DriverPath"] = d.driver_file;
  r.text["ConfigFile"] = d.config_file;
  r.text["DataFile"] = d.data_file;
  r.text["HelpFile"] = d.help_file;
  r.text["Monitor"] = d.monitor;
  r.text["DefaultDataType"] = d.default_datatype;
  r.number["Version"] = d.version;
  r.list = d.dependent_files;
  const std::string lock = "spool-driver-" + HexKey(d.name);
  FileLock held(lock);
  return WriteRecord(file, lock, r);
}

bool InstallPrinter(const PrinterSetup& p) {
  if (p.name.empty()) return false;
  std::u16string full = p.name;
  if (!p.server.empty() && p.name.rfind(u"\\\\", 0) != 0) full = p.server + u"\\" + p.name;
  std::string file = PrinterFile(full);
  if (file.empty()) return false;
  Record r;
  r.text["Name"] = full;
  r.text["Server"] = p.server;
  r.text["Driver"] = p.driver;
  r.text["Port"] = p.port;
  r.text["Share"] = p.share;
  r.text["Comment"] = p.comment;
  r.text["Location"] = p.location;
  r.text["PrintProcessor"] = u"winprint";
  r.text["Datatype"] = u"RAW";
  DWORD attrs = p.attributes;
  if (!p.server.empty())
    attrs = (attrs & ~static_cast<DWORD>(PRINTER_ATTRIBUTE_LOCAL)) | PRINTER_ATTRIBUTE_NETWORK;
  r.number["Attributes"] = attrs;
  r.number["Priority"] = 1;
  r.number["DefaultPriority"] = 0;
  r.number["Action"] = DSPRINT_UNPUBLISH;
  r.devmode = p.devmode;
  for (const auto& d : p.data) r.data.push_back(DataValue{d.key, d.name, d.type, d.bytes});
  const std::string lock = "spool-" + HexKey(full);
  FileLock held(lock);
  return WriteRecord(file, lock, r);
}

std::vector<PrinterDataSetup> PrinterData(const std::u16string& name) {
  std::vector<PrinterDataSetup> values;
  const std::string file = PrinterFile(name);
  if (file.empty()) return values;
  // A missing file reads as an empty record.
  for (const auto& d : Parse(file).data) values.push_back(PrinterDataSetup{d.name, d.type, d.data, d.key});
  return values;
}

bool RemovePrinter(const std::u16string& name) {
  std::string file = PrinterFile(name);
  FileLock lock("spool-" + HexKey(name));
  DropStoreFile(file);
  const bool removed = !file.empty() && ::unlink(file.c_str()) == 0;
  g_records.Forget(file);
  return removed;
}

std::vector<std::u16string> Printers() {
  std::vector<std::u16string> names;
  std::string dir = SpoolDir("printers");
  if (dir.empty()) return names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (struct dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 8 && n.compare(n.size() - 8, 8, ".printer") == 0)
        names.push_back(Parse(dir + "/" + n).Text("Name"));
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return CompareNoCase(a, b) < 0; });
  return names;
}

DWORD AddPrintJob(const std::u16string& printer, const std::u16string& document, const std::u16string& user,
                  DWORD pages) {
  DWORD id = 0;
  auto add = [&](Record& r) {
    id = 1;
    for (const auto& j : r.jobs) id = std::max(id, j.id + 1);
    r.jobs.push_back(Job{id, document, user, pages});
    return static_cast<DWORD>(ERROR_SUCCESS);
  };
  // Never gathered: the id given is the one written.
  DWORD rc = ChangePrinter(printer, add, false);
  return rc == ERROR_SUCCESS ? id : 0;
}

}  // namespace kelp::sandbox

using namespace kelpwin;

namespace {

// The record of an open printer (shared with other readers, not to be
// changed); false (last error set) when it is gone.
// A handle follows its printer renamed by another process: found by its
// serial, the handle takes the name the record holds.
bool Load(HANDLE h, std::shared_ptr<PrinterObject>& p, std::shared_ptr<const Record>& r) {
  p = PrinterOf(h);
  if (!p) return false;
  const std::u16string name = NameOf(*p);
  r = g_records.GetExisting(PrinterFile(name), ParseText);
  if (r && !OtherPrinter(*r, p->serial)) return true;
  r = nullptr;
  if (!p->serial.empty())
    ForEachRecord([&](std::shared_ptr<const Record> found) {
      if (!r && found->Text("Serial") == p->serial) r = std::move(found);
    });
  if (!r) return Fail(ERROR_INVALID_PRINTER_NAME);
  std::lock_guard<std::mutex> held(g_printerObjectsLock);
  if (p->name == name) p->name = r->Text("Name");
  return true;
}

// A change of the printer a handle is open on, under the name its record
// holds (a rename by another process in between is followed).
template <class F>
DWORD ChangeOpenPrinter(HANDLE h, F f) {
  for (int tries = 0;; ++tries) {
    std::shared_ptr<PrinterObject> p;
    std::shared_ptr<const Record> r;
    if (!Load(h, p, r)) return GetLastError();
    const DWORD rc = ChangePrinter(r->Text("Name"), f, true, p->serial);
    if (rc != ERROR_INVALID_PRINTER_NAME || tries == 3) return rc;
  }
}

bool LoadDriver(const std::u16string& name, std::shared_ptr<const Record>& d) {
  d = g_records.GetExisting(DriverFile(name), ParseText);
  return d ? true : Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
}

// The same as a copy of its own, for callers that change or keep it.
bool Load(HANDLE h, std::shared_ptr<PrinterObject>& p, Record& r) {
  std::shared_ptr<const Record> shared;
  if (!Load(h, p, shared)) return false;
  r = *shared;
  return true;
}
bool LoadDriver(const std::u16string& name, Record& d) {
  std::shared_ptr<const Record> shared;
  if (!LoadDriver(name, shared)) return false;
  d = *shared;
  return true;
}

std::u16string InDriverDir(const std::u16string& file) {
  return file.empty() ? file : DriverDir() + u"\\" + file;
}

}  // namespace

BOOL WINAPI OpenPrinterW(LPWSTR name, LPHANDLE out, LPPRINTER_DEFAULTSW defaults) {
  if (!out) return Fail(ERROR_INVALID_PARAMETER);
  *out = nullptr;
  if (Injected("OpenPrinterW")) return FALSE;
  if (!name || !*name) return Fail(ERROR_INVALID_PRINTER_NAME);
  std::string file = PrinterFile(name);
  if (!Exists(file)) return Fail(ERROR_INVALID_PRINTER_NAME);
  ACCESS_MASK want =
      MapPrinterAccess(defaults && defaults->DesiredAccess ? defaults->DesiredAccess : PRINTER_ACCESS_USE);
  if ((want & (PRINTER_ACCESS_ADMINISTER | WRITE_DAC | WRITE_OWNER | DELETE)) && !EffectiveIdentity().admin)
    return Fail(ERROR_ACCESS_DENIED);
  const Record r = Parse(file);
  *out = AddHandle(NewPrinterObject(r.Text("Name"), r.Text("Serial"), want | PRINTER_ACCESS_USE));
  return TRUE;
}

// The printers under the names their records hold (a record whose rename is
// under way already holds its new name), each once.
BOOL WINAPI EnumPrintersW(DWORD flags, LPWSTR server, DWORD level, LPBYTE out, DWORD size, LPDWORD needed,
                          LPDWORD returned) {
  if (Injected("EnumPrintersW")) return FALSE;
  if (!needed || !returned) return Fail(ERROR_INVALID_PARAMETER);
  *returned = 0;
  if (server && *server) return Fail(ERROR_INVALID_NAME);
  if (level != 1 && level != 2 && level != 4) return Fail(ERROR_INVALID_LEVEL);
  std::vector<std::shared_ptr<const Record>> records;
  ForEachRecord([&](std::shared_ptr<const Record> r) {
    const bool connection = !r->Text("Server").empty();
    if ((connection && (flags & PRINTER_ENUM_CONNECTIONS)) || (!connection && (flags & PRINTER_ENUM_LOCAL)))
      records.push_back(std::move(r));
  });
  std::sort(records.begin(), records.end(),
            [](const auto& a, const auto& b) { return CompareNoCase(a->Text("Name"), b->Text("Name")) < 0; });
  records.erase(
      std::unique(records.begin(), records.end(),
                  [](const auto& a, const auto& b) { return EqualNoCase(a->Text("Name"), b->Text("Name")); }),
      records.end());
  const size_t each = level == 1   ? sizeof(PRINTER_INFO_1W)
                      : level == 2 ? sizeof(PRINTER_INFO_2W)
                                   : sizeof(PRINTER_INFO_4W);
  const bool ok = Pack(each * records.size(), out, size, needed, [&](Packer& k) {
    for (size_t n = 0; n < records.size(); ++n) {
      const Record& r = *records[n];
      BYTE* at = k.write ? k.base + n * each : nullptr;
      const std::u16string server_ = r.Text("Server");
      if (level == 1) {
        PRINTER_INFO_1W i{};
        i.Flags = 0x00800000;  // PRINTER_ENUM_ICON8
        i.pDescription = k.Str(r.Text("Name") + u"," + r.Text("Driver") + u"," + r.Text("Location"));
        i.pName = k.Str(r.Text("Name"));
        i.pComment = k.Str(r.Text("Comment"));
        if (k.write) std::memcpy(at, &i, sizeof i);
      } else if (level == 2) {
        PRINTER_INFO_2W i{};
        i.pServerName = k.Str(server_, true);
        i.pPrinterName = k.Str(r.Text("Name"));
        i.pShareName = k.Str(r.Text("Share"));
        i.pPortName = k.Str(r.Text("Port"));
        i.pDriverName = k.Str(r.Text("Driver"));
        i.pComment = k.Str(r.Text("Comment"));
        i.pLocation = k.Str(r.Text("Location"));
        i.pPrintProcessor = k.Str(r.Text("PrintProcessor"));
        i.pDatatype = k.Str(r.Text("Datatype"));
        i.Attributes = r.Number("Attributes");
        i.Status = r.Number("Status");
        i.cJobs = static_cast<DWORD>(r.jobs.size());
        if (k.write) std::memcpy(at, &i, sizeof i);
      } else {
        PRINTER_INFO_4W i{};
        i.pPrinterName = k.Str(r.Text("Name"));
        i.pServerName = k.Str(server_, true);
        i.Attributes = r.Number("Attributes");
        if (k.write) std::memcpy(at, &i, sizeof i);
      }
    }
  });
  if (ok) *returned = static_cast<DWORD>(records.size());
  return ok ? TRUE : FALSE;
}

BOOL WINAPI ClosePrinter(HANDLE h) {
  if (Injected("ClosePrinter")) return FALSE;
  if (!HandleAs<PrinterObject>(h) || !RemoveHandle(h)) return Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}

BOOL WINAPI GetPrinterW(HANDLE h, DWORD level, LPBYTE out, DWORD size, LPDWORD needed) {
  if (Injected("GetPrinterW")) return FALSE;
  std::shared_ptr<PrinterObject> p;
  std::shared_ptr<const Record> loaded;
  if (!Load(h, p, loaded)) return FALSE;
  const Record& r = *loaded;
  std::u16string server = r.Text("Server");
  switch (level) {
    case 1:
      return Pack(sizeof(PRINTER_INFO_1W), out, size, needed, [&](Packer& k) {
        auto* i = reinterpret_cast<PRINTER_INFO_1W*>(k.base);
        LPWSTR desc = k.Str(r.Text("Name") + u"," + r.Text("Driver") + u"," + r.Text("Location"));
        LPWSTR nm = k.Str(r.Text("Name"));
        LPWSTR comment = k.Str(r.Text("Comment"));
        if (k.write) *i = PRINTER_INFO_1W{0x00800000 /* PRINTER_ENUM_ICON8 */, desc, nm, comment};
      });
    case 2:
      return Pack(sizeof(PRINTER_INFO_2W), out, size, needed, [&](Packer& k) {
        PRINTER_INFO_2W i{};
        i.pServerName = k.Str(server, true);
        i.pPrinterName = k.Str(r.Text("Name"));
        i.pShareName = k.Str(r.Text("Share"));
        i.pPortName = k.Str(r.Text("Port"));
        i.pDriverName = k.Str(r.Text("Driver"));
        i.pComment = k.Str(r.Text("Comment"));
        i.pLocation = k.Str(r.Text("Location"));
        i.pSepFile = k.Str(u"");
        i.pPrintProcessor = k.Str(r.Text("PrintProcessor"));
        i.pDatatype = k.Str(r.Text("Datatype"));
        i.pParameters = k.Str(u"");
        i.pDevMode = static_cast<LPDEVMODEW>(k.Blob(r.devmode));
        i.Attributes = r.Number("Attributes");
        i.Priority = r.Number("Priority");
        i.DefaultPriority = r.Number("DefaultPriority");
        i.Status = r.Number("Status");
        i.cJobs = static_cast<DWORD>(r.jobs.size());
        if (k.write) std::memcpy(k.base, &i, sizeof i);
      });
    case 4:
      return Pack(sizeof(PRINTER_INFO_4W), out, size, needed, [&](Packer& k) {
        PRINTER_INFO_4W i{};
        i.pPrinterName = k.Str(r.Text("Name"));
        i.pServerName = k.Str(server, true);
        i.Attributes = r.Number("Attributes");
        if (k.write) std::memcpy(k.base, &i, sizeof i);
      });
    case 7:
      return Pack(sizeof(PRINTER_INFO_7W), out, size, needed, [&](Packer& k) {
        PRINTER_INFO_7W i{};
        DWORD action = r.Number("Action");
        i.pszObjectGUID = action == DSPRINT_PUBLISH ? k.Str(r.Text("ObjectGUID")) : nullptr;
        i.dwAction = action;
        if (k.write) std::memcpy(k.base, &i, sizeof i);
      });
    default:
      return Fail(ERROR_INVALID_LEVEL);
  }
}

// Level 2 changes what a printer's owner may change (not its server): a
// name other than the printer's renames a local printer, its record, printer
// data, device mode and jobs kept, and every handle of this process open on
// it follows (the driver is not told: it finds the new name at its next
// call); a connection keeps its name. Level 7 publishes, updates or withdraws
// it in the directory.
BOOL WINAPI SetPrinterW(HANDLE h, DWORD level, LPBYTE info, DWORD command) {
  if (Injected("SetPrinterW")) return FALSE;
  auto p = PrinterOf(h);
  if (!p) return FALSE;
  if (!(p->access & PRINTER_ACCESS_ADMINISTER)) return Fail(ERROR_ACCESS_DENIED);
  if (level != 2 && level != 7) return Fail(ERROR_INVALID_LEVEL);
  if (!info) return Fail(ERROR_INVALID_PARAMETER);
  std::shared_ptr<const Record> current;
  if (!Load(h, p, current)) return FALSE;
  const std::u16string name = current->Text("Name");
  std::u16string newName;
  bool renaming = false;  // an empty new name is refused, not taken for none
  if (level == 2) {
    const auto* i = reinterpret_cast<const PRINTER_INFO_2W*>(info);
    if (i->pPrinterName && name != i->pPrinterName) {
      newName = i->pPrinterName;
      renaming = true;
    }
  }
  if (renaming && (!current->Text("Server").empty() || !ValidNewPrinterName(newName)))
    return Fail(ERROR_INVALID_PRINTER_NAME);
  auto change = [&](Record& r) -> DWORD {
    if (level == 7) {
      auto* i = reinterpret_cast<PRINTER_INFO_7W*>(info);
      switch (i->dwAction) {
        case DSPRINT_PUBLISH:
        case DSPRINT_REPUBLISH:
          r.number["Action"] = DSPRINT_PUBLISH;
          r.text["ObjectGUID"] = u"{5C5A9F8E-3E1B-4C2D-9A4F-1B2C3D4E5F60}";
          break;
        case DSPRINT_UPDATE:
          break;
        case DSPRINT_UNPUBLISH:
          r.number["Action"] = DSPRINT_UNPUBLISH;
          r.text.erase("ObjectGUID");
          break;
        default:
          return ERROR_INVALID_PARAMETER;
      }
      return ERROR_SUCCESS;
    }
    auto* i = reinterpret_cast<PRINTER_INFO_2W*>(info);
    auto set = [&](const char* k, LPWSTR v) {
      if (v) r.text[k] = v;
    };
    set("Share", i->pShareName);
    set("Port", i->pPortName);
    set("Driver", i->pDriverName);
    set("Comment", i->pComment);
    set("Location", i->pLocation);
    set("PrintProcessor", i->pPrintProcessor);
    set("Datatype", i->pDatatype);
    r.number["Attributes"] = i->Attributes;
    r.number["Priority"] = i->Priority;
    r.number["DefaultPriority"] = i->DefaultPriority;
    if (i->pDevMode) {
      const auto* dm = i->pDevMode;
      size_t n = static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra;
      r.devmode.assign(reinterpret_cast<const char*>(dm), n);
    }
    return ERROR_SUCCESS;
  };
  const DWORD rc =
      newName.empty() ? ChangeOpenPrinter(h, change) : RenamePrinterRecord(name, newName, change, p->serial);
  return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

BOOL WINAPI GetPrinterDriverW(HANDLE h, LPWSTR environment, DWORD level, LPBYTE out, DWORD size,
                              LPDWORD needed) {
  if (Injected("GetPrinterDriverW")) return FALSE;
  std::shared_ptr<PrinterObject> p;
  std::shared_ptr<const Record> loaded, driver;
  if (!Load(h, p, loaded) || !LoadDriver(loaded->Text("Driver"), driver)) return FALSE;
  const Record& d = *driver;
  if (environment && !EqualNoCase(environment, kEnvironment)) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  if (level < 1 || level > 3) return Fail(ERROR_INVALID_LEVEL);
  size_t fixed = level == 1   ? sizeof(DRIVER_INFO_1W)
                 : level == 2 ? sizeof(DRIVER_INFO_2W)
                              : sizeof(DRIVER_INFO_3W);
  return Pack(fixed, out, size, needed, [&](Packer& k) {
    DRIVER_INFO_3W i{};
    i.cVersion = d.Number("Version");
    i.pName = k.Str(d.Text("Name"));
    if (level >= 2) {
      i.pEnvironment = k.Str(d.Text("Environment"));
      i.pDriverPath = k.Str(InDriverDir(d.Text("DriverPath")));
      i.pDataFile = k.Str(InDriverDir(d.Text("DataFile")));
      i.pConfigFile = k.Str(InDriverDir(d.Text("ConfigFile")));
    }
    if (level == 3) {
      i.pHelpFile = k.Str(InDriverDir(d.Text("HelpFile")), true);
      std::vector<std::u16string> deps;
      for (const auto& f : d.list) deps.push_back(InDriverDir(f));
      i.pDependentFiles = deps.empty() ? nullptr : k.MultiStr(deps);
      i.pMonitorName = k.Str(d.Text("Monitor"), true);
      i.pDefaultDataType = k.Str(d.Text("DefaultDataType"), true);
    }
    if (!k.write) return;
    if (level == 1)
      reinterpret_cast<DRIVER_INFO_1W*>(k.base)->pName = i.pName;
    else if (level == 2)
      std::memcpy(k.base, &i, sizeof(DRIVER_INFO_2W));
    else
      std::memcpy(k.base, &i, sizeof i);
  });
}

BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR server, LPWSTR environment, DWORD level, LPBYTE out, DWORD size,
                                       LPDWORD needed) {
  if (Injected("GetPrinterDriverDirectoryW")) return FALSE;
  if (level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (environment && !EqualNoCase(environment, kEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
  return Pack(0, out, size, needed, [&](Packer& k) { k.Str(kDriverRoot); });
}

// ---- printer data

DWORD WINAPI GetPrinterDataExW(HANDLE h, LPCWSTR key, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size,
                               LPDWORD needed) {
  if (Injected("GetPrinterDataExW") || Injected("GetPrinterDataW")) return GetLastError();
  if (!needed || !key) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<PrinterObject> p;
  std::shared_ptr<const Record> loaded;
  if (!Load(h, p, loaded)) return GetLastError();
  const Record& r = *loaded;
  std::u16string n = name ? name : u"";
  for (const auto& v : r.data) {
    if (!EqualNoCase(v.key, key) || !EqualNoCase(v.name, n)) continue;
    if (type) *type = v.type;
    *needed = static_cast<DWORD>(v.data.size());
    if (v.data.empty()) return ERROR_SUCCESS;  // fits any buffer, even none
    if (!data || size < v.data.size()) return ERROR_MORE_DATA;
    std::memcpy(data, v.data.data(), v.data.size());
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

DWORD WINAPI GetPrinterDataW(HANDLE h, LPWSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
  return GetPrinterDataExW(h, kDefaultKey, name, type, data, size, needed);
}

DWORD WINAPI SetPrinterDataExW(HANDLE h, LPCWSTR key, LPCWSTR name, DWORD type, LPBYTE data, DWORD size) {
  if (Injected("SetPrinterDataExW") || Injected("SetPrinterDataW")) return GetLastError();
  if (!key || (!data && size)) return ERROR_INVALID_PARAMETER;
  auto p = PrinterOf(h);
  if (!p) return ERROR_INVALID_HANDLE;
  if (!(p->access & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  std::u16string n = name ? name : u"";
  std::string bytes(reinterpret_cast<const char*>(data), size);
  return ChangeOpenPrinter(h, [&](Record& r) -> DWORD {
    for (auto& v : r.data)
      if (EqualNoCase(v.key, key) && EqualNoCase(v.name, n)) {
        v.type = type;
        v.data = bytes;
        return ERROR_SUCCESS;
      }
    r.data.push_back(DataValue{key, n, type, bytes});
    return ERROR_SUCCESS;
  });
}

DWORD WINAPI SetPrinterDataW(HANDLE h, LPWSTR name, DWORD type, LPBYTE data, DWORD size) {
  return SetPrinterDataExW(h, kDefaultKey, name, type, data, size);
}

DWORD WINAPI DeletePrinterDataExW(HANDLE h, LPCWSTR key, LPCWSTR name) {
  if (Injected("DeletePrinterDataExW") || Injected("DeletePrinterDataW")) return GetLastError();
  if (!key) return ERROR_INVALID_PARAMETER;
  auto p = PrinterOf(h);
  if (!p) return ERROR_INVALID_HANDLE;
  if (!(p->access & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  std::u16string n = name ? name : u"";
  return ChangeOpenPrinter(h, [&](Record& r) -> DWORD {
    for (auto it = r.data.begin(); it != r.data.end(); ++it)
      if (EqualNoCase(it->key, key) && EqualNoCase(it->name, n)) {
        r.data.erase(it);
        return ERROR_SUCCESS;
      }
    return ERROR_FILE_NOT_FOUND;
  });
}

DWORD WINAPI DeletePrinterDataW(HANDLE h, LPWSTR name) { return DeletePrinterDataExW(h, kDefaultKey, name); }

// ---- forms and jobs

BOOL WINAPI EnumFormsW(HANDLE h, DWORD level, LPBYTE out, DWORD size, LPDWORD needed, LPDWORD returned) {
  if (Injected("EnumFormsW")) return FALSE;
  if (!PrinterOf(h)) return FALSE;
  if (level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (!returned) return Fail(ERROR_INVALID_PARAMETER);
  constexpr size_t n = sizeof kForms / sizeof kForms[0];
  *returned = 0;
  bool ok = Pack(n * sizeof(FORM_INFO_1W), out, size, needed, [&](Packer& k) {
    for (size_t i = 0; i < n; ++i) {
      FORM_INFO_1W f{};
      f.Flags = FORM_BUILTIN;
      f.pName = k.Str(kForms[i].name);
      f.Size = SIZEL{kForms[i].cx, kForms[i].cy};
      f.ImageableArea = RECTL{0, 0, kForms[i].cx, kForms[i].cy};
      if (k.write) std::memcpy(k.base + i * sizeof f, &f, sizeof f);
    }
  });
  if (ok) *returned = static_cast<DWORD>(n);
  return ok;
}

BOOL WINAPI GetJobW(HANDLE h, DWORD id, DWORD level, LPBYTE out, DWORD size, LPDWORD needed) {
  if (Injected("GetJobW")) return FALSE;
  std::shared_ptr<PrinterObject> p;
  std::shared_ptr<const Record> loaded;
  if (!Load(h, p, loaded)) return FALSE;
  const Record& r = *loaded;
  if (level != 1 && level != 2) return Fail(ERROR_INVALID_LEVEL);
  const Job* job = nullptr;
  DWORD position = 0;
  for (const auto& j : r.jobs) {
    ++position;
    if (j.id == id) {
      job = &j;
      break;
    }
  }
  if (!job) return Fail(ERROR_INVALID_PARAMETER);
  SYSTEMTIME submitted;
  GetSystemTime(&submitted);
  if (level == 1)
    return Pack(sizeof(JOB_INFO_1W), out, size, needed, [&](Packer& k) {
      JOB_INFO_1W i{};
      i.JobId = job->id;
      i.pPrinterName = k.Str(r.Text("Name"));
      i.pMachineName = k.Str(u"\\\\KELPHOST");
      i.pUserName = k.Str(job->user);
      i.pDocument = k.Str(job->document);
      i.pDatatype = k.Str(u"RAW");
      i.Priority = 1;
      i.Position = position;
      i.TotalPages = job->pages;
      i.Submitted = submitted;
      if (k.write) std::memcpy(k.base, &i, sizeof i);
    });
  return Pack(sizeof(JOB_INFO_2W), out, size, needed, [&](Packer& k) {
    JOB_INFO_2W i{};
    i.JobId = job->id;
    i.pPrinterName = k.Str(r.Text("Name"));
    i.pMachineName = k.Str(u"\\\\KELPHOST");
    i.pUserName = k.Str(job->user);
    i.pDocument = k.Str(job->document);
    i.pNotifyName = k.Str(job->user);
    i.pDatatype = k.Str(u"RAW");
    i.pPrintProcessor = k.Str(r.Text("PrintProcessor"));
    i.pParameters = k.Str(u"");
    i.pDriverName = k.Str(r.Text("Driver"));
    i.pDevMode = static_cast<LPDEVMODEW>(k.Blob(r.devmode));
    i.Priority = 1;
    i.Position = position;
    i.TotalPages = job->pages;
    i.Submitted = submitted;
    if (k.write) std::memcpy(k.base, &i, sizeof i);
  });
}

// ---- the driver's own entry points, reached as the print system reaches them

namespace {

// Each entry point is called through the type it is declared with: a call
// through another function type is undefined, and a checking build stops at
// it.
using DocumentPropertySheetsFn = PFNPROPSHEETUI;
using DeviceCapabilitiesFn = DWORD(WINAPI*)(HANDLE printer, LPWSTR device, WORD cap, void* output,
                                            DEVMODEW* devmode);

// Loads the printer's user-interface library from the driver directory.
HMODULE LoadUiLibrary(HANDLE printer) {
  std::shared_ptr<PrinterObject> p;
  std::shared_ptr<const Record> loaded, driver;
  if (!Load(printer, p, loaded) || !LoadDriver(loaded->Text("Driver"), driver)) return nullptr;
  const Record& d = *driver;
  std::u16string path = InDriverDir(d.Text("ConfigFile"));
  return path.empty() ? nullptr : LoadLibraryW(path.c_str());
}

// The printing system's own sheet callback for DM_IN_PROMPT: it adds the
// driver's document sheet below itself, gives the sheet the printer's name
// as its title and keeps the result the driver sets.
struct PromptSheet {
  DocumentPropertySheetsFn driver;
  DOCUMENTPROPERTYHEADER* header;
  LRESULT result;
};

LONG CALLBACK PromptSheetCallback(PPROPSHEETUI_INFO info, LPARAM param) {
  auto* sheet = reinterpret_cast<PromptSheet*>(info->lParamInit);
  if (!sheet) return -1;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                   reinterpret_cast<LPARAM>(sheet->driver),
                                   reinterpret_cast<LPARAM>(sheet->header)) != 0
                 ? 1
                 : -1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(param);
      if (!header) return -1;
      header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      header->pTitle = sheet->header->pszPrinterName;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* r = reinterpret_cast<const SETRESULT_INFO*>(param);
      if (r) sheet->result = r->Result;
      info->Result = static_cast<ULONG_PTR>(sheet->result);
      return 1;
    }
    default:
      return 1;
  }
}

// The sheet of DM_IN_PROMPT through the common property-sheet service of the
// system folder: IDOK when the driver's sheet accepted, IDCANCEL when not,
// -1 when no sheet could be shown.
LONG RunPromptSheet(HWND window, DocumentPropertySheetsFn driver, DOCUMENTPROPERTYHEADER* header) {
  HMODULE service = LoadLibraryW(u"compstui.dll");
  if (!service) return -1;
  auto run = GetProcAddressAs<PFNCOMMONPROPERTYSHEETUIW>(service, "CommonPropertySheetUIW");
  LONG answer = -1;
  PromptSheet sheet{driver, header, CPSUI_CANCEL};
  DWORD result = 0;
  if (run && run(window, PromptSheetCallback, reinterpret_cast<LPARAM>(&sheet), &result) >= 0)
    answer = sheet.result == CPSUI_OK ? IDOK : IDCANCEL;
  FreeLibrary(service);
  return answer;
}

}  // namespace

// Without a sheet: fMode 0 asks for the size of the device mode; otherwise the
// driver merges the input and copies the result, and IDOK (1) comes back.
// With DM_IN_PROMPT the driver's document sheet is shown first (fMode with
// DM_PROMPT); IDOK or IDCANCEL by how the user closed it.
LONG WINAPI DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR device, PDEVMODEW out, PDEVMODEW in,
                                DWORD mode) {
  if (Injected("DocumentPropertiesW")) return -1;
  HANDLE own = nullptr;
  if (!printer) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(device, &own, &defaults)) return -1;
    printer = own;
  }
  LONG result = -1;
  if (HMODULE ui = LoadUiLibrary(printer)) {
    if (auto entry = GetProcAddressAs<DocumentPropertySheetsFn>(ui, "DrvDocumentPropertySheets")) {
      DOCUMENTPROPERTYHEADER header{};
      header.cbSize = sizeof header;
      header.hPrinter = printer;
      header.pszPrinterName = device;
      LONG needed = entry(nullptr, reinterpret_cast<LPARAM>(&header));
      if (mode == 0 || needed <= 0) {
        result = needed;
      } else {
        header.pdmIn = (mode & DM_IN_BUFFER) ? in : nullptr;
        header.pdmOut = (mode & DM_OUT_BUFFER) ? out : nullptr;
        header.cbOut = header.pdmOut ? static_cast<DWORD>(needed) : 0;
        header.fMode = mode & ~static_cast<DWORD>(DM_IN_PROMPT);
        if (mode & DM_IN_PROMPT) {
          header.fMode |= DM_PROMPT;
          result = RunPromptSheet(window, entry, &header);
        } else {
          result = entry(nullptr, reinterpret_cast<LPARAM>(&header));
        }
      }
    } else {
      SetLastError(ERROR_PROC_NOT_FOUND);
    }
    FreeLibrary(ui);
  }
  if (own) ClosePrinter(own);
  return result;
}

int WINAPI DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output,
                               const DEVMODEW* devmode) {
  if (Injected("DeviceCapabilitiesW")) return -1;
  std::u16string name = device ? device : u"";
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(name.data(), &printer, &defaults)) return -1;
  int result = -1;
  if (HMODULE ui = LoadUiLibrary(printer)) {
    if (auto entry = GetProcAddressAs<DeviceCapabilitiesFn>(ui, "DrvDeviceCapabilities"))
      result =
          static_cast<int>(entry(printer, name.data(), capability, output, const_cast<DEVMODEW*>(devmode)));
    else
      SetLastError(ERROR_PROC_NOT_FOUND);
    FreeLibrary(ui);
  }
  ClosePrinter(printer);
  return result;
}

// The thread stops acting for the printer's client and runs as the spooler
// itself; the token hands the client back to ImpersonatePrinterClient.
HANDLE WINAPI RevertToPrinterSelf(void) {
  if (Injected("RevertToPrinterSelf")) return nullptr;
  auto t = std::make_shared<TokenObject>();
  t->identity = ThreadImpersonating() ? EffectiveIdentity() : PrinterClientIdentity();
  t->impersonation = true;
  t->access = TOKEN_IMPERSONATE | TOKEN_QUERY;
  SetThreadIdentity(nullptr);
  return AddHandle(t);
}

BOOL WINAPI ImpersonatePrinterClient(HANDLE token) {
  if (Injected("ImpersonatePrinterClient")) return FALSE;
  auto t = HandleAs<TokenObject>(token);
  if (!t) return Fail(ERROR_INVALID_HANDLE);
  Identity id = t->identity;
  SetThreadIdentity(&id);
  RemoveHandle(token);
  return TRUE;
}

// ---- printers, connections and drivers added and removed, with the calls the
// spooler makes into the driver's user-interface library meanwhile

namespace {

using ConvertDevModeFn = BOOL(WINAPI*)(LPWSTR printer, DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode);
using PrinterEventFn = BOOL(WINAPI*)(LPWSTR printer, int event, DWORD flags, LPARAM param);
using UpgradePrinterFn = BOOL(WINAPI*)(DWORD level, LPBYTE info);

// The driver's user-interface library (its config file in the driver directory).
HMODULE LoadUiLibraryOf(const Record& driver) {
  std::u16string path = InDriverDir(driver.Text("ConfigFile"));
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return LoadLibraryW(path.c_str());
}

// The records and profile files a driver's entry point changes while the
// spooler runs it are gathered in a store batch (an install sets a hundred
// printer-data values and rewrote the record for each): each is written once
// for each stretch of the driver's work between its waits for and releases of
// its locks, and at the latest when the call returns. End() is false when a
// gathered file could not be written.
class DriverCallBatch {
 public:
  DriverCallBatch() { BeginStoreBatch(); }
  ~DriverCallBatch() { End(); }
  bool End() {
    if (ended_) return ok_;
    ended_ = true;
    ok_ = EndStoreBatch();
    return ok_;
  }

 private:
  bool ended_ = false;
  bool ok_ = true;
};

// Runs the driver's DrvPrinterEvent for a printer. A library without the entry
// point accepts every event (it is optional); a library that cannot be loaded
// fails it.
bool RaisePrinterEvent(const std::u16string& printer, const std::u16string& driverName, int event) {
  Record d;
  if (!LoadDriver(driverName, d)) return false;
  HMODULE ui = LoadUiLibraryOf(d);
  if (!ui) return false;
  bool ok = true;
  if (auto fn = GetProcAddressAs<PrinterEventFn>(ui, "DrvPrinterEvent")) {
    std::u16string name = printer;
    SetLastError(ERROR_SUCCESS);
    DriverCallBatch batch;
    ok = fn(name.data(), event, 0, 0) != FALSE;
    if (!batch.End() && ok) {
      ok = false;
      SetLastError(ERROR_CANTWRITE);
    }
    if (!ok && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_GEN_FAILURE);
  }
  FreeLibrary(ui);
  return ok;
}

// The printer's default device mode as the driver gives it (CDM_DRIVER_DEFAULT
// with the size query first); empty when the driver gives none.
std::string DriverDefaultDevmode(const std::u16string& printer) {
  LONG size = 0;
  kelp::sandbox::ConvertDevMode(printer, nullptr, nullptr, &size, CDM_DRIVER_DEFAULT);
  if (size < static_cast<LONG>(offsetof(DEVMODEW, dmFields)) || size > 0x10000) return std::string();
  std::string buffer(static_cast<size_t>(size), '\0');
  auto* dm = reinterpret_cast<DEVMODEW*>(buffer.data());
  if (!kelp::sandbox::ConvertDevMode(printer, nullptr, dm, &size, CDM_DRIVER_DEFAULT)) return std::string();
  // Keep what the device mode claims, as far as the buffer holds it.
  size_t whole = static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra;
  buffer.resize(std::min(whole, buffer.size()));
  return buffer;
}

// "\\server\printer" into its two parts.
bool SplitConnectionName(const std::u16string& full, std::u16string& server, std::u16string& printer) {
  if (full.size() < 5 || full.compare(0, 2, u"\\\\") != 0) return false;
  size_t slash = full.find(u'\\', 2);
  if (slash == std::u16string::npos || slash == 2 || slash + 1 >= full.size()) return false;
  if (full.find(u'\\', slash + 1) != std::u16string::npos) return false;
  server = full.substr(0, slash);
  printer = full.substr(slash + 1);
  return true;
}

std::u16string FileNamePart(const std::u16string& path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// A driver file named by a full path outside the driver directory is copied
// into it; the driver keeps the bare file name.
bool TakeDriverFile(LPCWSTR given, std::u16string& name) {
  name.clear();
  if (!given || !*given) return true;
  std::u16string path = given;
  name = FileNamePart(path);
  if (name.empty()) return Fail(ERROR_INVALID_PARAMETER);
  if (path.find_first_of(u"\\/") == std::u16string::npos) return true;  // already in the directory
  std::u16string target = InDriverDir(name);
  std::u16string fullFrom, fullTo;
  if (!FullPathName(path, fullFrom) || !FullPathName(target, fullTo)) return Fail(ERROR_INVALID_PARAMETER);
  if (EqualNoCase(fullFrom, fullTo)) return true;
  return CopyFileW(fullFrom.c_str(), fullTo.c_str(), FALSE) != FALSE;
}

}  // namespace

namespace kelp::sandbox {

BOOL ConvertDevMode(const std::u16string& printer, const DEVMODEW* in, DEVMODEW* out, LONG* size,
                    DWORD mode) {
  Record r, d;
  std::string file = PrinterFile(printer);
  if (!Exists(file)) return Fail(ERROR_INVALID_PRINTER_NAME);
  r = Parse(file);
  if (!LoadDriver(r.Text("Driver"), d)) return FALSE;
  HMODULE ui = LoadUiLibraryOf(d);
  if (!ui) return FALSE;
  BOOL ok = FALSE;
  if (auto fn = GetProcAddressAs<ConvertDevModeFn>(ui, "DrvConvertDevMode")) {
    std::u16string name = r.Text("Name");
    DriverCallBatch batch;
    ok = fn(name.data(), const_cast<DEVMODEW*>(in), out, size, mode);
    if (!batch.End() && ok) ok = Fail(ERROR_CANTWRITE);
  } else {
    SetLastError(ERROR_PROC_NOT_FOUND);
  }
  FreeLibrary(ui);
  return ok;
}

}  // namespace kelp::sandbox

// A local printer: the driver gives its default device mode (unless the
// caller brings one) and is told that the printer is initialised; a driver
// that refuses the initialisation refuses the printer.
HANDLE WINAPI AddPrinterW(LPWSTR server, DWORD level, LPBYTE info) {
  if (Injected("AddPrinterW")) return nullptr;
  if (server && *server) {
    Fail(ERROR_INVALID_NAME);
    return nullptr;
  }
  if (level != 2) {
    Fail(ERROR_INVALID_LEVEL);
    return nullptr;
  }
  const auto* i = reinterpret_cast<const PRINTER_INFO_2W*>(info);
  if (!i || !i->pPrinterName || !i->pDriverName || !i->pPortName || !i->pPrintProcessor) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string name = i->pPrinterName;
  if (!ValidNewPrinterName(name)) {
    Fail(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  if (!EffectiveIdentity().admin) {
    Fail(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  Record d;
  if (!LoadDriver(i->pDriverName, d)) return nullptr;
  std::string file = PrinterFile(name);
  if (file.empty()) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::u16string serial = NewSerial();
  // Its default device mode and what the driver's event writes are
  // gathered (the record itself is made at once).
  DriverCallBatch batch;
  {
    const std::string lock = "spool-" + HexKey(name);
    FileLock held(lock);
    if (Exists(file)) {
      Fail(ERROR_PRINTER_ALREADY_EXISTS);
      return nullptr;
    }
    Record r;
    r.text["Name"] = name;
    r.text["Serial"] = serial;
    r.text["Server"] = u"";
    r.text["Driver"] = d.Text("Name");
    r.text["Port"] = i->pPortName;
    r.text["Share"] = Wide(i->pShareName);
    r.text["Comment"] = Wide(i->pComment);
    r.text["Location"] = Wide(i->pLocation);
    r.text["PrintProcessor"] = i->pPrintProcessor;
    r.text["Datatype"] = i->pDatatype ? std::u16string(i->pDatatype) : std::u16string(u"RAW");
    r.number["Attributes"] =
        (i->Attributes & ~static_cast<DWORD>(PRINTER_ATTRIBUTE_NETWORK)) | PRINTER_ATTRIBUTE_LOCAL;
    r.number["Priority"] = i->Priority ? i->Priority : 1;
    r.number["DefaultPriority"] = i->DefaultPriority;
    r.number["Action"] = DSPRINT_UNPUBLISH;
    if (const DEVMODEW* dm = i->pDevMode)
      r.devmode.assign(reinterpret_cast<const char*>(dm),
                       static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra);
    // Made at once: the printer is there for every process from here on.
    if (!WriteRecord(file, lock, r)) {
      Fail(ERROR_CANTWRITE);
      return nullptr;
    }
  }
  auto remove = [&]() {
    FileLock lock("spool-" + HexKey(name));
    RemoveRecordFile(file);
  };
  if (!i->pDevMode) {
    std::string dm = DriverDefaultDevmode(name);
    if (!dm.empty())
      ChangePrinter(name, [&](Record& r) {
        r.devmode = dm;
        return static_cast<DWORD>(ERROR_SUCCESS);
      });
  }
  if (!RaisePrinterEvent(name, d.Text("Name"), PRINTER_EVENT_INITIALIZE)) {
    DWORD e = GetLastError();
    remove();
    batch.End();
    Fail(e);
    return nullptr;
  }
  if (!batch.End()) {
    remove();
    Fail(ERROR_CANTWRITE);
    return nullptr;
  }
  return AddHandle(NewPrinterObject(name, serial, PRINTER_ALL_ACCESS));
}

// The driver hears of the deletion first, while the printer still exists.
BOOL WINAPI DeletePrinter(HANDLE h) {
  if (Injected("DeletePrinter")) return FALSE;
  std::shared_ptr<PrinterObject> p;
  Record r;
  if (!Load(h, p, r)) return FALSE;
  if (!(p->access & DELETE)) return Fail(ERROR_ACCESS_DENIED);
  if (!r.Text("Server").empty())
    return Fail(ERROR_INVALID_PRINTER_NAME);  // a connection: DeletePrinterConnection
  RaisePrinterEvent(r.Text("Name"), r.Text("Driver"), PRINTER_EVENT_DELETE);
  std::string file = PrinterFile(r.Text("Name"));
  FileLock lock("spool-" + HexKey(r.Text("Name")));
  if (!RemoveRecordFile(file)) return Fail(ERROR_INVALID_PRINTER_NAME);
  return TRUE;
}

// A connection "\\SERVER\PRINTER". The sandbox plays the print server as well:
// the printer a connection names is a local printer of that name (or share
// name), whose driver and default device mode the connection takes. A driver
// that refuses the connection event refuses the connection.
BOOL WINAPI AddPrinterConnectionW(LPWSTR name) {
  if (Injected("AddPrinterConnectionW")) return FALSE;
  std::u16string full = Wide(name), serverName, printerName;
  if (!SplitConnectionName(full, serverName, printerName)) return Fail(ERROR_INVALID_PRINTER_NAME);
  if (Exists(PrinterFile(full))) return TRUE;
  Record served;
  bool found = false;
  std::string direct = PrinterFile(printerName);
  if (Exists(direct)) {
    served = Parse(direct);
    found = served.Text("Server").empty();
  }
  if (!found)
    for (const auto& n : kelp::sandbox::Printers()) {
      Record r = Parse(PrinterFile(n));
      if (r.Text("Server").empty() && EqualNoCase(r.Text("Share"), printerName)) {
        served = r;
        found = true;
        break;
      }
    }
  if (!found) return Fail(ERROR_INVALID_PRINTER_NAME);
  Record d;
  if (!LoadDriver(served.Text("Driver"), d)) return FALSE;
  std::string file = PrinterFile(full);
  {
    FileLock lock("spool-" + HexKey(full));
    Record r = served;
    r.text["Name"] = full;
    r.text["Server"] = serverName;
    r.number["Attributes"] = (served.Number("Attributes") & ~static_cast<DWORD>(PRINTER_ATTRIBUTE_LOCAL)) |
                             PRINTER_ATTRIBUTE_NETWORK;
    r.data.clear();
    r.jobs.clear();
    if (!WriteFileAtomic(file, Serialize(r))) return Fail(ERROR_CANTWRITE);
  }
  if (!RaisePrinterEvent(full, d.Text("Name"), PRINTER_EVENT_ADD_CONNECTION)) {
    DWORD e = GetLastError();
    FileLock lock("spool-" + HexKey(full));
    RemoveRecordFile(file);
    return Fail(e);
  }
  return TRUE;
}

BOOL WINAPI DeletePrinterConnectionW(LPWSTR name) {
  if (Injected("DeletePrinterConnectionW")) return FALSE;
  std::u16string full = Wide(name);
  std::string file = PrinterFile(full);
  if (!Exists(file)) return Fail(ERROR_INVALID_PRINTER_NAME);
  Record r = Parse(file);
  if (r.Text("Server").empty()) return Fail(ERROR_INVALID_PRINTER_NAME);
  RaisePrinterEvent(r.Text("Name"), r.Text("Driver"), PRINTER_EVENT_DELETE_CONNECTION);
  FileLock lock("spool-" + HexKey(full));
  RemoveRecordFile(file);
  return TRUE;
}

// Levels 2 and 3. Files named by full paths are copied into the driver
// directory. Replacing a driver that printers use upgrades each of them
// through the new user-interface library.
BOOL WINAPI AddPrinterDriverExW(LPWSTR server, DWORD level, LPBYTE info, DWORD flags) {
  if (Injected("AddPrinterDriverExW")) return FALSE;
  if (server && *server) return Fail(ERROR_INVALID_NAME);
  if (level != 2 && level != 3) return Fail(ERROR_INVALID_LEVEL);
  const auto* i = reinterpret_cast<const DRIVER_INFO_3W*>(info);
  if (!i || !i->pName || !*i->pName || !i->pDriverPath || !i->pDataFile || !i->pConfigFile)
    return Fail(ERROR_INVALID_PARAMETER);
  if (i->pEnvironment && !EqualNoCase(i->pEnvironment, kEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
  if (!EffectiveIdentity().admin) return Fail(ERROR_ACCESS_DENIED);
  kelp::sandbox::DriverSetup setup;
  setup.name = i->pName;
  setup.version = i->cVersion ? i->cVersion : 3;
  if (!TakeDriverFile(i->pDriverPath, setup.driver_file) || !TakeDriverFile(i->pDataFile, setup.data_file) ||
      !TakeDriverFile(i->pConfigFile, setup.config_file))
    return FALSE;
  setup.help_file.clear();
  setup.default_datatype = u"RAW";
  if (level == 3) {
    if (!TakeDriverFile(i->pHelpFile, setup.help_file)) return FALSE;
    for (LPCWSTR f = i->pDependentFiles; f && *f; f += std::char_traits<char16_t>::length(f) + 1) {
      std::u16string dep;
      if (!TakeDriverFile(f, dep)) return FALSE;
      setup.dependent_files.push_back(dep);
    }
    setup.monitor = Wide(i->pMonitorName);
    if (i->pDefaultDataType && *i->pDefaultDataType) setup.default_datatype = i->pDefaultDataType;
  }
  const bool replacing = Exists(DriverFile(setup.name));
  if (replacing && (flags & APD_STRICT_DOWNGRADE)) {
    Record old;
    if (LoadDriver(setup.name, old) && old.Number("Version") > setup.version)
      return Fail(ERROR_INVALID_PARAMETER);
  }
  if (!kelp::sandbox::InstallDriver(setup)) return Fail(ERROR_CANTWRITE);
  if (!replacing) return TRUE;
  Record d;
  if (!LoadDriver(setup.name, d)) return FALSE;
  std::u16string oldDir = DriverDir();
  bool stored = true;  // every upgrade's writes reached their files
  for (const auto& n : kelp::sandbox::Printers()) {
    Record r = Parse(PrinterFile(n));
    if (!EqualNoCase(r.Text("Driver"), setup.name)) continue;
    HMODULE ui = LoadUiLibraryOf(d);
    if (!ui) continue;
    if (auto fn = GetProcAddressAs<UpgradePrinterFn>(ui, "DrvUpgradePrinter")) {
      std::u16string printer = r.Text("Name");
      DRIVER_UPGRADE_INFO_1 upgrade{printer.data(), oldDir.data()};
      DriverCallBatch batch;
      fn(1, reinterpret_cast<LPBYTE>(&upgrade));
      stored = batch.End() && stored;
    }
    FreeLibrary(ui);
  }
  return stored ? TRUE : Fail(ERROR_CANTWRITE);
}

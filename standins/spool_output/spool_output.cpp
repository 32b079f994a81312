// Stand-in of the maker's spool output library: it receives a document's
// print stream and writes every byte it is given to a file, and it notes each
// call. Settings in the INI file named like the module (KC52T205.ini) beside
// it:
//   [Output] Stream   Windows path of the stream file (default
//                     C:\Windows\Temp\KC52T205.stream): it holds the stream of
//                     the document that ended last
//            KeepJobs 1: each document's own file (below) stays after it
//            JobStreams 1: each document's own file is its stream: it stays
//                     after the document, and no stream file of the document
//                     that ended last is written, so that jobs of several
//                     processes at once each leave their own stream
//            Calls    Windows path of the call log (default: the stream file
//                     with ".calls" added); one line per call
//   [Failure] WriteFailAt   the write call of that number (from 1) fails
//             ShortWriteAt  the write call of that number reports one byte
//                           fewer than it was given (and writes that many)
//             NoStartDocEx  1: DrvSplStartDocEx answers no handle, so the
//                           driver's preference shows in the log
// Several documents may be open at once; each handle is a document. As the
// spooler gives each job a spool file of its own, each document is written to
// its own file, the stream file's path with the job number and the process id added (a
// document without a job number gets a number of this process); when the
// document ends, that file is copied to the stream file in one step and then
// removed (unless KeepJobs is set). Lines of documents open at once may
// interleave in the call log, but each line stays whole and in the order of
// the calls. The lines of a document's writes and the bytes it is given are
// gathered in memory and go to their files in large pieces: before any other
// call's line, when a megabyte has gathered, and when the document ends.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32.h"

#define STANDIN_API extern "C" __attribute__((visibility("default")))

namespace {

HMODULE g_self = nullptr;
std::mutex g_mutex;
DWORD g_unnumbered = 0;  // under g_mutex

struct Document {
  DWORD magic = 0x53504C31;
  HANDLE file = INVALID_HANDLE_VALUE;
  std::u16string path;  // the document's own file
  bool published = false, keep = false, own = false;
  DWORD job = 0;
  DWORD writes = 0;
  ULONGLONG written = 0;
  // The call log stays open while the document is, and the failure switches
  // are read once at its start.
  HANDLE calls = INVALID_HANDLE_VALUE;
  UINT writeFailAt = 0, shortWriteAt = 0;
  std::string lines;        // write lines not yet in the call log (under g_mutex)
  std::vector<BYTE> bytes;  // stream bytes not yet in the document's file
};

constexpr size_t kGathered = size_t{1} << 20;
std::vector<Document*> g_open;  // under g_mutex

std::u16string IniPath() {
  WCHAR path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(g_self, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return u"";
  std::u16string p(path, n);
  size_t dot = p.rfind(u'.');
  if (dot != std::u16string::npos && dot > p.rfind(u'\\')) p.resize(dot);
  return p + u".ini";
}

std::u16string Setting(const WCHAR* section, const WCHAR* key, const WCHAR* fallback) {
  std::u16string ini = IniPath();
  WCHAR value[MAX_PATH + 1] = {};
  if (ini.empty()) return fallback;
  GetPrivateProfileStringW(section, key, fallback, value, MAX_PATH, ini.c_str());
  return value;
}

UINT Number(const WCHAR* section, const WCHAR* key) {
  std::u16string ini = IniPath();
  return ini.empty() ? 0 : GetPrivateProfileIntW(section, key, 0, ini.c_str());
}

std::u16string StreamPath() {
  return Setting(TEXT("Output"), TEXT("Stream"), TEXT("C:\\Windows\\Temp\\KC52T205.stream"));
}

std::u16string CallsPath() {
  std::u16string calls = Setting(TEXT("Output"), TEXT("Calls"), TEXT(""));
  return calls.empty() ? StreamPath() + u".calls" : calls;
}

HANDLE OpenCalls() {
  std::u16string path = CallsPath();
  // Documents open at once each hold the log open.
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) SetFilePointer(f, 0, nullptr, FILE_END);
  return f;
}

void NoteTo(HANDLE f, const char* text) {
  DWORD done = 0;
  WriteFile(f, text, static_cast<DWORD>(std::strlen(text)), &done, nullptr);
  WriteFile(f, "\n", 1, &done, nullptr);
}

// Writes the gathered write lines of every open document (under g_mutex).
void FlushLines() {
  for (Document* d : g_open) {
    if (d->lines.empty()) continue;
    if (d->calls != INVALID_HANDLE_VALUE) {
      // Other documents may have written since: the lines go to the end.
      SetFilePointer(d->calls, 0, nullptr, FILE_END);
      DWORD done = 0;
      WriteFile(d->calls, d->lines.data(), static_cast<DWORD>(d->lines.size()), &done, nullptr);
    }
    d->lines.clear();
  }
}

// Writes the gathered stream bytes of a document to its file.
void FlushBytes(Document* d) {
  if (d->bytes.empty()) return;
  DWORD done = 0;
  if (d->file != INVALID_HANDLE_VALUE)
    WriteFile(d->file, d->bytes.data(), static_cast<DWORD>(d->bytes.size()), &done, nullptr);
  d->bytes.clear();
}

Document* Doc(HANDLE h) {
  auto* d = static_cast<Document*>(h);
  return d && d->magic == 0x53504C31 ? d : nullptr;
}

// Notes a call in the document's log, or, for a call without a document, in
// the log the settings name.
void Note(const char* text, Document* d = nullptr) {
  std::lock_guard<std::mutex> g(g_mutex);
  FlushLines();
  if (d && d->calls != INVALID_HANDLE_VALUE) {
    // Other documents may have written since: each line goes to the end.
    SetFilePointer(d->calls, 0, nullptr, FILE_END);
    return NoteTo(d->calls, text);
  }
  HANDLE f = OpenCalls();
  if (f == INVALID_HANDLE_VALUE) return;
  NoteTo(f, text);
  CloseHandle(f);
}

HANDLE Start(HANDLE printer, DWORD job, const char* call) {
  char line[64];
  std::snprintf(line, sizeof line, "%s %lu", call, static_cast<unsigned long>(job));
  auto* d = new Document();
  d->job = job;
  d->calls = OpenCalls();
  d->writeFailAt = Number(TEXT("Failure"), TEXT("WriteFailAt"));
  d->shortWriteAt = Number(TEXT("Failure"), TEXT("ShortWriteAt"));
  d->keep = Number(TEXT("Output"), TEXT("KeepJobs")) != 0;
  d->own = Number(TEXT("Output"), TEXT("JobStreams")) != 0;
  Note(line, d);
  // A new document starts a new log of calls only when the file is gone; its
  // stream goes to a file of its own.
  DWORD number = job;
  if (!number) {
    std::lock_guard<std::mutex> g(g_mutex);
    number = 0x80000000u | ++g_unnumbered;
  }
  // The process id too: job numbers are each spooler's own, and two
  // machines' jobs may go to one stream file.
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%lu.%lu", static_cast<unsigned long>(number),
                static_cast<unsigned long>(GetCurrentProcessId()));
  d->path = StreamPath();
  for (const char* c = suffix; *c; ++c) d->path += static_cast<char16_t>(*c);
  d->file = CreateFileW(d->path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  std::lock_guard<std::mutex> g(g_mutex);
  g_open.push_back(d);
  return d;
}

// Ends the document's own file and copies it to the stream file, once.
void Publish(Document* d) {
  FlushBytes(d);
  if (d->file != INVALID_HANDLE_VALUE) {
    CloseHandle(d->file);
    d->file = INVALID_HANDLE_VALUE;
  }
  if (d->published || d->path.empty()) return;
  d->published = true;
  if (d->own) return;
  std::u16string stream = StreamPath();
  std::lock_guard<std::mutex> g(g_mutex);
  if (!CopyFileW(d->path.c_str(), stream.c_str(), FALSE) && d->calls != INVALID_HANDLE_VALUE) {
    SetFilePointer(d->calls, 0, nullptr, FILE_END);
    NoteTo(d->calls, "Stream file not written");
  }
}

}  // namespace

STANDIN_API BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_self = instance;
  return TRUE;
}

STANDIN_API HANDLE WINAPI DrvSplStartDocEx(HANDLE printer, DWORD job) {
  if (Number(TEXT("Failure"), TEXT("NoStartDocEx"))) {
    Note("StartDocEx refused");
    return nullptr;
  }
  return Start(printer, job, "StartDocEx");
}

STANDIN_API HANDLE WINAPI DrvSplStartDoc(HANDLE printer, DWORD job) {
  return Start(printer, job, "StartDoc");
}

STANDIN_API BOOL WINAPI DrvSplWritePrinter(HANDLE handle, LPVOID bytes, DWORD count, LPDWORD written) {
  Document* d = Doc(handle);
  if (written) *written = 0;
  if (!d || !bytes) {
    Note("Write refused");
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD call = ++d->writes;
  char line[64];
  if (d->writeFailAt == call) {
    std::snprintf(line, sizeof line, "Write %lu failed", static_cast<unsigned long>(count));
    Note(line, d);
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  DWORD take = count;
  if (d->shortWriteAt == call && take > 0) take -= 1;
  DWORD done = d->file != INVALID_HANDLE_VALUE ? take : 0;
  if (done) {
    const BYTE* from = static_cast<const BYTE*>(bytes);
    d->bytes.insert(d->bytes.end(), from, from + done);
    if (d->bytes.size() >= kGathered) FlushBytes(d);
  }
  d->written += done;
  std::snprintf(line, sizeof line, "Write %lu\n", static_cast<unsigned long>(count));
  {
    std::lock_guard<std::mutex> g(g_mutex);
    d->lines += line;
    if (d->lines.size() >= kGathered) FlushLines();
  }
  if (written) *written = done;
  return TRUE;
}

STANDIN_API BOOL WINAPI DrvSplStartPage(HANDLE handle) {
  Note("StartPage", Doc(handle));
  return Doc(handle) != nullptr;
}

STANDIN_API BOOL WINAPI DrvSplEndPage(HANDLE handle) {
  Note("EndPage", Doc(handle));
  return Doc(handle) != nullptr;
}

STANDIN_API BOOL WINAPI DrvSplEndDoc(HANDLE handle) {
  Document* d = Doc(handle);
  Note("EndDoc", d);
  if (d) Publish(d);
  return d != nullptr;
}

STANDIN_API BOOL WINAPI DrvSplClose(HANDLE handle) {
  Document* d = Doc(handle);
  Note("Close", d);
  if (!d) return FALSE;
  Publish(d);
  if (!d->keep && !d->own && !d->path.empty()) DeleteFileW(d->path.c_str());
  {
    std::lock_guard<std::mutex> g(g_mutex);
    g_open.erase(std::remove(g_open.begin(), g_open.end(), d), g_open.end());
  }
  if (d->calls != INVALID_HANDLE_VALUE) CloseHandle(d->calls);
  d->magic = 0;
  delete d;
  return TRUE;
}

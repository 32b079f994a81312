// Print jobs at once: each document the spool output library receives is
// written to an output of its own, as the spooler gives each job its own
// spool file, so jobs of several threads do not share one stream.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/print_fixture.h"
#include "tools/gdiplay/gdi_player.h"
#include "tools/stream/stream_decoder.h"

namespace kelptest {
namespace {

using ConcurrentJobsTest = PrintTest;

using StartDocFn = HANDLE(WINAPI*)(HANDLE, DWORD);
using WriteFn = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD);
using HandleFn = BOOL(WINAPI*)(HANDLE);

// The step through void* avoids the compiler's warning about casting between unlike function
// types. A missing export stays null, and the caller must check for it.
template <class Fn>
Fn Entry(HMODULE m, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

// The name is the stream file's plus job and process number: job 7 in process 1234 ends in
// ".7.1234". The suffix is plain ASCII, so widening it char by char is exact.
std::u16string JobFile(DWORD job) {
  std::u16string path = kStreamFile;
  const std::string suffix = "." + std::to_string(job) + "." + std::to_string(GetCurrentProcessId());
  for (char c : suffix) path += static_cast<char16_t>(c);
  return path;
}

// Calls the library's exports directly, without the spooler, so that two documents overlap in a
// fixed order on one thread. The shared stream file shows whichever document was handed on last,
// and the numbered files show each document alone.
TEST_F(ConcurrentJobsTest, DocumentsOpenAtOnceEachKeepTheirOwnBytes) {
  SetOutput(u"Output", u"KeepJobs", u"1");
  HMODULE output = LoadLibraryW((DriverDir() + u"KC52T205.DLL").c_str());
  ASSERT_NE(output, nullptr);
  auto start = Entry<StartDocFn>(output, "DrvSplStartDocEx");
  auto write = Entry<WriteFn>(output, "DrvSplWritePrinter");
  auto endDoc = Entry<HandleFn>(output, "DrvSplEndDoc");
  auto close = Entry<HandleFn>(output, "DrvSplClose");
  ASSERT_TRUE(start && write && endDoc && close);
  // Two documents, started, written and ended crosswise.
  HANDLE first = start(nullptr, 7), second = start(nullptr, 8);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The lengths 6 and 7 passed below leave out the terminators, so no NUL reaches the streams.
  char a[] = "first-", b[] = "second-";
  for (int round = 0; round < 3; ++round) {
    DWORD done = 0;
    EXPECT_TRUE(write(first, a, 6, &done));
    EXPECT_EQ(done, 6u);
    EXPECT_TRUE(write(second, b, 7, &done));
    EXPECT_EQ(done, 7u) << "the second document's bytes were written";
  }
  EXPECT_TRUE(endDoc(second));
  EXPECT_EQ(FileText(kStreamFile), "second-second-second-") << "the document that ended last";
  EXPECT_TRUE(endDoc(first));
  EXPECT_TRUE(close(first));
  EXPECT_TRUE(close(second));
  // The second document was closed last, yet the file still holds the first: closing after EndDoc
  // does not hand the stream on again.
  EXPECT_EQ(FileText(kStreamFile), "first-first-first-");
  EXPECT_EQ(FileText(JobFile(7)), "first-first-first-");
  EXPECT_EQ(FileText(JobFile(8)), "second-second-second-");
  // Without KeepJobs a document's own file goes when it is closed.
  SetOutput(u"Output", u"KeepJobs", u"0");
  HANDLE third = start(nullptr, 9);
  DWORD done = 0;
  EXPECT_TRUE(write(third, a, 6, &done));
  EXPECT_TRUE(close(third)) << "closed without EndDoc: the stream is still handed on";
  EXPECT_EQ(FileText(kStreamFile), "first-");
  EXPECT_EQ(GetFileAttributesW(JobFile(9).c_str()), INVALID_FILE_ATTRIBUTES);
  FreeLibrary(output);
  // Every line of the call log whole, in the order of the calls.
  std::vector<std::string> calls = Calls();
  // Must stop the test here if it fails, as the next lines index the first two entries.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "StartDocEx 7");
  EXPECT_EQ(calls[1], "StartDocEx 8");
  std::string all;
  for (const std::string& c : calls) all += c + "|";
  EXPECT_EQ(calls.back(), "Close") << all;
}

// Prints twelve jobs through the whole path, four at a time, and afterwards decodes each job's own
// file. The page contents are alike, so a mixed-up stream shows by its page count, its job name or
// a decoding problem.
TEST_F(ConcurrentJobsTest, JobsOfSeveralThreadsAllPrintTheirOwnPages) {
  SetOutput(u"Output", u"KeepJobs", u"1");
  constexpr int kThreads = 4, kRounds = 3;
  struct Job {
    kelpplay::PrintReport report;
    int pages = 0;
    std::string name;
  };
  // Sized before the threads start and not resized later. Each thread writes only its own slots, t
  // * kRounds + r, so thread 2 in round 1 uses slot 7 and no lock is needed.
  std::vector<Job> jobs(kThreads * kRounds);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&jobs, t] {
      for (int r = 0; r < kRounds; ++r) {
        Job& job = jobs[t * kRounds + r];
        // Neighbouring threads print different page counts in the same round: in round 0 they are
        // 1, 2, 3 and 1.
        job.pages = 1 + (t + r) % 3;
        job.name = "Job " + std::to_string(t) + "-" + std::to_string(r);
        std::string text = "document \"" + job.name + "\"\n";
        for (int p = 0; p < job.pages; ++p)
          text += "page\ntext 36 60 \"Sans\" 12 \"Page\"\nrect 36 80 100 50\n";
        kelpplay::PageScript script;
        std::string why;
        if (!kelpplay::ParsePageScript(text, script, &why)) {
          // Kept in the job's slot for the main thread to report after the join.
          job.report.error = why;
          continue;
        }
        kelpplay::PrintOptions o;
        o.printer = kPrintPrinter;
        job.report = kelpplay::PrintScript(script, o);
      }
    });
  // Results may be read only after this, and the threads hold a reference to the local vector.
  for (auto& th : threads) th.join();
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.name);
    ASSERT_TRUE(job.report.ok) << job.report.error;
    EXPECT_EQ(job.report.pages, job.pages);
    // Found by the job number from the report; the shared stream file could show only one of the
    // twelve. KeepJobs keeps these files after the jobs close.
    std::string bytes = FileText(JobFile(job.report.jobId));
    kelpstream::Stream s = kelpstream::DecodeStream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_TRUE(s.problems.empty());
    EXPECT_EQ(s.pages.size(), static_cast<size_t>(job.pages));
    ASSERT_EQ(s.jobTexts.size(), 2u);
    EXPECT_EQ(s.jobTexts[1], "@PJL SET JOBNAME = \"" + job.name + "\"\r\n");
  }
}

}  // namespace
}  // namespace kelptest

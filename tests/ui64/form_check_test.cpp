// The print-time form check: the form match as a table over a form list, and
// DevQueryPrintEx on the sandbox's forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/ui64/ui_fixture.h"
#include "ui64/formcheck/form_check.h"

namespace kelptest {
namespace {

// Checks how a job's paper request is matched to a printer form, first on FormMatchList alone,
// then through DevQueryPrintEx. The first test builds a form list and device modes that ask for
// paper by size, index or name. Answer 0 is a match, written into the device mode; 1 is a custom
// size, returned in the match; 2 is no match. The second test sends a document's device mode
// through the print query and counts the driver contexts released.
struct Form {
  std::u16string name;
  // Thousandths of a millimetre, while device modes count tenths: 210000 here is 2100 in
  // dmPaperWidth.
  LONG cx, cy;
  DWORD flags;
};

// The entries point into the names held by the list, so the list must outlive the result and stay
// unchanged.
std::vector<FORM_INFO_1W> Forms(std::vector<Form>& list) {
  std::vector<FORM_INFO_1W> out;
  for (Form& f : list)
    out.push_back(FORM_INFO_1W{f.flags, f.name.data(), SIZEL{f.cx, f.cy}, RECTL{0, 0, f.cx, f.cy}});
  return out;
}

DEVMODEW Job(DWORD fields, short width, short length, short paper, const char16_t* form) {
  DEVMODEW d{};
  d.dmSize = sizeof d;
  d.dmSpecVersion = DM_SPECVERSION;
  d.dmFields = fields;
  d.dmPaperWidth = width;
  d.dmPaperLength = length;
  d.dmPaperSize = paper;
  // Copies no terminator; the zeroed structure supplies it, so a name may have at most 31
  // characters.
  if (form) std::memcpy(d.dmFormName, form, std::char_traits<char16_t>::length(form) * 2);
  return d;
}

TEST(FormMatch, Table) {
  // Order matters: 2100 x 2970 is exactly A4, yet Near A4, 500 off on both sides, stands earlier
  // and wins. The first form within 1000 is taken, not the closest.
  std::vector<Form> list = {{u"Letter", 215900, 279400, FORM_BUILTIN},
                            {u"Near A4", 210500, 296500, FORM_USER},
                            {u"A4", 210000, 297000, FORM_BUILTIN},
                            {u"A form whose name runs to forty letters", 100000, 100000, FORM_USER}};
  const std::vector<FORM_INFO_1W> forms = Forms(list);
  const DWORD sizeFields = DM_PAPERWIDTH | DM_PAPERLENGTH;
  struct Case {
    const char* what;
    DEVMODEW job;
    int answer;
    short paper;  // dmPaperSize afterwards
    const char16_t* name;
  } cases[] = {
      {"210.0 x 297.0 within a millimetre of the user form", Job(sizeFields, 2100, 2970, 0, nullptr), 0, 2,
       u"Near A4"},
      {"exactly one millimetre off", Job(sizeFields, 2149, 2784, 0, nullptr), 0, 1, u"Letter"},
      {"1.1 millimetres off: a custom size", Job(sizeFields, 2170, 2794, 0, nullptr), 1, 0, nullptr},
      {"paper index 3", Job(DM_PAPERSIZE, 0, 0, 3, nullptr), 0, 3, u"A4"},
      {"paper index 0", Job(DM_PAPERSIZE, 0, 0, 0, nullptr), 2, 0, nullptr},
      {"paper index beyond the list", Job(DM_PAPERSIZE, 0, 0, 5, nullptr), 2, 5, nullptr},
      {"form name", Job(DM_FORMNAME, 0, 0, 0, u"A4"), 0, 3, u"A4"},
      {"form name in another case", Job(DM_FORMNAME, 0, 0, 0, u"a4"), 2, 0, nullptr},
      {"forty-letter name cut to 31", Job(DM_PAPERSIZE, 0, 0, 4, nullptr), 0, 4,
       u"A form whose name runs to forty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DEVMODEW job = c.job;
    const DEVMODEW before = job;
    FormMatch m{};
    EXPECT_EQ(FormMatchList(forms.data(), static_cast<DWORD>(forms.size()), &job, &m), c.answer);
    if (c.answer == 0) {
      // Paper indexes count from 1.
      const FORM_INFO_1W& f = forms[c.paper - 1];
      EXPECT_EQ(job.dmPaperSize, c.paper);
      EXPECT_EQ(job.dmPaperWidth, f.Size.cx / 100);
      EXPECT_EQ(job.dmPaperLength, f.Size.cy / 100);
      EXPECT_TRUE(job.dmFields & DM_FORMNAME);
      EXPECT_EQ(std::u16string(job.dmFormName), std::u16string(c.name));
      EXPECT_EQ(m.form.pName, m.name);
      // The match keeps up to 35 characters of the name, the device mode 31.
      EXPECT_EQ(std::u16string(m.name), std::u16string(f.pName).substr(0, 35));
    } else {
      // Without a match the job must stay untouched, byte for byte.
      EXPECT_EQ(std::memcmp(&job, &before, sizeof job), 0);
    }
    if (c.answer == 1) {
      // 2170 tenths become 217000, which is 1100 wider than Letter's 215900 and so past the limit.
      EXPECT_EQ(m.form.Size.cx, 217000);
      EXPECT_EQ(m.form.Size.cy, 279400);
      EXPECT_EQ(m.form.ImageableArea.right, 217000);
      EXPECT_EQ(m.name[0], 0);
    }
  }
  // No list, and a device mode too short for the form fields, match nothing.
  DEVMODEW job = Job(DM_PAPERSIZE, 0, 0, 1, nullptr);
  FormMatch m{};
  EXPECT_EQ(FormMatchList(nullptr, 0, &job, &m), 2);
  // 150 bytes end inside dmFormName; at full size, index 1 would match Letter.
  job.dmSize = 150;
  EXPECT_EQ(FormMatchList(forms.data(), static_cast<DWORD>(forms.size()), &job, &m), 2);
  EXPECT_EQ(job.dmPaperWidth, 0);
}

class QueryPrintTest : public UiInstallTest {};

TEST_F(QueryPrintTest, JobsAreAcceptedAndGetTheirForm) {
  Add(u"P1");
  HANDLE h = OpenUse(u"P1");
  int contexts = 0;
  // Static, so that the lambda can reach the count without a capture.
  static int* counter = nullptr;
  counter = &contexts;
  UiJoinsInUse().leaving = [](UiBody, DriverContext*) { ++*counter; };
  EXPECT_FALSE(DevQueryPrintEx(nullptr));
  DEVQUERYPRINT_INFO q{sizeof q, 1, h, nullptr, nullptr, 0, 0};
  EXPECT_TRUE(DevQueryPrintEx(&q));
  EXPECT_EQ(contexts, 0);
  // 210.5 x 296.5 mm is within a millimetre of the spooler's A4, the seventh form.
  Devmode job = Document(u"P1");
  DEVMODEW p = Public(job);
  // Without DM_FORMNAME, a name left in the document cannot decide the match.
  p.dmFields = (p.dmFields | DM_PAPERWIDTH | DM_PAPERLENGTH) & ~static_cast<DWORD>(DM_FORMNAME);
  p.dmPaperWidth = 2105;
  p.dmPaperLength = 2965;
  // Overwrites the public part alone; driver data behind it stays.
  std::memcpy(job.data(), &p, sizeof p);
  // Drops contexts counted while the document was made.
  contexts = 0;
  WCHAR error[8] = {u'x'};
  // The 77 and the 'x' are markers that show whether the call writes there.
  q = DEVQUERYPRINT_INFO{sizeof q, 1, h, Dm(job), error, 8, 77};
  EXPECT_TRUE(DevQueryPrintEx(&q));
  EXPECT_EQ(contexts, 1);
  p = Public(job);
  EXPECT_EQ(p.dmPaperWidth, 2100);
  EXPECT_EQ(p.dmPaperLength, 2970);
  EXPECT_EQ(p.dmPaperSize, 7);
  EXPECT_EQ(std::u16string(p.dmFormName), u"A4");
  EXPECT_EQ(error[0], u'x');  // the error text is never written
  EXPECT_EQ(q.cchNeeded, 77u);
  // A failed install check (a connection whose first install cannot run)
  // accepts the job as it is, without a context.
  kelp::sandbox::PrinterSetup connection;
  connection.name = u"P1";
  connection.server = u"\\\\SRV";
  connection.driver = driver_;
  ASSERT_TRUE(kelp::sandbox::InstallPrinter(connection));
  q.hPrinter = OpenUse(u"\\\\SRV\\P1");
  g_installContexts.fail = true;
  EXPECT_TRUE(DevQueryPrintEx(&q));
  // Still 1 from the earlier call, as the count was not reset.
  EXPECT_EQ(contexts, 1);
  EXPECT_FALSE(g_installContexts.made.empty());
  ClosePrinter(q.hPrinter);
  // Back to the working handle, so that the short cbSize is what gets refused.
  q.hPrinter = h;
  q.cbSize = 8;
  EXPECT_FALSE(DevQueryPrintEx(&q));
  ClosePrinter(h);
}

}  // namespace
}  // namespace kelptest

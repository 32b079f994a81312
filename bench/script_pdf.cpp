// Writes a page script (docs/page-script.md) as a PDF of the same drawing, so
// that another program can print the same pages as the driver:
//   script_pdf SCRIPT OUT.pdf WIDTH HEIGHT DPI
// (the page's size in device pixels at DPI, as `kelphost print` reports it).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/gdiplay/page_script.h"
#include "tools/gdiplay/script_reference.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: script_pdf SCRIPT OUT.pdf WIDTH HEIGHT DPI\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  const double dpi = std::atof(argv[5]);
  kelpplay::PageScript script;
  std::string why;
  if (!in || !kelpplay::ParsePageScript(text.str(), script, &why)) {
    std::fprintf(stderr, "script_pdf: %s: %s\n", argv[1], in ? why.c_str() : "cannot read");
    return 2;
  }
  if (!kelpplay::WriteScriptPdf(script, width, height, dpi, argv[2], &why)) {
    std::fprintf(stderr, "script_pdf: %s\n", why.c_str());
    return 1;
  }
  return 0;
}

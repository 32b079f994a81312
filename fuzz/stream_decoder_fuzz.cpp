// Print-stream files given to kelphost decode and render: any bytes are split
// into blocks, every page's display list decoded record by record, described
// and drawn (scaled down to at most 256 pixels a side) without reading or
// writing out of bounds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/stream/stream_decoder.h"
#include "tools/stream/stream_render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelpstream::Stream s = kelpstream::DecodeStream(data, size);
  kelpstream::Summarise(s);
  for (const auto& text : s.jobTexts) kelpstream::ShowText(text);
  for (const auto& page : s.pages) {
    std::vector<kelpstream::Problem> problems;
    std::vector<kelpstream::Record> records = kelpstream::DecodeDisplayList(page.displayList, problems);
    for (const auto& r : records) kelpstream::DescribeRecord(r);
    if (records.empty() || records.front().op != 0x60) continue;
    const auto& start = records.front();
    double side =
        std::max({1.0, static_cast<double>(start.pageWidth), static_cast<double>(start.pageHeight)});
    kelpstream::Raster raster;
    std::string why;
    kelpstream::RenderPage(records, std::min(1.0, 256.0 / side), raster, &why);
  }
  return 0;
}

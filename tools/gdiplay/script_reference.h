// The reference picture of a page script: each page drawn straight from the
// script's commands with cairo, apart from the driver, the graphics engine and
// the stream, so that what the printer would print can be held against it.
#pragma once

#include <string>

#include "tools/gdiplay/page_script.h"
#include "tools/stream/stream_render.h"

namespace kelpplay {

// Draws page `pageIndex` (from 0) of a script on a page of `widthPx` x
// `heightPx` device pixels at `dpi`, scaled by `scale`. False with the reason
// when the script has no such page.
bool RenderScriptPage(const PageScript& script, size_t pageIndex, int widthPx, int heightPx, double dpi,
                      double scale, kelpstream::Raster& out, std::string* error);

// Writes every page of a script into a PDF file, each page `widthPx` x
// `heightPx` device pixels at `dpi` (the same drawing as RenderScriptPage):
// the same document for another program to print. False with the reason.
bool WriteScriptPdf(const PageScript& script, int widthPx, int heightPx, double dpi, const std::string& file,
                    std::string* error);

// Writes a picture into a PNG file; false when it cannot be written.
bool SaveRasterPng(const kelpstream::Raster& r, const std::string& file);

// How far two pictures of one page lie apart: both are averaged over boxes of
// `box` x `box` pixels; a box is off when a colour channel differs by more
// than `threshold` levels (of 255). With `grey` the pictures are compared as
// grey levels (monochrome output).
struct PageDifference {
  int boxes = 0;
  int off = 0;
  double meanLevels = 0;  // mean absolute channel difference over all boxes
  double OffShare() const { return boxes ? static_cast<double>(off) / boxes : 0; }
};
PageDifference ComparePages(const kelpstream::Raster& a, const kelpstream::Raster& b, int box, int threshold,
                            bool grey);

}  // namespace kelpplay

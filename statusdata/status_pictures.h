// Status pictures: which bitmaps to draw for the top status codes, where, with
// which raster operation and in which order.
#pragma once

#include <cstdint>
#include <vector>

#include "statusdata/status_codes.h"

namespace quodat {

struct Placement {
  char name[32];
  int32_t x;
  int32_t y;
  uint32_t rop;
  uint8_t layer;
  uint8_t reserved[3];
};
static_assert(sizeof(Placement) == 48);

struct PatBitmapInfo {
  uint8_t kind;
  uint8_t reserved0[3];
  uint32_t count;
  uint32_t element_size;
  uint32_t reserved1;
  void* elements;
};
static_assert(sizeof(PatBitmapInfo) == 24);

constexpr uint8_t kBitmapList = 0xC9;
constexpr uint8_t kBitmapSingle = 0xC8;
constexpr uint32_t kRopCopy = 0xCC0020;
constexpr uint32_t kRopAnd = 0x8800C6;
constexpr uint32_t kRopOr = 0xEE0086;

using Placements = std::vector<Placement>;

struct PictureRecord {
  const char* codes;  // codes separated by blanks, or "STATUS_DEFAULT_BMP"
  struct Mark {
    const char* name;
    int32_t x, y;
    uint8_t layer;
  } marks[4];
};
struct PictureSet {
  uint16_t option;  // 0: the base set
  const PictureRecord* records;
  size_t count;
};
// The picture sets: the base set first, then one per device option.
const PictureSet* PictureSets(size_t& count);

DWORD ResAddStatusPictures(const StatusSource& src, const std::vector<uint32_t>& top, Placements& list);
DWORD ResAddFinisherPictures(const StatusSource& src, const std::vector<uint32_t>& top, Placements& list);
// The placements in drawing order with their raster operations; false when a
// mask name would not fit.
bool ResComposeLayers(const Placements& in, Placements& out);
// The list record holding one single record with the composed placements.
PatBitmapInfo* ResMakeBitmapInfo(const Placements& composed);
// Frees a list or a single record; 87 for anything else.
DWORD ResDisposeBitmapInfo(PatBitmapInfo* info);

}  // namespace quodat

// Compile-time expansion of inclusive value ranges into sorted arrays, so that
// long value lists can be written the way they are read: 1-118, 256, 267-271.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kelp::lookup {

struct ValueRange {
  int32_t first;
  int32_t last;  // inclusive
};

template <std::size_t N>
constexpr std::size_t LkpCountRangeValues(const ValueRange (&ranges)[N]) {
  std::size_t n = 0;
  for (const ValueRange& r : ranges) n += static_cast<std::size_t>(r.last - r.first + 1);
  return n;
}

template <std::size_t Count, std::size_t N>
constexpr std::array<int32_t, Count> LkpExpandRanges(const ValueRange (&ranges)[N]) {
  std::array<int32_t, Count> values{};
  std::size_t i = 0;
  for (const ValueRange& r : ranges)
    for (int32_t v = r.first; v <= r.last; ++v) values[i++] = v;
  return values;
}

// Runs of consecutive ids, each with the data of its rows: a Run has the
// fields first and last (inclusive); make(run, id) gives the row of one id.
template <typename Run, std::size_t N>
constexpr std::size_t LkpCountRunIds(const Run (&runs)[N]) {
  std::size_t n = 0;
  for (const Run& r : runs) n += static_cast<std::size_t>(r.last - r.first + 1);
  return n;
}

// The rows of every id of every run, in order, followed by the end row.
template <std::size_t Count, typename Row, typename Run, std::size_t N, typename Make>
constexpr std::array<Row, Count + 1> ExpandRuns(const Run (&runs)[N], Make make, Row endRow) {
  std::array<Row, Count + 1> rows{};
  std::size_t i = 0;
  for (const Run& r : runs)
    for (unsigned id = r.first; id <= r.last; ++id) rows[i++] = make(r, id);
  rows[i] = endRow;
  return rows;
}

}  // namespace kelp::lookup

// Defines the constexpr array NAME holding the values of the listed ranges.
#define KELP_VALUE_RANGES(name, ...)                                    \
  constexpr ::kelp::lookup::ValueRange name##_ranges[] = {__VA_ARGS__}; \
  constexpr auto name =                                                 \
      ::kelp::lookup::LkpExpandRanges<::kelp::lookup::LkpCountRangeValues(name##_ranges)>(name##_ranges)

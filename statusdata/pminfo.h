// The device-management record that the caller obtains elsewhere, by
// peripheral kind: pointers to lists of pointers to items. A pointer or a
// count of all ones, or a null pointer, means the part is absent.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quodat {

struct PmList {
  uint32_t count;
  uint32_t reserved;
  void** items;
};
struct PmPrinter {
  const uint32_t* status;
  const PmList* fonts;
  const PmList* emulations;
  uint8_t reserved[24];
  const PmList* engine;
};
struct PmPeripheral {
  const uint32_t* status;
  const PmList* engine;
};
struct PmMachine {
  const void* system;
  const PmList* trays;
  const PmList* bins;
  uint8_t reserved[24];
  const PmList* options;
  uint8_t reserved2[24];
  const PmList* trays2;
};
struct PmSystem {
  const char* model;
  const char* version;
  uint32_t memory_bytes;
  uint32_t reserved;
  const char* maker;
};
struct PmEmulation {
  uint8_t reserved[8];
  const char* version;
  const char* name;
};
struct PmEngineStatus {
  uint32_t reserved;
  uint32_t code;
  const char* text;
  uint32_t state;
};
struct PmTray {
  const char* name;
  uint32_t level;
  uint8_t reserved[20];
  uint32_t width;
  uint32_t height;
  const char* media_name;
  uint8_t reserved2[12];
  uint32_t media_bit;
  uint32_t reserved3;
  uint32_t flags;
};
struct PmBin {
  const char* name;
  uint32_t flags;
};
static_assert(offsetof(PmPrinter, engine) == 48 && offsetof(PmMachine, options) == 48 &&
              offsetof(PmMachine, trays2) == 80);
static_assert(offsetof(PmTray, width) == 32 && offsetof(PmTray, media_bit) == 60 &&
              offsetof(PmTray, flags) == 68);
static_assert(offsetof(PmEngineStatus, state) == 16 && offsetof(PmSystem, maker) == 24);

}  // namespace quodat

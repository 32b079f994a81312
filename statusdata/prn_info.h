// The printer-information records that cross the library's boundary: the
// extended record PrnInfoEx with its named text fields and linked item lists,
// and the item layouts. Layouts are those of the 64-bit library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

namespace quodat {

struct PrnInfoEx {
  uint32_t version;
  uint32_t reserved0;
  uint32_t engine_count;
  uint32_t pad0;
  void* pEngineStatus;
  char* pModelName;
  char* pMakerName;
  char* pDescription;
  char* pSYSVersion;
  char* pMainProgVersion;
  char* pKPSVersion;
  int32_t memory_kb;
  uint8_t ready;
  uint8_t model_number;
  uint8_t not_ready;
  uint8_t error_present;
  uint8_t printing;
  uint8_t no_response;
  uint8_t reserved1[2];
  int32_t emulation_word;
  uint32_t emul_count;
  void* pLoadedEmul;
  uint32_t font_count;
  uint32_t pad1;
  void* pLoadedFont;
  int32_t tray_word;
  uint32_t tray_count;
  void* pTrayInfo;
  uint32_t bin_word;
  uint32_t bin_count;
  void* pOutBinInfo;
  uint32_t device_count;
  uint32_t pad2;
  void* pDeviceInfo;
  uint32_t emuluniq_count;
  uint32_t pad3;
  void* pEmulUniqInfo;
  uint8_t reserved2[36];
  uint32_t counter_count;
  void* pCounterInfo;
  uint32_t supply_count;
  uint32_t pad4;
  void* pSupplyInfo;
  uint32_t colorcorr_count;
  uint32_t pad5;
  void* pColorCorrection;
  uint32_t custommedia_count;
  uint32_t pad6;
  void* pCustomMediaInfo;
};
static_assert(sizeof(PrnInfoEx) == 280);
static_assert(offsetof(PrnInfoEx, pEngineStatus) == 16 && offsetof(PrnInfoEx, memory_kb) == 72);
static_assert(offsetof(PrnInfoEx, no_response) == 81 && offsetof(PrnInfoEx, emulation_word) == 84);
static_assert(offsetof(PrnInfoEx, pLoadedEmul) == 96 && offsetof(PrnInfoEx, tray_word) == 120);
static_assert(offsetof(PrnInfoEx, pTrayInfo) == 128 && offsetof(PrnInfoEx, bin_count) == 140);
static_assert(offsetof(PrnInfoEx, pDeviceInfo) == 160 && offsetof(PrnInfoEx, pEmulUniqInfo) == 176);
static_assert(offsetof(PrnInfoEx, counter_count) == 220 && offsetof(PrnInfoEx, pCounterInfo) == 224);
static_assert(offsetof(PrnInfoEx, pSupplyInfo) == 240 && offsetof(PrnInfoEx, pCustomMediaInfo) == 272);

// Every list item starts with the link to the next item and its block size.
struct ItemHeader {
  ItemHeader* next;
  uint32_t size;
};
#define QUODAT_ITEM_HEADER \
  ItemHeader* next;        \
  uint32_t size

struct EngineStatusItem {
  QUODAT_ITEM_HEADER;
  uint16_t code16;
  uint16_t pad;
  uint32_t code;
  char text[260];
};
struct EmulItem {
  QUODAT_ITEM_HEADER;
  uint16_t id;
  char version[16];
};
struct FontItem {
  QUODAT_ITEM_HEADER;
  uint16_t id;
};
struct TrayItem {
  QUODAT_ITEM_HEADER;
  uint16_t tray;
  int16_t paper;
  int16_t remaining;
  int16_t media;
  uint32_t flags;
};
struct OutBinItem {
  QUODAT_ITEM_HEADER;
  uint16_t bin;
  uint16_t state;
};
struct DeviceItem {
  QUODAT_ITEM_HEADER;
  uint16_t option;
  uint16_t zero;
};
struct EmulUniqItem {
  QUODAT_ITEM_HEADER;
  uint16_t id;
  int32_t memory_usage;
  char other[36];
  int32_t rotation;
};
struct CounterItem {
  QUODAT_ITEM_HEADER;
  uint16_t id;
  int32_t value;
};
static_assert(sizeof(EngineStatusItem) == 280 && offsetof(EngineStatusItem, text) == 20);
static_assert(sizeof(EmulItem) == 32 && offsetof(EmulItem, version) == 14);
static_assert(sizeof(FontItem) == 16 && sizeof(OutBinItem) == 16 && sizeof(DeviceItem) == 16);
static_assert(sizeof(TrayItem) == 24 && offsetof(TrayItem, flags) == 20);
static_assert(sizeof(EmulUniqItem) == 64 && offsetof(EmulUniqItem, other) == 20 &&
              offsetof(EmulUniqItem, rotation) == 56);
static_assert(sizeof(CounterItem) == 24 && offsetof(CounterItem, value) == 16);

enum class InfoList {
  EngineStatus,
  LoadedEmul,
  LoadedFont,
  TrayInfo,
  OutBinInfo,
  DeviceInfo,
  EmulUniqInfo,
  CounterInfo,
  SupplyInfo,
  ColorCorrection,
  CustomMediaInfo,
};

enum class InfoText { ModelName, MakerName, Description, SYSVersion, MainProgVersion, KPSVersion };

struct ListField {
  void** head;
  uint32_t* count;
};

// Items one list of the record holds at most. Replies, device IDs and device
// records come from outside: what they name beyond this adds no item (no
// device has that many trays, bins, options, emulations, fonts or status
// codes), so that a record stays bounded whatever an answer repeats.
constexpr uint32_t kInfoListMaxItems = 1024;

// Head and count of a named list.
ListField ResInfoListField(PrnInfoEx* info, InfoList list);
// Frees every item of the list and zeroes head and count.
void ResInfoClearList(PrnInfoEx* info, InfoList list);
// The list holds kInfoListMaxItems items.
bool ResInfoListFull(PrnInfoEx* info, InfoList list);
// A new zero-filled item of `size` bytes linked at the end of the list; null
// when the list is full or memory runs out. A caller that appends several
// items in a row passes `tail`: null at first, then the item the last call
// made, which is the list's end; the end is then not looked for again.
void* ResInfoAppendItem(PrnInfoEx* info, InfoList list, uint32_t size, ItemHeader** tail = nullptr);
// Replaces a text field by a fresh copy of at most `max_chars` characters of
// `text` (null text: the field is freed and cleared). 0 when memory runs out.
int ResInfoSetString(PrnInfoEx* info, InfoText field, const char* text, size_t max_chars = 255);
// True when pDeviceInfo holds an item with that option id.
bool ResInfoHasDeviceItem(const PrnInfoEx* info, uint16_t option);
// Adds a pDeviceInfo item unless one with that option id is there (or the
// list is full); false when memory runs out.
bool ResInfoAddDeviceItem(PrnInfoEx* info, uint16_t option);
// Drops every pDeviceInfo item with that option id.
void ResInfoRemoveDeviceItem(PrnInfoEx* info, uint16_t option);
// The tray item of that code, made (zero apart from the code) when missing;
// null when memory runs out or the list is full.
TrayItem* ResInfoEnsureTray(PrnInfoEx* info, uint16_t tray);
// Appends an engine-status item; null when memory runs out or the list is full.
EngineStatusItem* ResInfoAddEngineStatus(PrnInfoEx* info, uint32_t code, const char* text);
// Frees everything the library put into the record (lists and texts).
void ResInfoFreeAll(PrnInfoEx* info);

// Copies at most `max_chars` characters of a possibly unterminated text into
// `out`, which holds max_chars + 1 bytes, and terminates it.
void CopyBounded(char* out, const char* text, size_t max_chars);

}  // namespace quodat

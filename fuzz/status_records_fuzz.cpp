// The status-data library's record exports with records a caller builds:
// whatever their counts, flags, texts and items say (within the calling
// contract: pointers name what they claim, texts end, lists end), the
// library reads and writes only what the records and its own buffers hold.
// Byte 0 of the input picks the way:
//   even: a device-management record of the kind of byte 1 (printer,
//         peripherals, machine) converted into a printer-information record,
//         twice, then that record into the fixed record, a query and the
//         help-file name, the status text, the status picture (each of its
//         bitmaps loaded), the device names, the kind's profile and the
//         palette;
//   odd:  a printer-information record the caller filled itself (texts and
//         every item list) converted into the fixed record, a query, the
//         help-file name, the status text and picture (the record in an
//         information container as the caller builds it), the device names
//         its texts and codes ask for, the profile and the palette, and the
//         bitmap its model name or number names.
// The rest of the input is read as the record's fields in turn; where it
// ends, zeros follow.
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "fuzz/field_reader.h"
#include "fuzz/observe.h"
#include "statusdata/pjl_reply.h"
#include "statusdata/pminfo.h"
#include "statusdata/prn_info.h"
#include "statusdata/prninfo_convert.h"
#include "statusdata/query_node.h"
#include "statusdata/status_errors.h"
#include "statusdata/status_pictures.h"

KELP_API BOOL WINAPI PatPMInfoToPrnInfoEx(DWORD kind, LPVOID pminfo, CHAR letter, DWORD flags,
                                          LPVOID prninfoex);
KELP_API BOOL WINAPI PatPrnInfoExToPrnInfo(LPVOID prninfoex, LPVOID prninfo, DWORD flags);
KELP_API LPVOID WINAPI PatCreateQueryInfo(LPVOID prninfoex, BYTE version, DWORD flags);
KELP_API BOOL WINAPI PatGetStatusHelpFileName(DWORD kind, LPVOID prninfoex, DWORD reserved, LPSTR name,
                                              LPDWORD size);
KELP_API BOOL WINAPI PatGetStatusString(DWORD kind, LPVOID container, BYTE version, BYTE form, LPSTR buffer,
                                        LPDWORD size);
KELP_API BOOL WINAPI PatGetDeviceName(DWORD type, LPCVOID key, BYTE form, LPSTR buffer, LPDWORD size);
KELP_API LPVOID WINAPI PatCreateBitmapInfo(DWORD kind, LPVOID container, BYTE version);
KELP_API BOOL WINAPI PatDisposeBitmapInfo(LPVOID info);
KELP_API HBITMAP WINAPI PatLoadBitmap(LPCSTR name);
KELP_API LPVOID WINAPI PatLoadDIBitmap(LPCSTR name);
KELP_API BOOL WINAPI PatGetPalette(LPVOID palette, LPDWORD size);
KELP_API BOOL WINAPI PatGetPeripheralProfile(DWORD kind, LPVOID record, LPDWORD size);

using namespace quodat;

namespace {

// The input read field by field; zeros once it runs out.
class Reader : public kelpfuzz::FieldReader {
 public:
  using FieldReader::FieldReader;
  // A text of the input's next length byte, terminated as the contract asks.
  const char* Text(std::deque<std::string>& keep) {
    const std::vector<uint8_t> b = Bytes(U8());
    std::string s(b.begin(), b.end());
    keep.push_back(s);
    return keep.back().c_str();
  }
};

// Everything the caller's records point to, freed with the input.
struct Arena {
  std::deque<std::string> texts;
  std::deque<std::vector<uint8_t>> blocks;
  std::deque<std::vector<void*>> arrays;
  std::deque<PmList> lists;
  template <class T>
  T* New() {
    blocks.emplace_back(sizeof(T), 0);
    return reinterpret_cast<T*>(blocks.back().data());
  }
};

const void* const kAbsent = reinterpret_cast<const void*>(UINTPTR_MAX);

// A pointer the record holds: absent (null or all ones) or the part.
template <class T>
const T* Part(Reader& in, const T* part) {
  switch (in.U8() % 4) {
    case 0:
      return nullptr;
    case 1:
      return static_cast<const T*>(kAbsent);
    default:
      return part;
  }
}

// A list of up to 63 items made by `make`; its count may say all ones.
template <class Make>
const PmList* List(Reader& in, Arena& a, Make make) {
  const uint8_t head = in.U8();
  if (head % 4 == 0) return nullptr;
  if (head % 4 == 1) return static_cast<const PmList*>(kAbsent);
  const uint32_t n = (head >> 2) & 63;
  a.arrays.emplace_back(n, nullptr);
  std::vector<void*>& items = a.arrays.back();
  for (uint32_t i = 0; i < n; ++i) items[i] = in.U8() % 8 == 0 ? nullptr : make();
  a.lists.push_back(PmList{head % 4 == 3 ? 0xFFFFFFFFu : n, 0, items.data()});
  return &a.lists.back();
}

const void* Printer(Reader& in, Arena& a) {
  auto* p = a.New<PmPrinter>();
  auto* status = a.New<uint32_t>();
  *status = in.U32();
  p->status = Part(in, status);
  p->fonts = List(in, a, [&] { return a.New<uint32_t>(); });
  p->emulations = List(in, a, [&] {
    auto* e = a.New<PmEmulation>();
    const char* version = in.Text(a.texts);
    e->version = Part(in, version);
    const char* name = in.Text(a.texts);
    e->name = Part(in, name);
    return e;
  });
  p->engine = List(in, a, [&] {
    auto* s = a.New<PmEngineStatus>();
    s->code = in.U32();
    const char* text = in.Text(a.texts);
    s->text = Part(in, text);
    s->state = in.U32();
    return s;
  });
  return p;
}

const void* Peripheral(Reader& in, Arena& a) {
  auto* p = a.New<PmPeripheral>();
  auto* status = a.New<uint32_t>();
  *status = in.U32();
  p->status = Part(in, status);
  p->engine = List(in, a, [&] {
    auto* s = a.New<PmEngineStatus>();
    s->code = in.U32();
    const char* text = in.Text(a.texts);
    s->text = Part(in, text);
    s->state = in.U32();
    return s;
  });
  return p;
}

const void* Machine(Reader& in, Arena& a) {
  auto* m = a.New<PmMachine>();
  auto* sys = a.New<PmSystem>();
  const char* model = in.Text(a.texts);
  sys->model = Part(in, model);
  const char* version = in.Text(a.texts);
  sys->version = Part(in, version);
  sys->memory_bytes = in.U32();
  const char* maker = in.Text(a.texts);
  sys->maker = Part(in, maker);
  m->system = Part(in, sys);
  auto tray = [&] {
    auto* t = a.New<PmTray>();
    const char* name = in.Text(a.texts);
    t->name = Part(in, name);
    t->level = in.U32();
    t->width = in.U32();
    t->height = in.U32();
    const char* media = in.Text(a.texts);
    t->media_name = Part(in, media);
    t->media_bit = in.U32();
    t->flags = in.U32();
    return t;
  };
  m->trays = List(in, a, tray);
  m->bins = List(in, a, [&] {
    auto* b = a.New<PmBin>();
    const char* name = in.Text(a.texts);
    b->name = Part(in, name);
    b->flags = in.U32();
    return b;
  });
  m->options = List(in, a, [&] {
    auto* code = a.New<int32_t>();
    *code = static_cast<int32_t>(in.U32());
    return code;
  });
  m->trays2 = List(in, a, tray);
  return m;
}

// A list of the caller's own items, `size` bytes each, their fields (past
// the link and the size) from the input.
void* CallerList(Reader& in, Arena& a, uint32_t size, uint32_t* count) {
  const uint32_t n = in.U8() % 40;
  ItemHeader* head = nullptr;
  ItemHeader** link = &head;
  for (uint32_t i = 0; i < n; ++i) {
    a.blocks.emplace_back(size, 0);
    auto* item = reinterpret_cast<ItemHeader*>(a.blocks.back().data());
    item->size = size;
    for (uint32_t b = sizeof(ItemHeader); b < size; ++b) a.blocks.back()[b] = in.U8();
    // The items' own texts end within their fields, as the library's do.
    if (size == sizeof(EngineStatusItem)) reinterpret_cast<EngineStatusItem*>(item)->text[259] = 0;
    if (size == sizeof(EmulItem)) reinterpret_cast<EmulItem*>(item)->version[15] = 0;
    if (size == sizeof(EmulUniqItem)) reinterpret_cast<EmulUniqItem*>(item)->other[35] = 0;
    *link = item;
    link = &item->next;
  }
  *count = in.U8() % 4 == 0 ? in.U32() : n;  // a count that need not agree
  return head;
}

void CallerRecord(Reader& in, Arena& a, PrnInfoEx& info) {
  info.version = kMinRecordVersion - 1 + in.U8() % 4;  // one below: refused
  info.pModelName = const_cast<char*>(in.Text(a.texts));
  info.pMakerName = const_cast<char*>(in.Text(a.texts));
  info.pDescription = const_cast<char*>(in.Text(a.texts));
  info.pSYSVersion = const_cast<char*>(in.Text(a.texts));
  info.pMainProgVersion = const_cast<char*>(in.Text(a.texts));
  info.pKPSVersion = const_cast<char*>(in.Text(a.texts));
  for (char** text : {&info.pModelName, &info.pMakerName, &info.pDescription, &info.pSYSVersion,
                      &info.pMainProgVersion, &info.pKPSVersion})
    if (in.U8() % 4 == 0) *text = nullptr;
  info.memory_kb = static_cast<int32_t>(in.U32());
  info.ready = in.U8();
  info.model_number = in.U8();
  info.not_ready = in.U8();
  info.error_present = in.U8();
  info.printing = in.U8();
  info.no_response = in.U8();
  info.emulation_word = static_cast<int32_t>(in.U32());
  info.tray_word = static_cast<int32_t>(in.U32());
  info.bin_word = in.U32();
  info.pEngineStatus = CallerList(in, a, sizeof(EngineStatusItem), &info.engine_count);
  info.pLoadedEmul = CallerList(in, a, sizeof(EmulItem), &info.emul_count);
  info.pLoadedFont = CallerList(in, a, sizeof(FontItem), &info.font_count);
  info.pTrayInfo = CallerList(in, a, sizeof(TrayItem), &info.tray_count);
  info.pOutBinInfo = CallerList(in, a, sizeof(OutBinItem), &info.bin_count);
  info.pDeviceInfo = CallerList(in, a, sizeof(DeviceItem), &info.device_count);
  info.pEmulUniqInfo = CallerList(in, a, sizeof(EmulUniqItem), &info.emuluniq_count);
  info.pCounterInfo = CallerList(in, a, sizeof(CounterItem), &info.counter_count);
}

// A bitmap resource of the library by name, as the status monitor loads each
// picture of a placement: the bitmap and its device-independent bits.
void LoadPicture(const char* name) {
  if (HBITMAP bitmap = PatLoadBitmap(name)) {
    BITMAP info{};
    kelpfuzz::ObserveValue(GetObjectW(bitmap, sizeof info, &info));
    kelpfuzz::ObserveValue(info.bmWidth);
    kelpfuzz::ObserveValue(info.bmHeight);
    DeleteObject(bitmap);
  }
  if (const auto* dib = static_cast<const BITMAPINFOHEADER*>(PatLoadDIBitmap(name)))
    kelpfuzz::Observe(dib, sizeof *dib);
}

// The picture of the record's state through the same container: the
// placements of the list the library makes, each picture loaded, and the
// list handed back.
void Picture(PatQueryNode* container, uint32_t kind) {
  auto* list = static_cast<PatBitmapInfo*>(PatCreateBitmapInfo(kind, container, 3));
  kelpfuzz::ObserveValue(list != nullptr);
  if (!list) return;
  const auto* single = static_cast<const PatBitmapInfo*>(list->elements);
  for (uint32_t i = 0; single && i < list->count; ++i) {
    const auto* placements = static_cast<const Placement*>(single[i].elements);
    for (uint32_t k = 0; placements && k < single[i].count; ++k) {
      kelpfuzz::Observe(&placements[k], sizeof placements[k]);
      LoadPicture(placements[k].name);
    }
  }
  kelpfuzz::ObserveValue(PatDisposeBitmapInfo(list));
}

// The kind's profile and the palette into buffers of exactly the size the
// caller says (bits 18-23 and 24-31 of the flags, in words), and a picture a
// caller names (the record's model name, or a resource number).
void Profile(const PrnInfoEx& info, uint32_t flags, uint32_t kind) {
  std::vector<DWORD> profile((flags >> 18) & 0x3F), palette(flags >> 24);
  DWORD size = static_cast<DWORD>(profile.size() * sizeof(DWORD));
  kelpfuzz::ObserveValue(PatGetPeripheralProfile(kind, profile.empty() ? nullptr : profile.data(), &size));
  kelpfuzz::ObserveValue(size);
  kelpfuzz::Observe(profile.data(), profile.size() * sizeof(DWORD));
  size = static_cast<DWORD>(palette.size() * sizeof(DWORD));
  kelpfuzz::ObserveValue(PatGetPalette(palette.empty() ? nullptr : palette.data(), &size));
  kelpfuzz::ObserveValue(size);
  if (info.pModelName) LoadPicture(info.pModelName);
  LoadPicture(MAKEINTRESOURCEA(info.model_number));
}

// The status text of the record as a caller asks for it: an information
// container whose child of the kind and machine child both name the record,
// in both forms, into a buffer of exactly the size the caller says (a size
// bits 8-17 of the flags pick, 0 included).
void StatusText(PrnInfoEx& info, uint32_t flags, uint32_t kind) {
  static constexpr uint32_t kTags[] = {1, 2, 3, 4, 5};
  PatQueryNode* container = NodeCreate(kTagInformation, nullptr, 0);
  if (!container) return;
  const PrnInfoEx* record = &info;
  for (uint32_t tag : kTags)
    if (PatQueryNode* child = NodeCreate(tag, &record, sizeof record)) NodeLink(container, child);
  for (BYTE form : {BYTE{1}, BYTE{2}}) {
    std::vector<char> text((flags >> 8) & 0x3FF);
    DWORD size = static_cast<DWORD>(text.size());
    kelpfuzz::ObserveValue(
        PatGetStatusString(kind, container, 3, form, text.empty() ? nullptr : text.data(), &size));
    kelpfuzz::ObserveValue(size);
    kelpfuzz::Observe(text.data(), text.size());
  }
  Picture(container, kind);
  NodeFreeTree(container);
}

// The names of the trays and options a record's texts and codes may hold.
void DeviceNames(const PrnInfoEx& info, uint32_t flags) {
  char name[256];
  for (const char* key : {info.pModelName, info.pMakerName, info.pDescription}) {
    if (!key) continue;
    for (DWORD type : {1u, 2u}) {
      DWORD size = (flags >> 20) & 0xFF;
      kelpfuzz::ObserveValue(PatGetDeviceName(type, key, 0x97, name, &size));
      kelpfuzz::ObserveValue(size);
    }
  }
  const DWORD code = static_cast<DWORD>(info.emulation_word);
  DWORD size = sizeof name;
  kelpfuzz::ObserveValue(PatGetDeviceName(3, &code, 0x96, name, &size));
  kelpfuzz::ObserveValue(size);
}

// The fixed record (exactly its size), a query, the help-file name, the
// status text and the device names of a record.
void Read(PrnInfoEx& info, uint32_t flags, uint32_t kind) {
  std::vector<uint8_t> fixed(kPrnInfoSize);
  kelpfuzz::ObserveValue(PatPrnInfoExToPrnInfo(&info, fixed.data(), flags));
  kelpfuzz::Observe(fixed.data(), fixed.size());
  if (auto* query = static_cast<PatQueryNode*>(PatCreateQueryInfo(&info, 2, flags))) NodeFreeTree(query);
  char name[64];
  DWORD size = sizeof name;
  kelpfuzz::ObserveValue(PatGetStatusHelpFileName(kind, &info, 0, name, &size));
  StatusText(info, flags, kind);
  DeviceNames(info, flags);
  Profile(info, flags, kind);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 65536) return 0;
  Reader in(data + 2, size - 2);
  Arena a;
  const uint32_t flags = in.U32();
  if (data[0] & 1) {
    PrnInfoEx info{};
    CallerRecord(in, a, info);
    Read(info, flags, in.U32());
    return 0;
  }
  static const struct {
    uint32_t kind;
    char letter;
  } kKinds[] = {{1, 'd'}, {2, 'e'}, {4, 'g'}, {8, 'f'}, {0x8000, 'h'}, {0x80000001u, 'd'}, {3, 'd'}};
  const auto& k = kKinds[data[1] % 7];
  const void* record = (k.kind & 0xFFFF) == 1        ? Printer(in, a)
                       : (k.kind & 0xFFFF) == 0x8000 ? Machine(in, a)
                                                     : Peripheral(in, a);
  const char letter = data[0] & 2 ? static_cast<char>(in.U8()) : k.letter;
  PrnInfoEx info{};
  info.version = kMinRecordVersion;
  // Twice into the same record: the second conversion replaces the lists
  // of the first.
  for (int pass = 0; pass < 2; ++pass)
    kelpfuzz::ObserveValue(PatPMInfoToPrnInfoEx(k.kind, const_cast<void*>(record), letter, flags, &info));
  Read(info, in.U32(), k.kind);
  ResInfoFreeAll(&info);
  return 0;
}

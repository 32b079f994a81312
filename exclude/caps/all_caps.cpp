/*
 * Builds and frees one large record holding a printer's answers to a table of numbered capability
 * queries. QryBuildAllCaps takes zeroed pages below 2 GiB, enters them in the live table, asks the
 * callback for a bitmap of status items and then walks kEntries in order, writing each answer at
 * its entry's offset. Level, bitmap and gate decide which entries are asked. Lists are separate
 * arrays owned by the record. QryFreeAllCaps walks the same entries to release them, also after a
 * build that failed halfway, so both must agree on kinds and offsets.
 */
#include "exclude/caps/all_caps.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

// Level 6: below it the record ends at offset 464.
constexpr const AllCapsEntry kEntries[] = {
    {1, offsetof(AllCapsRecord, cap1), AllCapsKind::kValue, 1, 0, 0},
    {2, offsetof(AllCapsRecord, count2), AllCapsKind::kValues, 2, 0, 0},
    {3, offsetof(AllCapsRecord, count3), AllCapsKind::kNames24, 2, 0, 0},
    {4, offsetof(AllCapsRecord, count4), AllCapsKind::kValues, 3, 0, 0},
    {5, offsetof(AllCapsRecord, count5), AllCapsKind::kNames64, 3, 0, 0},
    {127, offsetof(AllCapsRecord, count127), AllCapsKind::kNames260, 3, 16, 0},
    {6, offsetof(AllCapsRecord, count6), AllCapsKind::kValues, 4, 0, 0},
    {7, offsetof(AllCapsRecord, count7), AllCapsKind::kNames64, 4, 0, 0},
    {8, offsetof(AllCapsRecord, cap8), AllCapsKind::kValue, 5, 0, 0},
    {107, offsetof(AllCapsRecord, count107), AllCapsKind::kValues, 5, 14, 0},
    {9, offsetof(AllCapsRecord, cap9), AllCapsKind::kValue, 6, 0, 0},
    {10, offsetof(AllCapsRecord, count10), AllCapsKind::kValues, 7, 0, 0},
    {11, offsetof(AllCapsRecord, count11), AllCapsKind::kNames64, 7, 0, 0},
    {12, offsetof(AllCapsRecord, count12), AllCapsKind::kPairs, 7, 0, 0},
    {13, offsetof(AllCapsRecord, cap13), AllCapsKind::kPair16, 7, 0, 0},
    {14, offsetof(AllCapsRecord, cap14), AllCapsKind::kPair16, 7, 0, 0},
    {124, offsetof(AllCapsRecord, cap124), AllCapsKind::kPair32, 7, 16, 0},
    {125, offsetof(AllCapsRecord, cap125), AllCapsKind::kPair32, 7, 16, 0},
    {15, offsetof(AllCapsRecord, count15), AllCapsKind::kValues, 8, 0, 0},
    {16, offsetof(AllCapsRecord, count16), AllCapsKind::kNames64, 8, 0, 0},
    {17, offsetof(AllCapsRecord, cap17), AllCapsKind::kValue, 9, 0, 0},
    {18, offsetof(AllCapsRecord, count18), AllCapsKind::kValues, 10, 0, 0},
    {19, offsetof(AllCapsRecord, cap19), AllCapsKind::kValue, 11, 0, 0},
    {20, offsetof(AllCapsRecord, cap20), AllCapsKind::kPair16, 11, 0, 0},
    {21, offsetof(AllCapsRecord, cap21), AllCapsKind::kPair16, 11, 0, 0},
    {22, offsetof(AllCapsRecord, cap22), AllCapsKind::kValue, 12, 0, 0},
    {23, offsetof(AllCapsRecord, cap23), AllCapsKind::kValue, 13, 0, 0},
    {24, offsetof(AllCapsRecord, cap24), AllCapsKind::kValue, 14, 0, 0},
    {105, offsetof(AllCapsRecord, count105), AllCapsKind::kValues, 14, 14, 0},
    {106, offsetof(AllCapsRecord, count106), AllCapsKind::kValues, 14, 14, 0},
    {25, offsetof(AllCapsRecord, cap25), AllCapsKind::kValue, 15, 0, 0},
    {26, offsetof(AllCapsRecord, cap26), AllCapsKind::kValue, 15, 0, 0},
    {27, offsetof(AllCapsRecord, cap27), AllCapsKind::kValue, 15, 0, 0},
    {28, offsetof(AllCapsRecord, cap28), AllCapsKind::kValue, 15, 0, 0},
    {29, offsetof(AllCapsRecord, cap29), AllCapsKind::kValue, 15, 0, 0},
    {103, offsetof(AllCapsRecord, count103), AllCapsKind::kValues, 15, 14, 0},
    {104, offsetof(AllCapsRecord, count104), AllCapsKind::kValues, 15, 14, 0},
    {30, offsetof(AllCapsRecord, count30), AllCapsKind::kValues, 16, 0, 0},
    {31, offsetof(AllCapsRecord, cap31), AllCapsKind::kValue, 17, 0, 0},
    {32, offsetof(AllCapsRecord, count32), AllCapsKind::kValues, 17, 0, 31},
    {33, offsetof(AllCapsRecord, count33), AllCapsKind::kNames64, 17, 0, 31},
    {34, offsetof(AllCapsRecord, cap34), AllCapsKind::kValue, 18, 0, 0},
    {35, offsetof(AllCapsRecord, cap35), AllCapsKind::kValue, 18, 0, 34},
    {36, offsetof(AllCapsRecord, cap36), AllCapsKind::kValue, 18, 0, 34},
    {37, offsetof(AllCapsRecord, cap37), AllCapsKind::kValue, 18, 0, 34},
    {38, offsetof(AllCapsRecord, cap38), AllCapsKind::kValue, 18, 0, 34},
    {39, offsetof(AllCapsRecord, count39), AllCapsKind::kValues, 19, 0, 0},
    {40, offsetof(AllCapsRecord, count40), AllCapsKind::kValues, 20, 0, 0},
    {41, offsetof(AllCapsRecord, count41), AllCapsKind::kValues, 21, 0, 0},
    {42, offsetof(AllCapsRecord, cap42), AllCapsKind::kValue, 22, 0, 0},
    {43, offsetof(AllCapsRecord, cap43), AllCapsKind::kValue, 23, 0, 0},
    {44, offsetof(AllCapsRecord, cap44), AllCapsKind::kValue, 24, 0, 0},
    {45, offsetof(AllCapsRecord, count45), AllCapsKind::kValues, 25, 0, 0},
    {46, offsetof(AllCapsRecord, cap46), AllCapsKind::kValue, 26, 0, 0},
    {47, offsetof(AllCapsRecord, count47), AllCapsKind::kValues, 27, 0, 0},
    {48, offsetof(AllCapsRecord, cap48), AllCapsKind::kValue, 28, 0, 0},
    {101, offsetof(AllCapsRecord, cap101), AllCapsKind::kValue, 28, 14, 0},
    {102, offsetof(AllCapsRecord, cap102), AllCapsKind::kValue, 28, 14, 0},
    {49, offsetof(AllCapsRecord, cap49), AllCapsKind::kValue, 29, 0, 0},
    {50, offsetof(AllCapsRecord, cap50), AllCapsKind::kValue, 30, 0, 0},
    {51, offsetof(AllCapsRecord, cap51), AllCapsKind::kValue, 31, 0, 0},
    {52, offsetof(AllCapsRecord, cap52), AllCapsKind::kValue, 32, 0, 0},
    {53, offsetof(AllCapsRecord, cap53), AllCapsKind::kValue, 33, 0, 0},
    {54, offsetof(AllCapsRecord, count54), AllCapsKind::kValues, 34, 0, 0},
    {55, offsetof(AllCapsRecord, cap55), AllCapsKind::kValue, 35, 0, 0},
    {56, offsetof(AllCapsRecord, count56), AllCapsKind::kValues, 13, 0, 0},
    {57, offsetof(AllCapsRecord, cap57), AllCapsKind::kValue, 36, 0, 0},
    {66, offsetof(AllCapsRecord, count66), AllCapsKind::kValues, 20, 6, 0},
    {67, offsetof(AllCapsRecord, count67), AllCapsKind::kValues, 21, 6, 0},
    {60, offsetof(AllCapsRecord, cap60), AllCapsKind::kValue, 38, 6, 0},
    {257, offsetof(AllCapsRecord, cap257), AllCapsKind::kValue, 257, 6, 0},
    {61, offsetof(AllCapsRecord, count61), AllCapsKind::kValues, 39, 6, 0},
    {62, offsetof(AllCapsRecord, cap62), AllCapsKind::kValue, 40, 6, 0},
    {258, offsetof(AllCapsRecord, cap258), AllCapsKind::kValue, 40, 6, 0},
    {259, offsetof(AllCapsRecord, cap259), AllCapsKind::kValue, 40, 6, 0},
    {63, offsetof(AllCapsRecord, cap63), AllCapsKind::kValue, 41, 6, 0},
    {260, offsetof(AllCapsRecord, cap260), AllCapsKind::kValue, 41, 6, 0},
    {261, offsetof(AllCapsRecord, cap261), AllCapsKind::kValue, 41, 6, 0},
    {64, offsetof(AllCapsRecord, cap64), AllCapsKind::kValue, 42, 6, 0},
    {262, offsetof(AllCapsRecord, cap262), AllCapsKind::kValue, 42, 6, 0},
    {263, offsetof(AllCapsRecord, cap263), AllCapsKind::kValue, 42, 6, 0},
    {65, offsetof(AllCapsRecord, cap65), AllCapsKind::kValue, 43, 6, 0},
    {264, offsetof(AllCapsRecord, cap264), AllCapsKind::kValue, 43, 6, 0},
    {265, offsetof(AllCapsRecord, cap265), AllCapsKind::kValue, 43, 6, 0},
    {270, offsetof(AllCapsRecord, cap270), AllCapsKind::kValue, 258, 6, 0},
    {266, offsetof(AllCapsRecord, count266), AllCapsKind::kValues, 259, 6, 0},
    {267, offsetof(AllCapsRecord, count267), AllCapsKind::kNames64, 259, 6, 0},
    {268, offsetof(AllCapsRecord, count268), AllCapsKind::kValues, 260, 6, 0},
    {269, offsetof(AllCapsRecord, count269), AllCapsKind::kNames64, 260, 6, 0},
    {271, offsetof(AllCapsRecord, count271), AllCapsKind::kValues, 261, 6, 0},
    {272, offsetof(AllCapsRecord, count272), AllCapsKind::kNames64, 261, 6, 0},
    {69, offsetof(AllCapsRecord, cap69), AllCapsKind::kValue, 45, 6, 0},
    {273, offsetof(AllCapsRecord, cap273), AllCapsKind::kValue, 263, 6, 0},
    {274, offsetof(AllCapsRecord, cap274), AllCapsKind::kValue, 264, 6, 0},
    {275, offsetof(AllCapsRecord, count275), AllCapsKind::kValues, 264, 6, 0},
    {70, offsetof(AllCapsRecord, cap70), AllCapsKind::kValue, 46, 6, 0},
    {71, offsetof(AllCapsRecord, cap71), AllCapsKind::kValue, 47, 6, 0},
    {72, offsetof(AllCapsRecord, cap72), AllCapsKind::kValue, 48, 6, 0},
    {73, offsetof(AllCapsRecord, cap73), AllCapsKind::kValue, 49, 6, 0},
    {74, offsetof(AllCapsRecord, cap74), AllCapsKind::kValue, 50, 6, 0},
    {75, offsetof(AllCapsRecord, count75), AllCapsKind::kValues, 51, 6, 0},
    {76, offsetof(AllCapsRecord, cap76), AllCapsKind::kValue, 19, 6, 0},
    {77, offsetof(AllCapsRecord, count77), AllCapsKind::kValues, 16, 6, 0},
    {78, offsetof(AllCapsRecord, cap78), AllCapsKind::kValue, 16, 6, 0},
    {79, offsetof(AllCapsRecord, cap79), AllCapsKind::kValue, 47, 6, 0},
    {80, offsetof(AllCapsRecord, cap80), AllCapsKind::kValue, 52, 6, 0},
    {81, offsetof(AllCapsRecord, cap81), AllCapsKind::kValue, 53, 6, 0},
    {82, offsetof(AllCapsRecord, cap82), AllCapsKind::kValue, 54, 6, 0},
    {84, offsetof(AllCapsRecord, cap84), AllCapsKind::kValue, 55, 6, 0},
    {85, offsetof(AllCapsRecord, count85), AllCapsKind::kValues, 56, 6, 0},
    {86, offsetof(AllCapsRecord, count86), AllCapsKind::kNames64, 56, 6, 0},
    {87, offsetof(AllCapsRecord, cap87), AllCapsKind::kValue, 57, 6, 0},
    {88, offsetof(AllCapsRecord, cap88), AllCapsKind::kValue, 58, 6, 0},
    {89, offsetof(AllCapsRecord, cap89), AllCapsKind::kValue, 59, 6, 0},
    {90, offsetof(AllCapsRecord, cap90), AllCapsKind::kValue, 59, 6, 0},
    {91, offsetof(AllCapsRecord, cap91), AllCapsKind::kValue, 59, 6, 0},
    {92, offsetof(AllCapsRecord, count92), AllCapsKind::kValues, 60, 6, 0},
    {93, offsetof(AllCapsRecord, count93), AllCapsKind::kValues, 61, 6, 0},
    {94, offsetof(AllCapsRecord, cap94), AllCapsKind::kValue, 62, 6, 0},
    {95, offsetof(AllCapsRecord, cap95), AllCapsKind::kValue, 63, 6, 0},
    {96, offsetof(AllCapsRecord, cap96), AllCapsKind::kValue, 64, 6, 0},
    {97, offsetof(AllCapsRecord, cap97), AllCapsKind::kValue, 65, 6, 0},
    {98, offsetof(AllCapsRecord, cap98), AllCapsKind::kValue, 66, 6, 0},
    {99, offsetof(AllCapsRecord, cap99), AllCapsKind::kValue, 67, 6, 0},
    {100, offsetof(AllCapsRecord, cap100), AllCapsKind::kValue, 67, 6, 0},
    {108, offsetof(AllCapsRecord, cap108), AllCapsKind::kValue, 68, 6, 0},
    {109, offsetof(AllCapsRecord, count109), AllCapsKind::kValues, 68, 6, 0},
    {110, offsetof(AllCapsRecord, cap110), AllCapsKind::kValue, 69, 6, 0},
    {111, offsetof(AllCapsRecord, cap111), AllCapsKind::kValue, 70, 6, 0},
    {112, offsetof(AllCapsRecord, cap112), AllCapsKind::kValue, 71, 6, 0},
    {113, offsetof(AllCapsRecord, cap113), AllCapsKind::kValue, 71, 6, 112},
    {114, offsetof(AllCapsRecord, cap114), AllCapsKind::kValue, 71, 6, 112},
    {115, offsetof(AllCapsRecord, cap115), AllCapsKind::kValue, 71, 6, 112},
    {116, offsetof(AllCapsRecord, cap116), AllCapsKind::kValue, 71, 6, 112},
    {117, offsetof(AllCapsRecord, cap117), AllCapsKind::kValue, 72, 6, 0},
    {118, offsetof(AllCapsRecord, cap118), AllCapsKind::kValue, 73, 6, 0},
    {119, offsetof(AllCapsRecord, cap119), AllCapsKind::kValue, 74, 6, 0},
    {120, offsetof(AllCapsRecord, cap120), AllCapsKind::kValue, 75, 6, 0},
    {121, offsetof(AllCapsRecord, cap121), AllCapsKind::kValue, 76, 6, 0},
    {122, offsetof(AllCapsRecord, cap122), AllCapsKind::kValue, 77, 6, 0},
    {123, offsetof(AllCapsRecord, cap123), AllCapsKind::kValue, 78, 6, 0},
    {83, offsetof(AllCapsRecord, cap83), AllCapsKind::kValue, 10, 6, 0},
    {276, offsetof(AllCapsRecord, cap276), AllCapsKind::kValue, 265, 6, 0},
    {277, offsetof(AllCapsRecord, count277), AllCapsKind::kValues, 266, 6, 0},
    {278, offsetof(AllCapsRecord, count278), AllCapsKind::kValues, 267, 6, 0},
    {279, offsetof(AllCapsRecord, count279), AllCapsKind::kNames64, 267, 6, 0},
    {280, offsetof(AllCapsRecord, cap280), AllCapsKind::kValue, 268, 6, 0},
    {281, offsetof(AllCapsRecord, count281), AllCapsKind::kValues, 269, 6, 0},
    {282, offsetof(AllCapsRecord, count282), AllCapsKind::kNames64, 269, 6, 0},
    {126, offsetof(AllCapsRecord, cap126), AllCapsKind::kValue, 79, 6, 0},
};

// Records live below 2 GiB so that their address fits the export's result.
constexpr uintptr_t kLowFirst = 0x10000000, kLowEnd = 0x7FFF0000, kLowStep = 0x10000;
// The table does not grow: with 64 records alive the next build gives null until one is freed.
constexpr int kLiveRecords = 64;
// The live records; a slot is claimed and cleared with one atomic exchange,
// so two threads never free one record twice.
std::atomic<AllCapsRecord*> g_live[kLiveRecords] = {};
// Only a hint where to search. Two threads may load the same value; VirtualAlloc then gives the
// address to one of them and the other steps on.
std::atomic<uintptr_t> g_next{kLowFirst};

// Pages at a free address below 2 GiB, searched from where the last one went.
AllCapsRecord* AllocLow() {
  // The first search starts at 0x10000000; if that address is free, the next search starts at
  // 0x10010000. The 64 KiB step is the granularity at which Windows reserves address space.
  const uintptr_t start = g_next.load();
  uintptr_t at = start;
  do {
    void* p = VirtualAlloc(reinterpret_cast<void*>(at), sizeof(AllCapsRecord), MEM_COMMIT | MEM_RESERVE,
                           PAGE_READWRITE);
    at += kLowStep;
    // Wrapping before the loop test lets the search try each step once and stop when it is back at
    // the start. That needs a start on the same grid, which holds because g_next only receives
    // values stepped from kLowFirst.
    if (at >= kLowEnd) at = kLowFirst;
    if (p) {
      g_next.store(at);
      std::memset(p, 0, sizeof(AllCapsRecord));
      return static_cast<AllCapsRecord*>(p);
    }
  } while (at != start);
  return nullptr;
}

// Gives a record only once it has a slot. QryFreeAllCaps acts on nothing but records in the table,
// so one handed out without a slot could not be released through it.
AllCapsRecord* AllocRecord() {
  AllCapsRecord* record = AllocLow();
  if (!record) return nullptr;
  for (auto& slot : g_live) {
    // Set anew for each slot: a failed exchange writes the slot's pointer into it, and the next
    // try would then look for that pointer instead of a free slot.
    AllCapsRecord* empty = nullptr;
    if (slot.compare_exchange_strong(empty, record)) return record;
  }
  // No slot was free, so the pages go back at once; nothing else refers to them yet.
  VirtualFree(record, 0, MEM_RELEASE);
  return nullptr;
}

// Takes the record out of the live table; false when it is not there.
bool Withdraw(const void* record) {
  // The pointer is compared but not read, so one that is not in the table simply gives false. The
  // exchange succeeds for one caller, who then owns the record and must free it.
  for (auto& slot : g_live) {
    AllCapsRecord* live = slot.load();
    if (record && live == record && slot.compare_exchange_strong(live, nullptr)) return true;
  }
  return false;
}

BYTE* Field(AllCapsRecord* r, size_t offset) { return reinterpret_cast<BYTE*>(r) + offset; }

// Whether the status item's bit is set in the bitmap copy of `bytes` bytes.
bool StatusSet(const BYTE* bitmap, LONG bytes, DWORD status) {
  // Items count from 1, highest bit first: item 10 is byte 1, mask 0x40, and item 257 is byte 32,
  // mask 0x80, so it needs a bitmap of at least 33 bytes. For item 0 the subtraction wraps, but
  // the test below rejects it before the bitmap is indexed.
  const DWORD byte = (status - 1) / 8;
  return status >= 1 && static_cast<LONG>(byte) < bytes && (bitmap[byte] & (0x80 >> ((status - 1) % 8))) != 0;
}

// A kind not named here counts as a list. A new kind kept inside the record must be added, or
// FillList would ask for it as an array and QryFreeAllCaps would take bytes near it for a pointer.
bool IsList(AllCapsKind k) {
  return k != AllCapsKind::kValue && k != AllCapsKind::kPair16 && k != AllCapsKind::kPair32;
}

// Asks a list entry; false fails the build.
bool FillList(AllCapsRecord* r, const AllCapsEntry& e, AllCapsAsk ask, void* self) {
  // The callback is asked twice: with null and 0 for the number of elements, then with an array of
  // that size. Both sizes count elements, not bytes.
  const LONG count = ask(self, e.id, nullptr, 0);
  // Entry 31 is the gate of these two, so they are asked only after it gave a nonzero answer. An
  // empty list then ends the whole build, where other lists would just stay empty.
  if ((e.id == 32 || e.id == 33) && count < 1) return false;
  // A list the printer cannot give (an option its model lacks) leaves its entry
  // empty; the rest of the record still holds.
  if (count <= 0) return true;
  const DWORD element = QryAllCapsElementBytes(e.kind);
  // Counts are bounded by what an answer can sensibly hold: a list of more than
  // 64 Ki elements is refused rather than allocated.
  if (count > 0x10000) return false;
  // The largest request is 65536 elements of 260 bytes, 17039360 bytes in all. GPTR clears the
  // array, so elements the second answer leaves unwritten read as zero.
  void* array = GlobalAlloc(GPTR, static_cast<SIZE_T>(count) * element);
  if (!array) return false;
  const LONG again = ask(self, e.id, array, static_cast<DWORD>(count));
  // The second answer may be smaller than the first, and it is the one stored. Zero, a negative
  // number or more than the array holds fails the build. The array is freed here because the
  // record does not point to it yet.
  if (again < 1 || again > count) {
    GlobalFree(array);
    return false;
  }
  const INT32 n = again;
  std::memcpy(Field(r, e.offset), &n, sizeof n);
  // The pointer lies on the next 8-byte boundary after the 4-byte count: a count at offset 464 has
  // it at 472 after 4 bytes of padding, and a count at 468 has it at 472 directly. QryFreeAllCaps
  // finds it by the same expression, so the two must change together.
  std::memcpy(Field(r, e.offset + (e.offset % 8 == 0 ? 8 : 4)), &array, sizeof array);
  return true;
}

// A negative answer does not fail the build here: -1 goes into a kValue field as -1.
void PutValue(AllCapsRecord* r, const AllCapsEntry& e, LONG answer, const BYTE* pair) {
  if (e.kind == AllCapsKind::kValue) {
    const INT32 v = answer;
    std::memcpy(Field(r, e.offset), &v, sizeof v);
  } else if (e.kind == AllCapsKind::kPair16) {
    // The low word goes first: an answer of 0x00640032 is stored as 50, then 100.
    const int16_t v[2] = {static_cast<int16_t>(answer & 0xFFFF),
                          static_cast<int16_t>((answer >> 16) & 0xFFFF)};
    std::memcpy(Field(r, e.offset), v, sizeof v);
  } else {
    // Two 32-bit numbers do not fit the LONG result, so the callback writes them to the buffer and
    // its result is not used.
    std::memcpy(Field(r, e.offset), pair, 8);
  }
}

}  // namespace

// The table is static, so the caller must not free it. It is in asking order, not id order (127
// follows 5), and a gate has to stand before the entries that name it.
const AllCapsEntry* QryAllCapsEntries(size_t* count) {
  if (count) *count = sizeof kEntries / sizeof kEntries[0];
  return kEntries;
}

DWORD QryAllCapsElementBytes(AllCapsKind kind) {
  switch (kind) {
    case AllCapsKind::kPairs:
      return sizeof(AllCapsPair);
    case AllCapsKind::kNames24:
      return 24;
    case AllCapsKind::kNames64:
      return 64;
    case AllCapsKind::kNames260:
      return 260;
    default:
      // The element size of kValues. The kinds that are no lists land here too, but FillList,
      // which sizes arrays by this, is not called for them.
      return sizeof(DWORD);
  }
}

// The answer is a snapshot and does not hold the record, which another thread may free right
// after. A record counts as live from the start of its build, before it is filled.
bool QryIsLiveAllCaps(const void* record) {
  for (const auto& slot : g_live)
    if (record && slot.load() == record) return true;
  return false;
}

void QryFreeAllCaps(AllCapsRecord* record) {
  // The record leaves the table before anything is released, so of two calls for it, even at the
  // same time, only one gets past this line.
  if (!Withdraw(record)) return;
  // Null when the build failed before the bitmap was allocated; GlobalFree ignores a null handle.
  GlobalFree(record->statusBitmap);
  // The walk ignores the level the record was built for. Entries that were skipped or had empty
  // lists still hold the null of the cleared pages.
  for (const AllCapsEntry& e : kEntries) {
    if (!IsList(e.kind)) continue;
    void* array = nullptr;
    std::memcpy(&array, Field(record, e.offset + (e.offset % 8 == 0 ? 8 : 4)), sizeof array);
    if (array) GlobalFree(array);
  }
  // The pages go last because the array pointers are read from them. MEM_RELEASE requires a size
  // of 0 and frees the whole reservation.
  VirtualFree(record, 0, MEM_RELEASE);
}

AllCapsRecord* QryBuildAllCaps(LONG level, AllCapsAsk ask, void* self) {
  if (!ask) return nullptr;
  AllCapsRecord* r = AllocRecord();
  if (!r) return nullptr;
  // Query 0 gives the status bitmap and its size in bytes. The limit of 64 bytes covers items 1 to
  // 512.
  const LONG size = ask(self, 0, nullptr, 0);
  bool ok = size >= 1 && size <= 64;
  if (ok) {
    r->statusBitmap = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(size)));
    // The second answer must repeat the size exactly, since StatusSet uses that size as the bound
    // of the bitmap.
    ok = r->statusBitmap && ask(self, 0, r->statusBitmap, static_cast<DWORD>(size)) == size;
  }
  for (const AllCapsEntry& e : kEntries) {
    // Tested before the bitmap is used, which may be null after a failure above. A list that fails
    // in one pass also ends the loop here in the next.
    if (!ok) break;
    // A skipped entry keeps its zeros. At level 6 the entries of level 0 and 6 pass and those of
    // 14 and 16 do not, whatever the bitmap says.
    if (e.level > level || !StatusSet(r->statusBitmap, size, e.status)) continue;
    if (e.gate) {
      // The gate's own entry was asked just before; it is read from the record.
      const AllCapsEntry* g = nullptr;
      for (const AllCapsEntry& x : kEntries)
        if (x.id == e.gate) g = &x;
      INT32 answer = 0;
      if (g) std::memcpy(&answer, Field(r, g->offset), sizeof answer);
      // Zero also means that the gate itself was skipped, so entries 35 to 38 stay out when 34 was
      // not asked or answered 0. A negative answer lets them through. A gate must be a kValue
      // entry, whose offset holds the answer as an INT32.
      if (answer == 0) continue;
    }
    if (IsList(e.kind)) {
      ok = FillList(r, e, ask, self);
      continue;
    }
    // Cleared for each entry, so a kPair32 query that writes nothing stores two zeros.
    BYTE pair[8] = {};
    // Single answers are asked for with a size of 1 even when the buffer is null; null with 0 is
    // how FillList asks for a count.
    const LONG answer = ask(self, e.id, e.kind == AllCapsKind::kPair32 ? pair : nullptr, 1);
    PutValue(r, e, answer, pair);
  }
  if (ok) return r;
  // This works at any stage of the build: the slot was claimed first, arrays already stored are
  // found by their pointers, and the rest are null.
  QryFreeAllCaps(r);
  return nullptr;
}

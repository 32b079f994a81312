// The print stream of a PDEV: stream blocks around the command texts and the
// page's display list, which the drawing code queues record by record in
// memory chunks and which leaves through the write hook of the output library
// (or of the first filter) in pieces of at most 4,096 bytes.
#pragma once

#include "platform/win32.h"

struct PdevRecord;
struct DriverContext;

// Stream block types.
enum StreamBlockType : BYTE {
  kBlockPageStart = 0xF0,    // page-start marker, no data
  kBlockPageTrailer = 0xF1,  // the page's PageEnd text
  kBlockJobText = 0xF3,      // JobStart text, job-name line, notification line
  kBlockPageText = 0xF4,     // the page's PageStart text
  kBlockDisplayList = 0xF5,  // a run of display-list bytes
  kBlockDevmode = 0xF7,      // the device mode of the settings
};
inline constexpr DWORD kStreamBlockHeader = 8;
inline constexpr DWORD kOutWritePiece = 4096;
inline constexpr DWORD kDlChunkBytes = 10240;
inline constexpr DWORD kDlFlushThreshold = 1048576;

// One chunk of the display-list queue; its data follows the header. A chunk
// may start with bytes lent by the caller (a band's rows), which leave from
// where they lie, before the chunk's own data.
struct DlChunk {
  DlChunk* next;
  BYTE* free;  // next free byte
  BYTE* end;   // end of the data
  const BYTE* lent;
  SIZE_T lentBytes;
  BYTE* Data() { return reinterpret_cast<BYTE*>(this + 1); }
};
static_assert(sizeof(DlChunk) == 5 * sizeof(void*), "chunk header");

// The write entry of the output: the output library's DrvSplWritePrinter or
// the filter's Write. Success only when it answers non-zero and reports every
// byte written.
using OutWriteHook = BOOL(WINAPI*)(HANDLE handle, LPVOID bytes, DWORD count, LPDWORD written);

// A producer of command text: with no buffer it stores the text's length;
// with `capacity` set to that length and a buffer of capacity + 1 bytes it
// writes the text and a terminating zero. Negative on failure.
using OutTextProducer = int (*)(DriverContext* ctx, int capacity, char* buffer, int* length);

struct OutStream {
  PdevRecord* pdev;
  struct {
    DlChunk chunk;
    BYTE data[kDlChunkBytes];
  } first;
  DlChunk* head;
  DlChunk* current;
  DWORD queued;    // bytes reserved since the last flush
  LONG records;    // records reserved since the last flush
  DWORD flushes;   // queues written out so far
  HMODULE module;  // the output library or first filter file
  DWORD64 handle;  // the output library's spool handle or the filter's handle
  OutWriteHook hook;
};

// Back to the empty inline chunk (chunks that were linked are not freed).
void DlReset(OutStream* s);
// Reserves n bytes (a multiple of 4) for a record; null when no memory or a
// flush on the way failed.
BYTE* DlAllocRecord(OutStream* s, DWORD n);
// Queues n bytes (a multiple of 4) of a record that stay where they are: they
// are written from `bytes` at the next flush, so they must stay unchanged
// until then. FALSE when no memory or a flush on the way failed.
BOOL DlLendRecord(OutStream* s, const BYTE* bytes, DWORD n);
// Gives back the unfilled end of the record reserved last.
void DlTrimRecord(OutStream* s, BYTE* end);
// Where the queue stands before a record of several reservations, so that a
// record whose later part cannot be reserved is taken back whole.
struct DlMark {
  DlChunk* chunk;
  BYTE* free;
  DWORD queued;
  LONG records;
  DWORD flushes;
};
// Takes the queue back to the mark. When the record's first part has been
// written out already the page cannot be completed: the PDEV is marked
// write-failed (nothing more leaves) and FALSE returned.
BOOL DlTakeBack(OutStream* s, const DlMark& mark);
// Writes the queue as 0xF5 blocks and empties it; TRUE when nothing was queued.
BOOL DlFlush(OutStream* s);
BOOL DlWriteChunks(OutStream* s);
void DlFreeChunks(OutStream* s);
// Writes bytes through the hook in pieces of at most 4,096 bytes; a failed
// piece marks the PDEV write-failed.
BOOL OutWrite(OutStream* s, const void* bytes, DWORD n);
// Flushes the queue, then writes the application's bytes.
BOOL OutPassThrough(OutStream* s, const void* bytes, DWORD n);
// One block of command text from a producer.
BOOL OutPutTextBlock(OutStream* s, DriverContext* ctx, BYTE type, OutTextProducer producer);
BOOL OutPutJobHeader(OutStream* s, DriverContext* ctx);
BOOL OutPutPageHeader(OutStream* s, DriverContext* ctx);
BOOL OutPutPageTrailer(OutStream* s, DriverContext* ctx);
// One block of given bytes (header and data in one write).
BOOL OutPutBlock(OutStream* s, BYTE type, const void* data, DWORD length);
// The 8-byte header of a block.
void OutBlockHeader(BYTE* header, BYTE type, DWORD length);

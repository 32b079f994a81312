/*
 * Queues display-list records in a chain of chunks and sends them, like the text and data blocks,
 * through the stream's write hook. Records are reserved or lent at the chain's end; DlFlush writes
 * the chunks as blocks, frees the linked ones and starts again with the inline chunk, which
 * DlReset must have set up first. OutWrite makes every write, and a failed piece marks the PDEV,
 * so later flushes send no records. The OutPut functions do not flush: their blocks leave ahead of
 * records still queued.
 */
#include "gr64/stream/out_stream.h"

#include <cstring>

#include "gr64/jobcmd/job_commands.h"
#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"

// The length counts the data without these 8 bytes, in the machine's byte order: 300 bytes of type
// 0xF5 give F5 00 00 00 2C 01 00 00.
void OutBlockHeader(BYTE* header, BYTE type, DWORD length) {
  header[0] = type;
  header[1] = header[2] = header[3] = 0;
  std::memcpy(header + 4, &length, 4);
}

void DlReset(OutStream* s) {
  DlChunk* c = &s->first.chunk;
  c->next = nullptr;
  c->free = c->Data();
  c->end = c->Data() + kDlChunkBytes;
  c->lent = nullptr;
  c->lentBytes = 0;
  // The flush count is left alone, because DlTakeBack compares it to tell whether a mark is out of
  // date.
  s->head = s->current = c;
  s->queued = 0;
  s->records = 0;
}

BYTE* DlAllocRecord(OutStream* s, DWORD n) {
  DlChunk* c = s->current;
  // A record never ends exactly at a chunk's end.
  if (static_cast<SIZE_T>(c->end - c->free) <= n) {
    if (s->queued > kDlFlushThreshold && !DlFlush(s)) return nullptr;
    // Rounds up to whole chunks: 10,241 bytes get 20,480. For n = 0 the subtraction wraps, so the
    // next line sets one chunk.
    DWORD capacity = ((n - 1) / kDlChunkBytes + 1) * kDlChunkBytes;
    if (n == 0) capacity = kDlChunkBytes;
    auto* fresh = static_cast<DlChunk*>(PoolAlloc(s->pdev->pool, sizeof(DlChunk) + capacity));
    if (!fresh) return nullptr;
    fresh->next = nullptr;
    fresh->free = fresh->Data();
    fresh->end = fresh->Data() + capacity;
    fresh->lent = nullptr;
    fresh->lentBytes = 0;
    // Links through s->current, not c: a flush above may have freed the chunk c points to.
    s->current->next = fresh;
    s->current = fresh;
    c = fresh;
  }
  BYTE* record = c->free;
  c->free += n;
  s->queued += n;
  s->records += 1;
  return record;
}

BOOL DlLendRecord(OutStream* s, const BYTE* bytes, DWORD n) {
  if (s->queued > kDlFlushThreshold && !DlFlush(s)) return FALSE;
  // A chunk of its own with no room of its own: whatever follows goes into
  // the next chunk.
  auto* lent = static_cast<DlChunk*>(PoolAlloc(s->pdev->pool, sizeof(DlChunk)));
  if (!lent) return FALSE;
  lent->next = nullptr;
  lent->free = lent->end = lent->Data();
  lent->lent = bytes;
  lent->lentBytes = n;
  s->current->next = lent;
  s->current = lent;
  // Lent bytes count as queued, or DlFlush would take a queue of lent rows alone for empty.
  s->queued += n;
  s->records += 1;
  return TRUE;
}

// Rounds the used length up to a multiple of 4, so 13 bytes keep 16. An end outside the current
// chunk's used part changes nothing, and queued still counts the full reservation.
void DlTrimRecord(OutStream* s, BYTE* end) {
  DlChunk* c = s->current;
  if (end < c->Data() || end > c->free) return;
  SIZE_T used = static_cast<SIZE_T>(end - c->Data());
  c->free = c->Data() + ((used + 3) & ~static_cast<SIZE_T>(3));
}

BOOL DlTakeBack(OutStream* s, const DlMark& mark) {
  // After a flush the marked chunk may be freed, so the mark's pointers must not be followed.
  if (mark.flushes != s->flushes) {
    s->pdev->state |= kPdevWriteFailed;
    return FALSE;
  }
  DlChunk* c = mark.chunk->next;
  while (c) {
    DlChunk* next = c->next;
    PoolFree(s->pdev->pool, c);
    c = next;
  }
  mark.chunk->next = nullptr;
  mark.chunk->free = mark.free;
  s->current = mark.chunk;
  s->queued = mark.queued;
  s->records = mark.records;
  return TRUE;
}

BOOL DlWriteChunks(OutStream* s) {
  PdevRecord* pdev = s->pdev;
  // A page whose display list was cut off in the middle of a record sends
  // nothing more.
  if (pdev->state & kPdevWriteFailed) return FALSE;
  // The first page of a pass-through document carries only what the
  // application sends itself.
  if (pdev->passThrough && pdev->pageCount == 1) return TRUE;
  for (DlChunk* c = s->head; c; c = c->next) {
    DWORD own = static_cast<DWORD>(c->free - c->Data());
    DWORD lent = static_cast<DWORD>(c->lentBytes);
    BYTE header[kStreamBlockHeader];
    OutBlockHeader(header, kBlockDisplayList, lent + own);
    if (!OutWrite(s, header, sizeof header)) return FALSE;
    if (lent && !OutWrite(s, c->lent, lent)) return FALSE;
    if (own && !OutWrite(s, c->Data(), own)) return FALSE;
  }
  return TRUE;
}

void DlFreeChunks(OutStream* s) {
  // The head is the chunk inside OutStream, not a pool block, so freeing starts after it.
  DlChunk* c = s->head->next;
  while (c) {
    DlChunk* next = c->next;
    PoolFree(s->pdev->pool, c);
    c = next;
  }
  s->head->next = nullptr;
}

BOOL DlFlush(OutStream* s) {
  if (s->queued == 0) return TRUE;
  // Counted before writing, so older marks go stale even if the write fails; the chunks are freed
  // then too.
  s->flushes += 1;
  BOOL ok = DlWriteChunks(s);
  DlFreeChunks(s);
  DlReset(s);
  return ok;
}

// 10,000 bytes leave as 4,096, 4,096 and 1,808. Without a module or hook nothing is sent and the
// answer is TRUE.
BOOL OutWrite(OutStream* s, const void* bytes, DWORD n) {
  const BYTE* p = static_cast<const BYTE*>(bytes);
  while (n > 0) {
    DWORD piece = n < kOutWritePiece ? n : kOutWritePiece;
    if (s->module && s->hook) {
      DWORD written = 0;
      BOOL ok = s->hook(reinterpret_cast<HANDLE>(s->handle), const_cast<BYTE*>(p), piece, &written);
      if (!ok || written != piece) {
        s->pdev->state |= kPdevWriteFailed;
        return FALSE;
      }
    }
    p += piece;
    n -= piece;
  }
  return TRUE;
}

BOOL OutPassThrough(OutStream* s, const void* bytes, DWORD n) { return DlFlush(s) && OutWrite(s, bytes, n); }

BOOL OutPutBlock(OutStream* s, BYTE type, const void* data, DWORD length) {
  auto* block = static_cast<BYTE*>(PoolAlloc(s->pdev->pool, kStreamBlockHeader + length + 4));
  if (!block) return FALSE;
  OutBlockHeader(block, type, length);
  if (length) std::memcpy(block + kStreamBlockHeader, data, length);
  BOOL ok = OutWrite(s, block, kStreamBlockHeader + length);
  PoolFree(s->pdev->pool, block);
  return ok;
}

BOOL OutPutTextBlock(OutStream* s, DriverContext* ctx, BYTE type, OutTextProducer producer) {
  int length = 0;
  if (producer(ctx, 0, nullptr, &length) < 0 || length < 0) return FALSE;
  // The 12 extra bytes hold the 8-byte header and the terminating zero, which is not sent, with 3
  // to spare.
  auto* block = static_cast<BYTE*>(PoolAlloc(s->pdev->pool, static_cast<SIZE_T>(length) + 12));
  if (!block) return FALSE;
  OutBlockHeader(block, type, static_cast<DWORD>(length));
  int written = 0;
  // The header already states the first pass's length, so a second pass of another length must
  // fail.
  BOOL ok = producer(ctx, length, reinterpret_cast<char*>(block + kStreamBlockHeader), &written) >= 0 &&
            written == length;
  if (ok) ok = OutWrite(s, block, kStreamBlockHeader + static_cast<DWORD>(length));
  PoolFree(s->pdev->pool, block);
  return ok;
}

BOOL OutPutJobHeader(OutStream* s, DriverContext* ctx) {
  return OutPutTextBlock(s, ctx, kBlockJobText, JobCmdJobStartText);
}

BOOL OutPutPageHeader(OutStream* s, DriverContext* ctx) {
  if (!OutPutTextBlock(s, ctx, kBlockPageText, JobCmdPageStartText)) return FALSE;
  BYTE marker[kStreamBlockHeader];
  OutBlockHeader(marker, kBlockPageStart, 0);
  return OutWrite(s, marker, sizeof marker);
}

BOOL OutPutPageTrailer(OutStream* s, DriverContext* ctx) {
  return OutPutTextBlock(s, ctx, kBlockPageTrailer, JobCmdPageEndText);
}

// Reading a model description: the read cursor over the file's bytes and the
// statement reader that cuts the text into keyword, option word, qualifier
// word and value.
#pragma once

#include <cstdint>

#include "common/description/desc_text_buffer.h"
#include "platform/win32.h"

// Status of every reading step.
enum DescStatus : int {
  kDescStatusRead = 0,       // a statement (or step) was read
  kDescStatusEnd = 1,        // end of the text
  kDescStatusMalformed = 3,  // the statement is malformed and skipped
  kDescStatusNoMemory = 4,   // a buffer could not grow
  kDescStatusTooLong = 5,    // a part of the statement is longer than kDescMaxStatementBytes
};

// How deep parentheses and braces may nest in one value; deeper values are
// malformed.
constexpr int kDescMaxNesting = 64;

struct DescReader {
  const uint8_t* base;    // the whole text
  const uint8_t* next;    // the next byte
  uint32_t left;          // bytes not yet read
  void* view;             // mapped view of the file, released by DescReaderClose
  HGLOBAL copy;           // the bytes of a small file read whole, freed by DescReaderClose
  uint8_t leadBytes[32];  // lead bytes of the ANSI code page, one bit each
};

// A reader over a caller's bytes (kept by the caller until the reader is closed).
void DescReaderOpenMemory(DescReader* reader, const void* bytes, uint32_t size);
// Opens the whole file: a file up to kDescReadWholeLimit bytes is read into a
// block of its own (cheaper than a mapping), a larger one is mapped read-only.
// The handles are closed at once, the bytes stay until DescReaderClose. False
// when the file cannot be opened or read, is empty, larger than 4 GB or
// cannot be mapped. `lastWrite`, when
// given, receives the file's last-write time (of the same open as the bytes).
inline constexpr DWORD kDescReadWholeLimit = 4u << 20;
bool DescReaderOpenFile(DescReader* reader, LPCWSTR path, FILETIME* lastWrite = nullptr);
void DescReaderClose(DescReader* reader);

// Hands out the next byte: kDescStatusRead, or kDescStatusEnd when none is left.
int DescReadByte(DescReader* reader, uint8_t* byte);

// Reads the next statement into the four buffers of `st`.
//
// A statement begins with `*` in the first column of a line (`*%` starts a
// comment line), carries a keyword, up to two words and, after a colon, a
// value that runs to the first line end outside quotes, parentheses and
// braces. The value text is kept raw (quotes, `%` escapes and line ends inside
// brackets stay in it); the line end that ends it is not kept. A statement
// that the end of the text cuts short is read as if a line end followed;
// one that the end leaves inside quotes or brackets is malformed. A part longer
// than kDescMaxStatementBytes stops the reading (kDescStatusTooLong).
int DescReadStatement(DescStatement* st, DescReader* reader);

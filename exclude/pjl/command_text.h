// PJL command text of the constraint interface: the growable text buffer, the
// reader of one "@PJL SET NAME = VALUE" line, the writer of lines, and the
// comparison of command blocks into a change list and a new command base.
//
// Command text comes from outside programs: the reader never writes past its
// 272-byte name and value buffers (a longer name is a syntax error, a longer
// value is kept cut) and never reads past the text's terminating NUL.
#pragma once

#include "platform/win32.h"

struct PjlLinkedLine;

// A growable 8-bit text, zero-filled when allocated.
struct ExcText {
  INT32 capacity;
  INT32 length;
  char* bytes;
};
inline constexpr INT32 kExcTextStep = 4096;
// Name and value buffers of the line reader: 271 characters and a NUL.
inline constexpr int kExcTokenSize = 272;

int ExcTextInit(ExcText* text);                   // 0, or -1 (capacity 0) without memory
int ExcTextReserve(ExcText* text, INT32 bytes);   // room for `bytes` more after length; 0 / -1
int ExcTextAppend(ExcText* text, const char* s);  // with its NUL after length; 0 / -1
int ExcTextAppendChar(ExcText* text, char c);     // 0 / -1
void ExcTextFree(ExcText* text);

// Skips blanks (space, tab), copies one token (up to a blank, a line end or the
// NUL) into `dest` of `capacity` bytes and returns the position after it; null
// when the token does not fit (nothing beyond `capacity` is written).
const char* ExcScanToken(char* dest, size_t capacity, const char* src);

// Reads one "@PJL SET NAME = VALUE" line ending in CR LF into `name` and
// `value` (kExcTokenSize bytes each). A value in double quotes that close on
// the line may hold blanks (the quotes stay in the value). Bytes consumed
// through the LF; 0 at the end of the text (or without text or buffers); -1 on
// a syntax error.
int ExcParseSetLine(const char* text, char* name, char* value);

// The value of the block's first line for `name` (empty when there is none);
// returns the bytes of the lines before that line. `found` (optional) tells
// whether there was one. Reading stops at a syntax error.
int ExcFindSetLine(const char* block, const char* name, char* value, bool* found = nullptr);

// Appends "@PJL SET NAME = VALUE " CR LF; 0. A name or value that holds a
// control character (a byte below 32, or 127: CR and LF would end the line and
// start a command of the caller's choosing) is refused, as is a line that
// cannot be written whole: -1, and the text is as it was.
int ExcEmitSetLine(ExcText* text, const char* name, const char* value);
// Appends one line per entry that has both a name and a value; -1 when one
// of them was refused or could not be written.
int ExcEmitLinkedLines(ExcText* text, const PjlLinkedLine* lines);

// Appends the lines of `newBlock` whose value the caller has to learn: a value
// that differs from the base's (unless the caller requested exactly it), and a
// requested value the new block does not hold. Names the base lacks are never
// reported. `requested` is one line, or null. 0; -1 when a line could not be
// written or memory ran out (the text then holds the lines before it): the
// list is incomplete.
int ExcDiffLines(ExcText* text, const char* base, const char* newBlock, const char* requested);

// Appends the new command base: every base line with its new value when the new
// block has one; else a job-command variable's line with the requested value
// (the old one when the request is for another name) when a request is given;
// other lines are dropped. 0; -1 as ExcDiffLines.
int ExcMergeCommandBase(ExcText* text, const char* base, const char* newBlock, const char* requested);

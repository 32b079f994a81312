// Filling texts of the user-interface resource library: a bounded writer
// into a caller's buffer, and the substitution of inserts into a message
// format read from the library. A format from the library is outside text:
// its conversions take the inserts given, in order, and never more (a
// conversion without an insert writes nothing, or 0 for a number).
#pragma once

#include "platform/win32.h"

// Appends to a terminated text of `capacity` characters, cutting what does
// not fit; the text stays terminated.
class UiTextWriter {
 public:
  UiTextWriter(WCHAR* buffer, DWORD capacity, bool append = false);
  void Put(WCHAR c);
  void Put(const WCHAR* text, DWORD maxChars = 0xFFFFFFFF);
  DWORD Length() const { return length_; }

 private:
  WCHAR* buffer_;
  DWORD capacity_;
  DWORD length_ = 0;
};

// One insert: a text, or a number when `text` is null.
struct UiResInsert {
  const WCHAR* text;
  DWORD number;
};

// The format with its conversions filled in order from the inserts: "%%"
// gives "%"; a string conversion (s, S, with h, l, w or ll) writes a text
// insert or a number insert in decimal; a numeric conversion (d, i, u, x, X,
// o, c) writes a number insert (a text insert counts as 0). Flags "-" and
// "0", a width and a precision are honoured up to 64 characters. Any other
// "%" sequence is copied as it stands. Appends to `out` (capacity counted in
// characters, the text cut to fit and always terminated).
void UiResFillInserts(const WCHAR* format, const UiResInsert* inserts, DWORD count, WCHAR* out,
                      DWORD capacity);

/*
 * Writes text into a caller's fixed buffer and expands printf-like formats into it. The filler
 * scans the format once, taking one insert per conversion, building short results in a local field
 * and sending every character through the writer. The writer alone enforces the capacity and ends
 * the text after each character, so output that is too long is cut but stays terminated.
 */
#include "ui64/resources/text_fill.h"

namespace {

constexpr DWORD kMaxField = 64;

// Takes the digits lowest first and then reverses them. The loop body runs before its test, so 0
// gives "0"; octal, the longest base used here, needs 11 of the 16 places.
DWORD Digits(DWORD value, DWORD base, bool upper, WCHAR* out) {
  WCHAR reversed[16];
  DWORD n = 0;
  do {
    DWORD d = value % base;
    reversed[n++] = static_cast<WCHAR>(d < 10 ? TEXT('0') + d : (upper ? TEXT('A') : TEXT('a')) + d - 10);
    value /= base;
  } while (value && n < 16);
  for (DWORD i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return n;
}

bool IsDigit(WCHAR c) { return c >= TEXT('0') && c <= TEXT('9'); }

// Reads a count of at most kMaxField from the digits at p.
DWORD ReadCount(const WCHAR*& p) {
  DWORD v = 0;
  while (IsDigit(*p)) {
    v = v * 10 + static_cast<DWORD>(*p - TEXT('0'));
    // Capping at each digit keeps the next multiplication from overflowing, while the remaining
    // digits are still consumed: "999" goes 9, 64, 64.
    if (v > kMaxField) v = kMaxField;
    ++p;
  }
  return v;
}

}  // namespace

UiTextWriter::UiTextWriter(WCHAR* buffer, DWORD capacity, bool append)
    : buffer_(buffer), capacity_(capacity) {
  // A capacity of 0 turns each later Put into a no-op, so callers need no check of their own.
  if (!buffer_ || capacity_ == 0) {
    capacity_ = 0;
    return;
  }
  // The scan stops at the last place, so an unterminated buffer is cut there.
  if (append)
    while (length_ < capacity_ - 1 && buffer_[length_]) ++length_;
  buffer_[length_] = 0;
}

void UiTextWriter::Put(WCHAR c) {
  if (capacity_ == 0 || length_ + 1 >= capacity_) return;
  buffer_[length_++] = c;
  buffer_[length_] = 0;
}

void UiTextWriter::Put(const WCHAR* text, DWORD maxChars) {
  if (!text) return;
  for (DWORD i = 0; i < maxChars && text[i]; ++i) Put(text[i]);
}

// The format must not lie in `out`: the first character appended would overwrite the terminator
// the scan relies on.
void UiResFillInserts(const WCHAR* format, const UiResInsert* inserts, DWORD count, WCHAR* out,
                      DWORD capacity) {
  UiTextWriter w(out, capacity, true);
  if (!format) return;
  DWORD next = 0;
  for (const WCHAR* p = format; *p;) {
    if (*p != TEXT('%')) {
      w.Put(*p++);
      continue;
    }
    const WCHAR* start = p++;
    if (*p == TEXT('%')) {
      w.Put(TEXT('%'));
      ++p;
      continue;
    }
    bool left = false, zero = false;
    for (; *p == TEXT('-') || *p == TEXT('0') || *p == TEXT('+') || *p == TEXT(' ') || *p == TEXT('#'); ++p) {
      if (*p == TEXT('-')) left = true;
      if (*p == TEXT('0')) zero = true;
    }
    DWORD width = ReadCount(p);
    bool precise = false;
    DWORD precision = 0;
    if (*p == TEXT('.')) {
      ++p;
      precise = true;
      precision = ReadCount(p);
    }
    while (*p == TEXT('h') || *p == TEXT('l') || *p == TEXT('w')) ++p;
    WCHAR conv = *p;
    bool text = conv == TEXT('s') || conv == TEXT('S');
    bool numeric = conv == TEXT('d') || conv == TEXT('i') || conv == TEXT('u') || conv == TEXT('x') ||
                   conv == TEXT('X') || conv == TEXT('o') || conv == TEXT('c');
    if (!text && !numeric) {
      // Not a conversion this filler knows: the sequence stands as it is.
      for (; start < p; ++start) w.Put(*start);
      // The unknown character itself is not consumed; the next round handles it, which also ends
      // the loop when the format stops after "%".
      continue;
    }
    ++p;
    const UiResInsert* in = next < count && inserts ? &inserts[next] : nullptr;
    // Counts even when the inserts have run out.
    ++next;
    WCHAR field[kMaxField + 16];
    DWORD n = 0;
    if (text) {
      if (in && in->text) {
        DWORD limit = precise ? precision : 0xFFFFFFFF;
        const WCHAR* t = in->text;
        DWORD len = 0;
        while (len < limit && t[len]) ++len;
        // A text longer than a field goes out as it is, cut by the buffer.
        if (len > kMaxField) {
          // Padding can be skipped, since the width is at most 64 too.
          w.Put(t, len);
          continue;
        }
        for (; n < len; ++n) field[n] = t[n];
      } else if (in) {
        n = Digits(in->number, 10, false, field);
      }
      zero = false;
    } else {
      DWORD v = in && !in->text ? in->number : 0;
      if (conv == TEXT('c')) {
        field[n++] = static_cast<WCHAR>(v);
      } else if (conv == TEXT('d') || conv == TEXT('i')) {
        LONG s = static_cast<LONG>(v);
        if (s < 0) field[n++] = TEXT('-');
        // Unsigned negation also gives the right magnitude for the lowest LONG.
        n += Digits(s < 0 ? 0u - v : v, 10, false, field + n);
      } else {
        DWORD base = conv == TEXT('u') ? 10 : conv == TEXT('o') ? 8 : 16;
        n = Digits(v, base, conv == TEXT('X'), field);
      }
    }
    DWORD pad = width > n ? width - n : 0;
    DWORD first = 0;
    // For "%05d" and -42, n is 3 and pad 2, giving "-0042".
    if (!left && zero && n && field[0] == TEXT('-')) w.Put(field[first++]);  // the sign before the zeros
    if (!left)
      for (DWORD i = 0; i < pad; ++i) w.Put(zero ? TEXT('0') : TEXT(' '));
    for (DWORD i = first; i < n; ++i) w.Put(field[i]);
    if (left)
      for (DWORD i = 0; i < pad; ++i) w.Put(TEXT(' '));
  }
}

// Text keys: conversion between the caller's UTF-16 and the field's form.
// The texts may be passwords (every keystroke in a password field comes this
// way): the temporary copies are wiped before their memory is given back.
#include <cstring>
#include <vector>

#include "common/optionkeys/option_keys.h"
#include "common/sys/memory.h"

namespace {

// A scratch buffer of `n` elements, zero-filled, wiped when it goes.
template <typename T>
class WipedBuffer {
 public:
  // At least one element is allocated, so data() and the first element can be used even for n = 0.
  explicit WipedBuffer(size_t n) : items_(n ? n : 1) {}
  // The destructor body runs before the vector member gives back its memory, so the wipe still
  // reaches the live elements.
  ~WipedBuffer() { SysWipe(items_.data(), items_.size() * sizeof(T)); }
  WipedBuffer(const WipedBuffer&) = delete;
  WipedBuffer& operator=(const WipedBuffer&) = delete;
  T* data() { return items_.data(); }
  T& operator[](size_t i) { return items_[i]; }

 private:
  // Never resized after construction: a reallocation would leave an unwiped copy of the text
  // behind.
  std::vector<T> items_;
};

constexpr WCHAR kWrongType[] = TEXT("wrong");

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }

// Copies at most `chars` - 1 units and a terminator.
void CopyCut(WCHAR* to, UINT chars, const WCHAR* from, UINT length) {
  if (chars == 0) return;
  // With chars 4 and length 5, n is 3; if from[2] is a high surrogate, it drops to 2. The test for
  // 0 above keeps chars - 1 from wrapping round.
  UINT n = length < chars - 1 ? length : chars - 1;
  if (n > 0 && n < length && IsHighSurrogate(from[n - 1])) --n;  // never half a pair
  std::memcpy(to, from, n * sizeof(WCHAR));
  to[n] = 0;
}

// Returns maxChars when the field has no terminator. Units are read by byte copy because the field
// may be unaligned.
UINT WideLength(const BYTE* field, UINT maxChars) {
  UINT n = 0;
  for (WCHAR c; n < maxChars; ++n) {
    std::memcpy(&c, field + n * sizeof(WCHAR), sizeof c);
    if (c == 0) break;
  }
  return n;
}

}  // namespace

// Returns the field's address, not the destination. On null the destination has not been written,
// so the caller must not read it.
BYTE* OptGetString(const DriverContext* context, const OptionKey* key, WCHAR* destination, UINT capacity) {
  if (!context || !key || !destination) return nullptr;
  BYTE* field = OptGetValuePtr(context, key);
  if (!field) return nullptr;
  const UINT size = TblTypeSize(key->typeCode);
  const UINT vt = TblValueType(key->typeCode);
  const UINT chars = capacity < size ? capacity : size;
  if (TblIsAnsiType(vt)) {
    // The search stops at the field's size, since a full field may hold no terminator.
    const void* end = std::memchr(field, 0, size);
    const UINT bytes = end ? static_cast<UINT>(static_cast<const BYTE*>(end) - field) : size;
    WipedBuffer<WCHAR> wide(bytes + 1);
    const int n = bytes ? MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(field),
                                              static_cast<int>(bytes), wide.data(), static_cast<int>(bytes))
                        : 0;
    // A failed conversion counts as length 0 and gives an empty text.
    CopyCut(destination, chars, wide.data(), n > 0 ? static_cast<UINT>(n) : 0);
  } else if (TblIsWideType(vt)) {
    WipedBuffer<WCHAR> wide(size / sizeof(WCHAR) + 1);
    const UINT n = WideLength(field, size / sizeof(WCHAR));
    std::memcpy(wide.data(), field, n * sizeof(WCHAR));
    CopyCut(destination, chars, wide.data(), n);
  } else {
    // Bounded by the capacity alone, because a number or bit field can be smaller than this word.
    // The field's address is still returned.
    CopyCut(destination, capacity, kWrongType, sizeof(kWrongType) / sizeof(WCHAR) - 1);
  }
  return field;
}

BYTE* OptSetString(DriverContext* context, OptionKey* key, const WCHAR* text) {
  if (!context || !key || !text) return nullptr;
  BYTE* field = OptGetValuePtr(context, key);
  if (!field) return nullptr;
  // Storing 0 clears the field and does the marks, dirty flag and change flags once; the code
  // below only fills in bytes. A key that is not text is left at zero. The text must not point
  // into this field, which is now empty.
  OptStoreRaw(context, key, 0);
  const UINT size = TblTypeSize(key->typeCode);
  const UINT vt = TblValueType(key->typeCode);
  if (TblIsAnsiType(vt)) {
    if (size == 0) return field;
    // The count includes the terminator, so 1 is an empty text and 0 a failure; the cleared field
    // is right for both.
    const int need = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (need <= 1) return field;
    WipedBuffer<char> ansi(static_cast<size_t>(need));
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), need, nullptr, nullptr) <= 0) return field;
    // The longest run of whole characters that leaves room for the terminator.
    const UINT room = size - 1;
    const UINT page = GetACP();
    UINT keep = 0;
    for (UINT i = 0; i < static_cast<UINT>(need - 1);) {
      // Reading ansi[i + 1] stays in range: i is at most need - 2, and the last element is the
      // terminator. With room 3, two single bytes and then a double-byte character keep 2 bytes.
      const UINT step = IsDBCSLeadByteEx(page, static_cast<BYTE>(ansi[i])) && ansi[i + 1] ? 2 : 1;
      if (i + step > room) break;
      i += step;
      keep = i;
    }
    // No terminator is written: keep is at most size - 1 and the rest of the field is already
    // zero.
    std::memcpy(field, ansi.data(), keep);
  } else if (TblIsWideType(vt)) {
    const UINT chars = size / sizeof(WCHAR);
    UINT length = 0;
    while (text[length]) ++length;
    WipedBuffer<WCHAR> cut(chars);
    CopyCut(cut.data(), chars, text, length);
    if (chars) std::memcpy(field, cut.data(), chars * sizeof(WCHAR));
  }
  return field;
}

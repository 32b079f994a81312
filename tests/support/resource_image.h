// A module file that carries only resources, as the window layer reads a
// resource library on a host without PE files.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace kelptest {

// A 64-bit ELF file whose one program header names a note of owner "KELP",
// type 1, holding one resource of the given id and type (RCDATA unless
// named) with `data` as its bytes.
inline std::string ResourceOnlyImage(WORD id, const std::string& data, WORD type = 10) {
  auto put = [](std::string& s, size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  };
  std::string res(32, '\0');
  put(res, 0, data.size(), 4);
  put(res, 4, 32, 4);
  put(res, 8, 0xFFFF, 2);
  put(res, 10, type, 2);
  put(res, 12, 0xFFFF, 2);
  put(res, 14, id, 2);
  res += data;
  res.resize((res.size() + 3) & ~size_t{3}, '\0');
  std::string elf(120, '\0');
  elf.replace(0, 6,
              "\x7f"
              "ELF\x02\x01");
  put(elf, 32, 64, 8);  // program headers at 64 ...
  put(elf, 54, 56, 2);  // ... of 56 bytes ...
  put(elf, 56, 1, 2);   // ... one of them
  put(elf, 64, 4, 4);   // PT_NOTE
  std::string note(20, '\0');
  put(note, 0, 5, 4);
  put(note, 4, res.size(), 4);
  put(note, 8, 1, 4);
  note.replace(12, 5, "KELP", 5);
  note += res;
  put(elf, 72, elf.size(), 8);
  put(elf, 96, note.size(), 8);
  return elf + note;
}

}  // namespace kelptest

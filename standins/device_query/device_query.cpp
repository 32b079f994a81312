// Stand-in of the maker's device-configuration query module: a printer whose
// installed options, trays, memory and versions are written in the INI file
// "kc4man64.ini" of the system folder, section "Device":
//   Available       availability word of the open call (default 1)
//   OpenResult      result of the open call (default 1); OpenError: the last
//                   error of an open that fails or finds the device unavailable
//   Model           the device's model name
//   Channel         result of the channel call (default 1); ChannelError: its last error
//   SubChannel      result of the sub-channel call (default 1); SubChannelError likewise
//   R<code>         answer to request <code>: decimal 32-bit words separated by commas,
//                   or with T<code> a text (8-bit, zero-ended)
//   I<item>         answer to sub-channel item <item>: words as above; J<item> a text
//   Need<code>      needed size to report instead of the answer's (request or "I" + item)
//   Count<code>     result of the read call instead of the number of entries
//   Fail<code>=1    the read call answers -1
//   Names82         request 82: names separated by '|' (each sent zero-ended)
// Each call is recorded in the section "Asked": Opened (the printer name),
// Mode (the channel mode), Closes, Binds.
#include <cstring>

#include "platform/win32.h"
#include "standins/script_ini.h"

namespace {

constexpr DWORD kMaxAnswer = 4096;

void IniPath(WCHAR (&path)[MAX_PATH + 1]) { StandinScriptPath(path, TEXT("\\kc4man64.ini")); }

INT Int(const WCHAR* key, INT fallback) {
  WCHAR path[MAX_PATH + 1];
  IniPath(path);
  return path[0] ? static_cast<INT>(GetPrivateProfileIntW(TEXT("Device"), key, fallback, path)) : fallback;
}

DWORD Text(const WCHAR* key, WCHAR* out, DWORD size) {
  WCHAR path[MAX_PATH + 1];
  IniPath(path);
  out[0] = 0;
  return path[0] ? GetPrivateProfileStringW(TEXT("Device"), key, TEXT(""), out, size, path) : 0;
}

void Record(const WCHAR* key, const WCHAR* value) {
  WCHAR path[MAX_PATH + 1];
  IniPath(path);
  if (path[0]) WritePrivateProfileStringW(TEXT("Asked"), key, value, path);
}

void Count(const WCHAR* key) {
  WCHAR path[MAX_PATH + 1];
  IniPath(path);
  if (!path[0]) return;
  UINT n = GetPrivateProfileIntW(TEXT("Asked"), key, 0, path);
  WCHAR text[16];
  wsprintfW(text, TEXT("%u"), n + 1);
  WritePrivateProfileStringW(TEXT("Asked"), key, text, path);
}

// "<prefix><number>" as a key name.
void Key(WCHAR (&key)[32], const WCHAR* prefix, DWORD number) {
  wsprintfW(key, TEXT("%s%u"), prefix, number);
}

// An answer: its bytes and the number of entries the read call reports.
struct Answer {
  BYTE bytes[kMaxAnswer];
  DWORD size;
  INT entries;
};

// The answer of a request ("R", "T") or an item ("I", "J") named `number`.
bool BuildAnswer(const WCHAR* words, const WCHAR* text, DWORD number, Answer& a) {
  a.size = 0;
  a.entries = 0;
  WCHAR key[32], value[2048];
  Key(key, text, number);
  if (Text(key, value, 2048) > 0) {
    const int n = WideCharToMultiByte(CP_ACP, 0, value, -1, reinterpret_cast<char*>(a.bytes), kMaxAnswer,
                                      nullptr, nullptr);
    a.size = n > 0 ? static_cast<DWORD>(n) : 0;
    a.entries = 1;
    return true;
  }
  if (number == 82 && words[0] == u'R' && Text(TEXT("Names82"), value, 2048) > 0) {
    for (const WCHAR* p = value; a.size < kMaxAnswer; ++p) {
      a.bytes[a.size++] = (*p == u'|' || *p == 0) ? 0 : static_cast<BYTE>(*p);
      if (*p == 0) break;
      if (*p == u'|') ++a.entries;
    }
    ++a.entries;
    return true;
  }
  Key(key, words, number);
  if (Text(key, value, 2048) == 0) return false;
  DWORD word = 0;
  bool inNumber = false;
  for (const WCHAR* p = value;; ++p) {
    if (*p >= u'0' && *p <= u'9') {
      word = word * 10 + static_cast<DWORD>(*p - u'0');
      inNumber = true;
    } else if (inNumber) {
      if (a.size + 4 > kMaxAnswer) break;
      std::memcpy(a.bytes + a.size, &word, 4);
      a.size += 4;
      ++a.entries;
      word = 0;
      inNumber = false;
    }
    if (*p == 0) break;
  }
  return true;
}

// The size call and the read call of one answer, with the script's faults.
INT Deliver(const WCHAR* tag, DWORD number, const Answer& a, void* buffer, DWORD size, DWORD* needed) {
  WCHAR key[32];
  wsprintfW(key, TEXT("Need%s%u"), tag, number);
  const INT need = Int(key, static_cast<INT>(a.size));
  if (needed) *needed = static_cast<DWORD>(need);
  if (!buffer) return 1;
  wsprintfW(key, TEXT("Fail%s%u"), tag, number);
  if (Int(key, 0)) return -1;
  std::memcpy(buffer, a.bytes, a.size < size ? a.size : size);
  wsprintfW(key, TEXT("Count%s%u"), tag, number);
  return Int(key, a.entries);
}

INT WINAPI DevOpen(const WCHAR* name, DWORD64* handle, DWORD* available) {
  Record(TEXT("Opened"), name ? name : TEXT(""));
  if (handle) *handle = 0x4B454C50;
  const auto there = static_cast<DWORD>(Int(TEXT("Available"), 1));
  if (available) *available = there;
  const INT result = Int(TEXT("OpenResult"), 1);
  if (!result || !there) SetLastError(static_cast<DWORD>(Int(TEXT("OpenError"), 0)));
  return result;
}

void WINAPI DevClose(DWORD64) { Count(TEXT("Closes")); }

INT WINAPI DevChannel(DWORD64, DWORD64* channel, DWORD mode, DWORD* word) {
  WCHAR text[16];
  wsprintfW(text, TEXT("%u"), mode);
  Record(TEXT("Mode"), text);
  if (channel) *channel = 0x43480001;
  if (word) *word = 0;
  const INT result = Int(TEXT("Channel"), 1);
  if (!result) SetLastError(static_cast<DWORD>(Int(TEXT("ChannelError"), 0)));
  return result;
}

INT WINAPI DevSubChannel(DWORD64, DWORD64* channel, WORD, DWORD) {
  if (channel) *channel = 0x43480002;
  const INT result = Int(TEXT("SubChannel"), 1);
  if (!result) SetLastError(static_cast<DWORD>(Int(TEXT("SubChannelError"), 0)));
  return result;
}

INT WINAPI DevModel(DWORD64, DWORD, WCHAR* buffer, DWORD chars) {
  WCHAR model[256];
  Text(TEXT("Model"), model, 256);
  // Written as the device sends it: up to the buffer's size, not always ended.
  DWORD i = 0;
  for (; i < chars && model[i]; ++i) buffer[i] = model[i];
  if (i < chars) buffer[i] = 0;
  return Int(TEXT("ModelResult"), 1);
}

INT WINAPI DevQuery(DWORD64, DWORD code, void* buffer, DWORD size, DWORD* needed) {
  static Answer a;
  if (!BuildAnswer(TEXT("R"), TEXT("T"), code, a)) {
    if (needed) *needed = 0;
    return buffer ? 0 : 1;
  }
  return Deliver(TEXT(""), code, a, buffer, size, needed);
}

INT WINAPI DevItem(DWORD64, WORD, DWORD item, void* buffer, DWORD size, DWORD* needed) {
  static Answer a;
  if (!BuildAnswer(TEXT("I"), TEXT("J"), item, a)) {
    if (needed) *needed = 0;
    return buffer ? 0 : 1;
  }
  return Deliver(TEXT("I"), item, a, buffer, size, needed);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) BOOL WINAPI OrlixInitializeBidiApiV2W(DWORD64* block) {
  if (!block) return FALSE;
  Count(TEXT("Binds"));
  block[0] = 0x200;
  block[1] = reinterpret_cast<ULONG_PTR>(&DevOpen);
  block[2] = reinterpret_cast<ULONG_PTR>(&DevClose);
  block[3] = reinterpret_cast<ULONG_PTR>(&DevChannel);
  block[4] = reinterpret_cast<ULONG_PTR>(&DevSubChannel);
  block[5] = reinterpret_cast<ULONG_PTR>(&DevModel);
  block[6] = 0;
  block[7] = reinterpret_cast<ULONG_PTR>(&DevQuery);
  block[8] = reinterpret_cast<ULONG_PTR>(&DevItem);
  return TRUE;
}

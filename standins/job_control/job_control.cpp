// Stand-in of the maker's job-control library. What it answers is set in the
// INI file "ORXJC64.ini" of the system folder:
//   [Library]  Interface   status of JCGetInterface for 517 (default 0)
//              Secure      status of JCGetInterface for 642 (default 0)
//              Open        status of JcOpen (default 0; 0x20000000: no data)
//              Bad         answers badly: 1 a size query names 2 GB, 2 texts
//                          fill the buffer without an end and the size
//                          query under-states them, 3 the table has an
//                          empty slot
//   [Items]    <item>      the item's text (items 1-11; "\r", "\n" and "\t"
//                          stand for those characters); an item without a
//                          value has attribute 0
//              Value<item> the 32-bit value JcGetItemValue answers
// Calls are recorded in section "Asked": Interfaces, Disposed, Opens,
// Closes, Gets (the items whose size was asked, in order), Set<item> (the value last written),
// Notices (the codes, in order), Language, Credentials.
#include "platform/win32.h"
#include "standins/job_control_interface.h"
#include "standins/script_ini.h"

namespace {

using jobcontrol::kMoreData;
using jobcontrol::Ops;
using jobcontrol::SecureOps;

void IniPath(WCHAR (&path)[MAX_PATH + 1]) { StandinScriptPath(path, TEXT("\\ORXJC64.ini")); }

DWORD Int(const WCHAR* section, const WCHAR* key, DWORD fallback) {
  WCHAR path[MAX_PATH + 1];
  IniPath(path);
  return path[0] ? GetPrivateProfileIntW(section, key, static_cast<INT>(fallback), path) : fallback;
}
DWORD Library(const WCHAR* key) { return Int(TEXT("Library"), key, 0); }

void Write(const WCHAR* key, const WCHAR* value) {
  WCHAR path[MAX_PATH + 1];
  IniPath(path);
  if (path[0]) WritePrivateProfileStringW(TEXT("Asked"), key, value, path);
}
void ReadAsked(const WCHAR* key, WCHAR* out, DWORD chars) {
  WCHAR path[MAX_PATH + 1];
  IniPath(path);
  out[0] = 0;
  if (path[0]) GetPrivateProfileStringW(TEXT("Asked"), key, TEXT(""), out, chars, path);
}
void Count(const WCHAR* key) {
  WCHAR text[16];
  wsprintfW(text, TEXT("%u"), Int(TEXT("Asked"), key, 0) + 1);
  Write(key, text);
}
// Appends a number to a comma list of section "Asked".
void Append(const WCHAR* key, DWORD value) {
  WCHAR list[1024], item[16];
  ReadAsked(key, list, 1000);
  wsprintfW(item, list[0] ? TEXT(",%u") : TEXT("%u"), value);
  if (lstrlenW(list) + lstrlenW(item) < 1000) lstrcatW(list, item);
  Write(key, list);
}

// The item's text, with the escapes turned into their characters; false when
// the item has none.
bool ItemText(DWORD item, WCHAR (&text)[1024]) {
  WCHAR path[MAX_PATH + 1], key[16], raw[1024] = {};
  IniPath(path);
  text[0] = 0;
  if (!path[0]) return false;
  wsprintfW(key, TEXT("%u"), item);
  const DWORD sentinel = GetPrivateProfileStringW(TEXT("Items"), key, TEXT("\x01"), raw, 1024, path);
  if (sentinel == 1 && raw[0] == 1) return false;
  int n = 0;
  for (int i = 0; raw[i] && n < 1023; ++i) {
    if (raw[i] == '\\' && (raw[i + 1] == 'r' || raw[i + 1] == 'n' || raw[i + 1] == 't')) {
      text[n++] = raw[i + 1] == 'r' ? '\r' : raw[i + 1] == 'n' ? '\n' : '\t';
      ++i;
    } else {
      text[n++] = raw[i];
    }
  }
  text[n] = 0;
  return true;
}

int Handle;  // what JcOpen hands out: the address of this word

DWORD WINAPI Open(const WCHAR* printer, void** handle) {
  Count(TEXT("Opens"));
  if (printer) Write(TEXT("Printer"), printer);
  const DWORD status = Library(TEXT("Open"));
  if (handle) *handle = status == 0 ? &Handle : nullptr;
  return status;
}
DWORD WINAPI Close(void*) {
  Count(TEXT("Closes"));
  return 0;
}
DWORD WINAPI GetItem(void*, DWORD item, DWORD type, void* buffer, DWORD size, DWORD* needed) {
  if (!buffer) Append(TEXT("Gets"), item);
  WCHAR text[1024];
  if (!ItemText(item, text)) {
    if (needed) *needed = 0;
    return 13;
  }
  const DWORD bad = Library(TEXT("Bad"));
  const DWORD bytes = static_cast<DWORD>(lstrlenW(text) + 1) * 2;
  if (!buffer) {
    if (needed) *needed = bad == 1 ? 0x7FFFFFF0u : bad == 2 ? 4 : bytes;
    return kMoreData;
  }
  if (needed) *needed = bytes;
  if (type != 1) return 87;
  BYTE* out = static_cast<BYTE*>(buffer);
  const BYTE* in = reinterpret_cast<const BYTE*>(text);
  if (bad == 2) {
    // Fills the whole buffer, repeating the text, with no terminator.
    for (DWORD i = 0; i < size; ++i) out[i] = in[i % (bytes - 2 ? bytes - 2 : 1)];
    return 0;
  }
  for (DWORD i = 0; i < size && i < bytes; ++i) out[i] = in[i];
  return bytes <= size ? 0 : kMoreData;
}
DWORD WINAPI SetItem(void*, DWORD item, DWORD type, const void* buffer, DWORD size) {
  WCHAR key[16], value[1024] = {};
  wsprintfW(key, TEXT("Set%u"), item);
  if (type == 4 && buffer && size == 4) {
    wsprintfW(value, TEXT("%u"), *static_cast<const DWORD*>(buffer));
  } else if (type == 1 && buffer) {
    const WCHAR* text = static_cast<const WCHAR*>(buffer);
    DWORD n = 0;
    while (n < size / 2 && n < 1023 && text[n]) {
      value[n] = text[n];
      ++n;
    }
    value[n] = 0;
  }
  Write(key, value);
  return 0;
}
DWORD WINAPI Notify(void*, DWORD code) {
  Append(TEXT("Notices"), code);
  return 0;
}
DWORD WINAPI SetInfo(void*, DWORD code, const void* record) {
  if (code == 1 && record) {
    const BYTE* r = static_cast<const BYTE*>(record);
    WCHAR text[32];
    wsprintfW(text, TEXT("%u/%u"), r[4] | (r[5] << 8), r[6] | (r[7] << 8));
    Write(TEXT("Language"), text);
  }
  return 0;
}
DWORD WINAPI BeginEnd(void*, DWORD a, DWORD b) {
  Append(TEXT("BeginEnd"), a * 16 + b);
  return 0;
}
DWORD WINAPI GetItemValue(void*, DWORD item, DWORD, DWORD, void* buffer, DWORD size, DWORD* needed) {
  WCHAR key[24];
  wsprintfW(key, TEXT("Value%u"), item);
  const DWORD value = Int(TEXT("Items"), key, 0);
  if (needed) *needed = 4;
  if (!buffer || size < 4) return kMoreData;
  *static_cast<DWORD*>(buffer) = value;
  return 0;
}
DWORD WINAPI GetItemAttributes(void*, DWORD item, DWORD* attributes) {
  WCHAR text[1024];
  if (attributes) *attributes = ItemText(item, text) ? 1 : 0;
  return 0;
}

// The second interface: kinds 2-4 turn each byte with a key (kind 2 the
// credentials' first byte, 3 the machine value's, 4 a fixed one); kind 1
// writes bytes as upper-case hex text.
struct Connection {
  DWORD kind;
  BYTE key;
};
Connection Connections[8];

DWORD WINAPI SecOpen(DWORD kind, void** connection) {
  for (Connection& c : Connections)
    if (c.kind == 0) {
      c.kind = kind;
      c.key = kind == 4 ? 0x5A : 0;
      *connection = &c;
      return 0;
    }
  return 8;
}
DWORD WINAPI SecClose(void* connection) {
  if (connection) static_cast<Connection*>(connection)->kind = 0;
  return 0;
}
DWORD WINAPI SecRequest(void* connection, DWORD code, const void* data, DWORD size) {
  auto* c = static_cast<Connection*>(connection);
  Append(TEXT("Credentials"), code);
  if (!c || !data || size == 0) return 87;
  c->key = static_cast<const BYTE*>(data)[0] | 1;
  return 0;
}
DWORD WINAPI SecTransform(void* connection, const void* input, DWORD length, void* output, DWORD outputSize,
                          DWORD* needed) {
  auto* c = static_cast<Connection*>(connection);
  if (!c || !input) return 87;
  const BYTE* in = static_cast<const BYTE*>(input);
  const DWORD want = c->kind == 1 ? length * 2 : length;
  if (needed) *needed = want;
  if (!output) return kMoreData;
  if (outputSize < want) return kMoreData;
  BYTE* out = static_cast<BYTE*>(output);
  static const char kHex[] = "0123456789ABCDEF";
  for (DWORD i = 0; i < length; ++i) {
    if (c->kind == 1) {
      out[2 * i] = static_cast<BYTE>(kHex[in[i] >> 4]);
      out[2 * i + 1] = static_cast<BYTE>(kHex[in[i] & 15]);
    } else {
      out[i] = in[i] ^ c->key;
    }
  }
  return 0;
}

Ops MainOps = {Open, Close, GetItem, SetItem, Notify, SetInfo, BeginEnd, GetItemValue, GetItemAttributes};
Ops BrokenOps = {Open, Close, GetItem, SetItem, nullptr, SetInfo, BeginEnd, GetItemValue, nullptr};
SecureOps Secure = {SecOpen, SecClose, SecRequest, SecTransform};

}  // namespace

JC_EXPORT DWORD WINAPI JCGetInterface(DWORD version, const void** table) {
  Append(TEXT("Interfaces"), version);
  if (!table) return 87;
  *table = nullptr;
  if (version == 642) {
    const DWORD status = Library(TEXT("Secure"));
    if (status == 0) *table = &Secure;
    return status;
  }
  if (version != 517) return 120;
  const DWORD status = Library(TEXT("Interface"));
  if (status == 0) *table = Library(TEXT("Bad")) == 3 ? &BrokenOps : &MainOps;
  return status;
}

JC_EXPORT void WINAPI JCDisposeInterface(const void* table) {
  if (table) Count(TEXT("Disposed"));
}

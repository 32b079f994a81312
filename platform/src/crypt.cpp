// The data-protection service on the sandbox. A blob is bound to the user it
// was made for and to the machine: its key comes from a random secret the
// sandbox keeps for the machine and the user's name, so another user (or
// another sandbox) cannot turn it back, and any change to a blob is found.
// Made with CRYPTPROTECT_LOCAL_MACHINE, a blob is bound to the machine alone:
// every user of the machine turns it back, no other machine. The blob says
// which it is, so that the unprotect call needs no flag.
// Blob: "KDP1" (a user's) or "KDPM" (the machine's), 16 bytes of salt, the
// data XORed with a key stream, 16 bytes of tag over salt and cipher text.
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "platform/src/internal.h"
#include "platform/win32.h"

namespace {

constexpr char kMagic[4] = {'K', 'D', 'P', '1'};
constexpr char kMachineMagic[4] = {'K', 'D', 'P', 'M'};
constexpr DWORD kLocalMachine = CRYPTPROTECT_LOCAL_MACHINE;
constexpr size_t kSalt = 16, kTag = 16;

// A keyed 64-bit mixer (SplitMix64 steps over the key and the input words).
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

uint64_t Hash(const std::string& key, const void* data, size_t size, uint64_t tweak) {
  uint64_t h = Mix(tweak);
  for (unsigned char c : key) h = Mix(h ^ c);
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = Mix(h ^ (uint64_t{p[i]} << 8) ^ i);
  return h;
}

// The machine's secret (made once per sandbox) with the user's name, or
// with the machine's mark alone.
std::string Key(bool machine) {
  const std::string root = kelpwin::RootDir();
  std::string secret;
  if (!root.empty()) {
    const std::string path = root + "/.machine-protection-key";
    std::ifstream in(path, std::ios::binary);
    std::getline(in, secret);
    if (secret.size() != 32) {
      std::random_device rd;
      secret.clear();
      for (int i = 0; i < 32; ++i) secret.push_back("0123456789abcdef"[rd() & 15]);
      std::ofstream(path, std::ios::binary | std::ios::trunc) << secret;
    }
  }
  if (machine) return secret + "|machine";
  const std::u16string user = kelpwin::EffectiveIdentity().user;
  std::string key = secret + "|";
  for (char16_t c : user) {
    const char16_t u = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    key.push_back(static_cast<char>(u & 0xFF));
    key.push_back(static_cast<char>(u >> 8));
  }
  return key;
}

std::string WithEntropy(std::string key, const DATA_BLOB* entropy) {
  if (entropy && entropy->pbData) key.append(reinterpret_cast<const char*>(entropy->pbData), entropy->cbData);
  return key;
}

void Stream(const std::string& key, const BYTE* salt, BYTE* data, size_t size) {
  for (size_t i = 0; i < size; i += 8) {
    const uint64_t k = Hash(key, salt, kSalt, 0x1000 + i / 8);
    for (size_t j = 0; j < 8 && i + j < size; ++j) data[i + j] ^= static_cast<BYTE>(k >> (8 * j));
  }
}

void Tag(const std::string& key, const BYTE* blob, size_t size, BYTE* out) {
  const uint64_t a = Hash(key, blob, size, 0x7A61), b = Hash(key, blob, size, 0x7A62);
  std::memcpy(out, &a, 8);
  std::memcpy(out + 8, &b, 8);
}

}  // namespace

BOOL WINAPI CryptProtectData(DATA_BLOB* in, LPCWSTR, DATA_BLOB* entropy, PVOID, PVOID, DWORD flags,
                             DATA_BLOB* out) {
  if (!in || !out || (in->cbData && !in->pbData)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const size_t size = 4 + kSalt + in->cbData + kTag;
  auto* blob = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, size));
  if (!blob) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const bool machine = (flags & kLocalMachine) != 0;
  std::memcpy(blob, machine ? kMachineMagic : kMagic, 4);
  std::random_device rd;
  for (size_t i = 0; i < kSalt; ++i) blob[4 + i] = static_cast<BYTE>(rd());
  if (in->cbData) std::memcpy(blob + 4 + kSalt, in->pbData, in->cbData);
  const std::string key = WithEntropy(Key(machine), entropy);
  Stream(key, blob + 4, blob + 4 + kSalt, in->cbData);
  Tag(key, blob + 4, kSalt + in->cbData, blob + 4 + kSalt + in->cbData);
  out->cbData = static_cast<DWORD>(size);
  out->pbData = blob;
  return TRUE;
}

BOOL WINAPI CryptUnprotectData(DATA_BLOB* in, LPWSTR* descr, DATA_BLOB* entropy, PVOID, PVOID, DWORD,
                               DATA_BLOB* out) {
  if (descr) *descr = nullptr;
  if (!in || !out || !in->pbData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool machine = in->cbData >= 4 && std::memcmp(in->pbData, kMachineMagic, 4) == 0;
  if (in->cbData < 4 + kSalt + kTag || (!machine && std::memcmp(in->pbData, kMagic, 4) != 0)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  const size_t size = in->cbData - 4 - kSalt - kTag;
  const std::string key = WithEntropy(Key(machine), entropy);
  BYTE tag[kTag];
  Tag(key, in->pbData + 4, kSalt + size, tag);
  if (std::memcmp(tag, in->pbData + 4 + kSalt + size, kTag) != 0) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  auto* data = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, size ? size : 1));
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (size) std::memcpy(data, in->pbData + 4 + kSalt, size);
  Stream(key, in->pbData + 4, data, size);
  out->cbData = static_cast<DWORD>(size);
  out->pbData = data;
  return TRUE;
}

// Security as data: SIDs, access lists and descriptors in their Windows
// layouts; what a caller sets on a file or object is recorded in the sandbox
// so that tests can read it back; the caller's identity is a fact a test sets.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/src/file_object.h"
#include "platform/src/security_object.h"

namespace kelpwin {
namespace {

// Lets a failing path set the thread's last error and leave in one statement; the false becomes
// FALSE in the BOOL functions. Functions that return the error code itself, such as ApplySecurity,
// do not go through it.
bool Fail(DWORD e) {
  SetLastError(e);
  return false;
}

const SID* AsSid(const void* p) { return static_cast<const SID*>(p); }

// Looks at the revision and the sub-authority count only, so it cannot tell whether the memory
// behind the pointer is as long as the count claims. SidLength and SidText read that count without
// checking it, so a caller's SID has to pass here first.
bool SidOk(const void* p) {
  const SID* s = AsSid(p);
  return s && s->Revision == SID_REVISION && s->SubAuthorityCount <= SID_MAX_SUB_AUTHORITIES;
}

// A SID is an 8-byte head (revision, count, six authority bytes) and 4 bytes for each
// sub-authority: S-1-5-32-544 has two, so 8 + 4 * 2 = 16 bytes.
DWORD SidLength(const void* p) { return 8 + 4 * AsSid(p)->SubAuthorityCount; }

// The authority is a six-byte big-endian number, so a value that fits one byte goes in the last of
// them, out[7], and the others stay zero from the assign. The sub-authorities follow from byte 8
// in the machine's own byte order.
void MakeSid(std::vector<BYTE>& out, BYTE authority, std::initializer_list<DWORD> subs) {
  out.assign(8 + 4 * subs.size(), 0);
  out[0] = SID_REVISION;
  out[1] = static_cast<BYTE>(subs.size());
  out[7] = authority;
  size_t i = 8;
  for (DWORD s : subs) {
    std::memcpy(&out[i], &s, 4);
    i += 4;
  }
}

// One entry as "(type;flags;mask;sid)": an allow entry without flags, with mask 0x3 for S-1-1-0,
// reads "(A;0x0;0x3;S-1-1-0)". A type other than denied is written as A. Tests compare this text,
// so its form is part of what they rely on.
std::string AceText(const ACE_HEADER* h) {
  const auto* ace = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(h);
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%s;0x%x;0x%x;", h->AceType == ACCESS_DENIED_ACE_TYPE ? "D" : "A",
                h->AceFlags, ace->Mask);
  return buf + SidText(&ace->SidStart) + ")";
}

// Checks the list's header only. The entries and their AceSize values are taken as they stand by
// the loops that walk them.
bool AclOk(const ACL* acl) {
  return acl && (acl->AclRevision == ACL_REVISION || acl->AclRevision == ACL_REVISION_DS) &&
         acl->AclSize >= sizeof(ACL);
}

// The first free byte after the access list's entries.
BYTE* AclEnd(ACL* acl) {
  // Entries vary in length with their SIDs, so the end is found by stepping over each one's
  // AceSize; an entry with a wrong size would misplace all that follow.
  BYTE* p = reinterpret_cast<BYTE*>(acl) + sizeof(ACL);
  for (WORD i = 0; i < acl->AceCount; ++i) p += reinterpret_cast<ACE_HEADER*>(p)->AceSize;
  return p;
}

// Appends one entry behind those already in the list, and the order of calls matters, because
// AccessCheck lets the earlier entry decide a bit. On failure the list is left as it was, since
// both checks and the space test come before the first write.
bool AddAce(PACL acl, DWORD revision, BYTE type, DWORD flags, DWORD mask, PSID sid) {
  if (!AclOk(acl) || revision < ACL_REVISION) return Fail(ERROR_INVALID_ACL);
  if (!SidOk(sid)) return Fail(ERROR_INVALID_SID);
  // SidStart is the first DWORD of the SID itself, so its 4 bytes are taken off the structure
  // before the whole SID is added. For S-1-1-0 that is 12 - 4 + 12 = 20 bytes.
  DWORD size = static_cast<DWORD>(sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + SidLength(sid));
  BYTE* end = AclEnd(acl);
  if (end + size > reinterpret_cast<BYTE*>(acl) + acl->AclSize) return Fail(ERROR_ALLOCATED_SPACE_EXCEEDED);
  auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(end);
  ace->Header.AceType = type;
  ace->Header.AceFlags = static_cast<BYTE>(flags);
  ace->Header.AceSize = static_cast<WORD>(size);
  ace->Mask = mask;
  std::memcpy(&ace->SidStart, sid, SidLength(sid));
  // Counted last, once the entry is complete; AclEnd finds the place of the next entry through
  // this count.
  ++acl->AceCount;
  return true;
}

std::string DaclText(const ACL* acl) {
  // A null list, which grants everything in AccessCheck, must stay distinct from a list without
  // entries, which grants nothing and gives an empty text here.
  if (!acl) return "NULL";
  std::string out;
  const BYTE* p = reinterpret_cast<const BYTE*>(acl) + sizeof(ACL);
  for (WORD i = 0; i < acl->AceCount; ++i) {
    const auto* h = reinterpret_cast<const ACE_HEADER*>(p);
    out += AceText(h);
    p += h->AceSize;
  }
  return out;
}

// Gives a user name a stable SID without storing it: the upper-cased name is hashed, so "Anna" and
// "ANNA" get the same one, and the last number lies between 1000 and 100999. SYSTEM keeps its
// well-known SID. Changing the hash or the fixed numbers would no longer match SIDs already
// recorded in a sandbox.
std::string UserSidText(const std::u16string& user) {
  if (EqualNoCase(user, u"SYSTEM")) return "S-1-5-18";
  uint32_t h = 2166136261u;
  for (char16_t c : Upper(user)) h = (h ^ c) * 16777619u;
  return "S-1-5-21-1004336348-1177238915-682003330-" + std::to_string(1000 + h % 100000);
}

// ---- the security store: "<key>\t<owner>\t<group>\t<dacl>" lines.
using SecurityMap = std::map<std::string, std::array<std::string, 3>>;
StoreFileCache<SecurityMap> g_store;

// The parsed map is shared with other readers through the cache and therefore const; a writer
// copies it first, as RecordSecurity and MoveSecurity do.
std::shared_ptr<const SecurityMap> LoadStore(const std::string& file) {
  return g_store.Get(file, [](std::string_view text) {
    SecurityMap m;
    ForEachTextLine(text, [&](std::string_view line) {
      size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
      if (c == std::string::npos) return;
      m[std::string(line.substr(0, a))] = {std::string(line.substr(a + 1, b - a - 1)),
                                           std::string(line.substr(b + 1, c - b - 1)),
                                           std::string(line.substr(c + 1))};
    });
    return m;
  });
}

// Replaces the whole file with the map's content, so the caller must hold the "security" lock from
// before its LoadStore until this returns. Empty parts still get their tabs, which keeps the
// fields in their places for the parser.
void SaveStore(const std::string& file, const SecurityMap& m) {
  std::string text;
  for (const auto& [k, v] : m) text += k + "\t" + v[0] + "\t" + v[1] + "\t" + v[2] + "\n";
  WriteFileAtomic(file, text);
  // Drops the cached parse, so that the next LoadStore in this process reads the text just
  // written.
  g_store.Forget(file);
}

// Joins the recorded parts as "O:..G:..D:..", leaving out the empty ones. A key without a record
// and a sandbox without a state directory both give an empty string, so callers cannot tell the
// two apart.
std::string Lookup(const std::string& key) {
  std::string dir = StateDir();
  if (dir.empty()) return "";
  // The store is replaced whole by rename, so a read needs no lock.
  auto m = LoadStore(dir + "/security");
  auto it = m->find(key);
  if (it == m->end()) return "";
  std::string out;
  if (!it->second[0].empty()) out += "O:" + it->second[0];
  if (!it->second[1].empty()) out += "G:" + it->second[1];
  if (!it->second[2].empty()) out += "D:" + it->second[2];
  return out;
}

// The "obj:" prefix sets named objects apart from file records, whose keys are relative paths in
// the same store. The session prefixes are removed first, in any letter case, so "Global\Evt" and
// "Evt" share one record.
std::string ObjectKey(const std::u16string& name) {
  std::u16string n = name;
  for (const char16_t* prefix : {u"Global\\", u"Local\\"})
    if (n.size() > std::char_traits<char16_t>::length(prefix) &&
        EqualNoCase(n.substr(0, std::char_traits<char16_t>::length(prefix)), prefix))
      n = n.substr(std::char_traits<char16_t>::length(prefix));
  return "obj:" + HexKey(n);
}

// "S-1-<authority>-<sub>..." as a binary SID; false when the text is not one.
bool SidFromText(const std::string& text, std::vector<BYTE>& out) {
  // Only revision 1 is read. The numbers that follow are collected first, the authority as
  // parts[0] and the sub-authorities after it, because the count byte is needed before the rest
  // can be laid out.
  if (text.rfind("S-1-", 0) != 0) return false;
  std::vector<uint64_t> parts;
  size_t at = 4;
  while (at <= text.size()) {
    size_t end = text.find('-', at);
    if (end == std::string::npos) end = text.size();
    // Refuses an empty number. The loop runs while `at` is still equal to the size, so a trailing
    // dash as in "S-1-5-" also ends up here instead of being ignored.
    if (end == at) return false;
    uint64_t v = 0;
    for (size_t i = at; i < end; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      v = v * 10 + static_cast<uint64_t>(text[i] - '0');
      // The authority has six bytes, so 48 bits is the limit for every number at this stage;
      // checking after each digit also keeps the 64-bit value from overflowing. The tighter 32-bit
      // limit of the sub-authorities is applied further down.
      if (v > 0xFFFFFFFFFFFFull) return false;
    }
    parts.push_back(v);
    at = end + 1;
  }
  if (parts.empty() || parts.size() - 1 > SID_MAX_SUB_AUTHORITIES) return false;
  out.assign(8 + 4 * (parts.size() - 1), 0);
  out[0] = SID_REVISION;
  out[1] = static_cast<BYTE>(parts.size() - 1);
  // Most significant byte first: authority 5 fills the six bytes with 0 0 0 0 0 5, the order in
  // which SidText reads them back.
  for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<BYTE>(parts[0] >> (8 * (5 - i)));
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] > 0xFFFFFFFFu) return false;
    const DWORD sub = static_cast<DWORD>(parts[i]);
    std::memcpy(&out[8 + 4 * (i - 1)], &sub, 4);
  }
  return true;
}

}  // namespace

// The inverse of SidFromText, and the form in which SIDs are stored and compared throughout this
// code. The pointer must be to a well-formed SID; neither null nor the revision is checked here.
std::string SidText(const void* p) {
  const SID* s = AsSid(p);
  uint64_t auth = 0;
  for (int i = 0; i < 6; ++i) auth = (auth << 8) | s->IdentifierAuthority.Value[i];
  std::string out = "S-1-" + std::to_string(auth);
  for (BYTE i = 0; i < s->SubAuthorityCount; ++i) {
    DWORD sub;
    // Copied out by bytes because the SID may lie at any address inside a caller's buffer.
    std::memcpy(&sub, reinterpret_cast<const BYTE*>(p) + 8 + 4 * i, 4);
    out.append("-").append(std::to_string(sub));
  }
  return out;
}

// The user's own SID must stay first: CheckOwner and GetTokenInformation take element 0 as the
// user. The others are the well-known groups Everyone, Authenticated Users and Users, with
// Administrators added for an admin identity; AccessCheck and CheckTokenMembership search the
// whole list.
std::vector<std::string> TokenSids(const Identity& id) {
  std::vector<std::string> sids = {id.sid.empty() ? UserSidText(id.user) : id.sid, "S-1-1-0", "S-1-5-11",
                                   "S-1-5-32-545"};
  if (id.admin) sids.push_back("S-1-5-32-544");
  return sids;
}

// has_dacl is needed beside the text because an empty `dacl` can mean either no list at all or a
// list without entries. The descriptor is read as the absolute form, with real pointers in it.
void DescriptorParts(const void* descriptor, std::string& owner, std::string& group, std::string& dacl,
                     bool& has_dacl) {
  const auto* sd = static_cast<const SECURITY_DESCRIPTOR*>(descriptor);
  owner = sd->Owner ? SidText(sd->Owner) : "";
  group = sd->Group ? SidText(sd->Group) : "";
  has_dacl = sd->Control & SE_DACL_PRESENT;
  dacl = has_dacl ? DaclText(sd->Dacl) : "";
}

void RecordSecurity(const std::string& key, DWORD info, const std::string& owner, const std::string& group,
                    const std::string& dacl) {
  std::string dir = StateDir();
  if (dir.empty()) return;
  // Taken before the load, since reading, changing and replacing the store must be one step;
  // otherwise a record another process wrote in between would be lost.
  FileLock lock("security");
  SecurityMap m = *LoadStore(dir + "/security");
  auto& rec = m[key];
  // Only the parts selected by `info` are replaced, and the rest of an existing record stays. A
  // selected part with an empty text clears what was there.
  if (info & OWNER_SECURITY_INFORMATION) rec[0] = owner;
  if (info & GROUP_SECURITY_INFORMATION) rec[1] = group;
  if (info & DACL_SECURITY_INFORMATION) rec[2] = dacl;
  SaveStore(dir + "/security", m);
}

// A deleted entry takes its record with it; a moved one carries it along.
void MoveSecurity(const std::string& from, const std::string* to) {
  std::string dir = StateDir();
  if (dir.empty()) return;
  FileLock lock("security");
  auto stored = LoadStore(dir + "/security");
  // Nothing under `from`: nothing to change, and no copy of the store made.
  auto first = stored->lower_bound(from);
  if (first == stored->end() || first->first.rfind(from, 0) != 0) return;
  SecurityMap m = *stored;
  SecurityMap moved;
  bool changed = false;
  for (auto it = m.begin(); it != m.end();) {
    // Matches the entry itself and what lies below it. The slash keeps a neighbour with a longer
    // name out: "dir/f" belongs to "dir", "dir2" does not.
    bool hit = it->first == from || it->first.rfind(from + "/", 0) == 0;
    if (!hit) {
      ++it;
      continue;
    }
    // The part after `from` is kept, so moving "dir" to "new" turns "dir/f" into "new/f". The
    // results wait in a map of their own, because a key inserted into `m` during the walk could be
    // met and moved again.
    if (to) moved[*to + it->first.substr(from.size())] = it->second;
    it = m.erase(it);
    changed = true;
  }
  if (!changed) return;
  if (to) m.erase(*to);
  for (auto& [k, v] : moved) m[k] = v;
  SaveStore(dir + "/security", m);
}

void RecordSecurityFromDescriptor(const std::string& rel, const void* descriptor) {
  std::string owner, group, dacl;
  bool has_dacl = false;
  DescriptorParts(descriptor, owner, group, dacl, has_dacl);
  // A part the descriptor lacks is not selected, so what was recorded for it before stays.
  // RecordObjectSecurity below selects all three parts instead, so there an absent part clears the
  // old one.
  DWORD info = (owner.empty() ? 0 : OWNER_SECURITY_INFORMATION) |
               (group.empty() ? 0 : GROUP_SECURITY_INFORMATION) | (has_dacl ? DACL_SECURITY_INFORMATION : 0);
  RecordSecurity(rel, info, owner, group, dacl);
}

void RecordObjectSecurity(const std::u16string& name, const void* descriptor) {
  std::string owner, group, dacl;
  bool has_dacl = false;
  DescriptorParts(descriptor, owner, group, dacl, has_dacl);
  RecordSecurity(ObjectKey(name),
                 OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, owner,
                 group, dacl);
}

}  // namespace kelpwin

namespace kelp::sandbox {
std::string RecordedSecurity(const std::u16string& windows_path) {
  kelpwin::Resolved r;
  if (!kelpwin::ResolvePath(windows_path, r)) return "";
  return kelpwin::Lookup(r.rel);
}
std::string RecordedObjectSecurity(const std::u16string& object_name) {
  return kelpwin::Lookup(kelpwin::ObjectKey(object_name));
}
}  // namespace kelp::sandbox

using namespace kelpwin;

// ---- SIDs

BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1,
                                     DWORD s2, DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid) {
  if (!authority || !sid || count == 0 || count > 8) return Fail(ERROR_INVALID_PARAMETER);
  // The caller gives the memory back through FreeSid, which uses std::free, so allocation and
  // release must stay a pair.
  auto* p = static_cast<BYTE*>(std::calloc(1, 8 + 4 * count));
  if (!p) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  p[0] = SID_REVISION;
  p[1] = count;
  std::memcpy(p + 2, authority->Value, 6);
  DWORD subs[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
  std::memcpy(p + 8, subs, 4 * count);
  *sid = p;
  return TRUE;
}

PVOID WINAPI FreeSid(PSID sid) {
  std::free(sid);
  return nullptr;
}

// Builds the SID first and then measures it, so a call with a null `sid` or a short buffer fails
// with the needed length in *size, and the caller can repeat it. An unlisted type fails without
// touching *size. `domain` is not used.
BOOL WINAPI CreateWellKnownSid(WELL_KNOWN_SID_TYPE type, PSID domain, PSID sid, DWORD* size) {
  if (!size) return Fail(ERROR_INVALID_PARAMETER);
  std::vector<BYTE> s;
  switch (type) {
    case WinNullSid:
      MakeSid(s, 0, {0});
      break;
    case WinWorldSid:
      MakeSid(s, 1, {0});
      break;
    case WinLocalSid:
      MakeSid(s, 2, {0});
      break;
    case WinCreatorOwnerSid:
      MakeSid(s, 3, {0});
      break;
    case WinCreatorGroupSid:
      MakeSid(s, 3, {1});
      break;
    case WinNetworkSid:
      MakeSid(s, 5, {2});
      break;
    case WinInteractiveSid:
      MakeSid(s, 5, {4});
      break;
    case WinAuthenticatedUserSid:
      MakeSid(s, 5, {11});
      break;
    case WinLocalSystemSid:
      MakeSid(s, 5, {18});
      break;
    case WinLocalServiceSid:
      MakeSid(s, 5, {19});
      break;
    case WinNetworkServiceSid:
      MakeSid(s, 5, {20});
      break;
    case WinBuiltinDomainSid:
      MakeSid(s, 5, {32});
      break;
    case WinBuiltinAdministratorsSid:
      MakeSid(s, 5, {32, 544});
      break;
    case WinBuiltinUsersSid:
      MakeSid(s, 5, {32, 545});
      break;
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
  if (!sid || *size < s.size()) {
    *size = static_cast<DWORD>(s.size());
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(sid, s.data(), s.size());
  *size = static_cast<DWORD>(s.size());
  return TRUE;
}

DWORD WINAPI GetLengthSid(PSID sid) { return SidOk(sid) ? SidLength(sid) : 0; }

BOOL WINAPI IsValidSid(PSID sid) { return SidOk(sid) ? TRUE : FALSE; }

BOOL WINAPI EqualSid(PSID a, PSID b) {
  // FALSE comes back both for different SIDs and for an invalid one; the last error is cleared
  // first so that an older error is not taken for the result of this call.
  SetLastError(ERROR_SUCCESS);
  if (!SidOk(a) || !SidOk(b)) return FALSE;
  return SidLength(a) == SidLength(b) && std::memcmp(a, b, SidLength(a)) == 0;
}

BOOL WINAPI CopySid(DWORD size, PSID dst, PSID src) {
  if (!SidOk(src)) return Fail(ERROR_INVALID_SID);
  if (size < SidLength(src)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(dst, src, SidLength(src));
  return TRUE;
}

BOOL WINAPI ConvertSidToStringSidW(PSID sid, LPWSTR* out) {
  if (!out) return Fail(ERROR_INVALID_PARAMETER);
  if (!SidOk(sid)) return Fail(ERROR_INVALID_SID);
  std::u16string text = FromUtf8(SidText(sid));
  // The text is handed over in LocalAlloc memory, as Windows does, and the caller frees it with
  // LocalFree. The size includes the terminating null.
  auto* p = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, (text.size() + 1) * sizeof(WCHAR)));
  if (!p) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  *out = p;
  return TRUE;
}

// ---- access lists

BOOL WINAPI InitializeAcl(PACL acl, DWORD length, DWORD revision) {
  if (!acl || (revision != ACL_REVISION && revision != ACL_REVISION_DS)) return Fail(ERROR_INVALID_PARAMETER);
  // AclSize is a 16-bit field, hence the upper limit. The length is then rounded down to a
  // multiple of four: a buffer of 30 bytes becomes a list of 28.
  if (length < sizeof(ACL) || length > 0xFFFF) return Fail(ERROR_INSUFFICIENT_BUFFER);
  acl->AclRevision = static_cast<BYTE>(revision);
  acl->Sbz1 = 0;
  acl->AclSize = static_cast<WORD>(length & ~3u);
  acl->AceCount = 0;
  acl->Sbz2 = 0;
  return TRUE;
}

BOOL WINAPI IsValidAcl(PACL acl) { return AclOk(acl) ? TRUE : FALSE; }

BOOL WINAPI AddAccessAllowedAce(PACL acl, DWORD revision, DWORD mask, PSID sid) {
  return AddAce(acl, revision, ACCESS_ALLOWED_ACE_TYPE, 0, mask, sid);
}

BOOL WINAPI AddAccessAllowedAceEx(PACL acl, DWORD revision, DWORD flags, DWORD mask, PSID sid) {
  if (flags & ~0x1Fu) return Fail(ERROR_INVALID_FLAGS);
  return AddAce(acl, revision, ACCESS_ALLOWED_ACE_TYPE, flags, mask, sid);
}

BOOL WINAPI AddAccessDeniedAce(PACL acl, DWORD revision, DWORD mask, PSID sid) {
  return AddAce(acl, revision, ACCESS_DENIED_ACE_TYPE, 0, mask, sid);
}

BOOL WINAPI GetAce(PACL acl, DWORD index, LPVOID* ace) {
  // The index must be below AceCount, as the walk that follows has no other end. The pointer
  // returned leads into the caller's list, not to a copy.
  if (!AclOk(acl) || !ace || index >= acl->AceCount) return Fail(ERROR_INVALID_PARAMETER);
  BYTE* p = reinterpret_cast<BYTE*>(acl) + sizeof(ACL);
  for (DWORD i = 0; i < index; ++i) p += reinterpret_cast<ACE_HEADER*>(p)->AceSize;
  *ace = p;
  return TRUE;
}

// ---- descriptors

BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR sd, DWORD revision) {
  if (!sd) return Fail(ERROR_INVALID_PARAMETER);
  if (revision != SECURITY_DESCRIPTOR_REVISION) return Fail(ERROR_INVALID_SECURITY_DESCR);
  // Zeroing leaves no owner, no group and no access list, with all control bits clear; the
  // revision set next is what IsValidSecurityDescriptor tests, so this call has to come before the
  // setters.
  std::memset(sd, 0, sizeof(SECURITY_DESCRIPTOR));
  static_cast<SECURITY_DESCRIPTOR*>(sd)->Revision = SECURITY_DESCRIPTOR_REVISION;
  return TRUE;
}

BOOL WINAPI IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR sd) {
  return sd && static_cast<SECURITY_DESCRIPTOR*>(sd)->Revision == SECURITY_DESCRIPTOR_REVISION ? TRUE : FALSE;
}

BOOL WINAPI SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR sd, PSID owner, BOOL defaulted) {
  if (!IsValidSecurityDescriptor(sd)) return Fail(ERROR_INVALID_SECURITY_DESCR);
  auto* d = static_cast<SECURITY_DESCRIPTOR*>(sd);
  // Only the pointer is kept, as with the group and the access list, so the SID must live as long
  // as the descriptor is used. It is not checked here.
  d->Owner = owner;
  d->Control = static_cast<WORD>((d->Control & ~SE_OWNER_DEFAULTED) | (defaulted ? SE_OWNER_DEFAULTED : 0));
  return TRUE;
}

BOOL WINAPI SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR sd, PSID group, BOOL defaulted) {
  if (!IsValidSecurityDescriptor(sd)) return Fail(ERROR_INVALID_SECURITY_DESCR);
  auto* d = static_cast<SECURITY_DESCRIPTOR*>(sd);
  d->Group = group;
  d->Control = static_cast<WORD>((d->Control & ~SE_GROUP_DEFAULTED) | (defaulted ? SE_GROUP_DEFAULTED : 0));
  return TRUE;
}

BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR sd, BOOL present, PACL dacl, BOOL defaulted) {
  if (!IsValidSecurityDescriptor(sd)) return Fail(ERROR_INVALID_SECURITY_DESCR);
  auto* d = static_cast<SECURITY_DESCRIPTOR*>(sd);
  // Three states matter later: not present, present but null, and present with a list. AccessCheck
  // grants everything in the first two, while DescriptorParts records nothing for the first and
  // "NULL" for the second.
  d->Dacl = present ? dacl : nullptr;
  WORD c = static_cast<WORD>(d->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
  if (present) c |= SE_DACL_PRESENT;
  if (present && defaulted) c |= SE_DACL_DEFAULTED;
  d->Control = c;
  return TRUE;
}

BOOL WINAPI GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR sd, LPBOOL present, PACL* dacl, LPBOOL defaulted) {
  if (!IsValidSecurityDescriptor(sd) || !present || !dacl || !defaulted) return Fail(ERROR_INVALID_PARAMETER);
  auto* d = static_cast<SECURITY_DESCRIPTOR*>(sd);
  *present = (d->Control & SE_DACL_PRESENT) ? TRUE : FALSE;
  *dacl = *present ? d->Dacl : nullptr;
  *defaulted = (d->Control & SE_DACL_DEFAULTED) ? TRUE : FALSE;
  return TRUE;
}

BOOL WINAPI GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR sd, PSID* owner, LPBOOL defaulted) {
  if (!IsValidSecurityDescriptor(sd) || !owner || !defaulted) return Fail(ERROR_INVALID_PARAMETER);
  auto* d = static_cast<SECURITY_DESCRIPTOR*>(sd);
  *owner = d->Owner;
  *defaulted = (d->Control & SE_OWNER_DEFAULTED) ? TRUE : FALSE;
  return TRUE;
}

namespace {
// Only an owner the caller's token may assign is accepted: its own user, or
// the administrators group for a member.
DWORD CheckOwner(PSID owner) {
  if (!owner) return ERROR_SUCCESS;
  if (!SidOk(owner)) return ERROR_INVALID_SID;
  Identity id = EffectiveIdentity();
  std::string text = SidText(owner);
  if (id.admin) return ERROR_SUCCESS;
  return text == TokenSids(id)[0] ? ERROR_SUCCESS : ERROR_INVALID_OWNER;
}

DWORD ApplySecurity(const std::string& rel, SECURITY_INFORMATION info, PSID owner, PSID group, PACL dacl) {
  if (info & OWNER_SECURITY_INFORMATION)
    if (DWORD e = CheckOwner(owner)) return e;
  // A null list is accepted and recorded as "NULL". The checks come before RecordSecurity, so a
  // refused call leaves the store unchanged.
  if ((info & DACL_SECURITY_INFORMATION) && dacl && !AclOk(dacl)) return ERROR_INVALID_ACL;
  RecordSecurity(rel, info, owner ? SidText(owner) : "", group ? SidText(group) : "",
                 (info & DACL_SECURITY_INFORMATION) ? DaclText(dacl) : "");
  return ERROR_SUCCESS;
}

// By name the security goes to what the name finally names: a link is
// followed, as Windows follows a reparse point.
DWORD ApplyFileSecurity(LPCWSTR path, SECURITY_INFORMATION info, PSID owner, PSID group, PACL dacl) {
  Resolved r;
  if (!ResolvePath(path, r)) return GetLastError();
  if (!r.exists) return NotFoundError(r);
  std::string rel = r.rel;
  if (r.is_link) {
    char* real = ::realpath(r.host.c_str(), nullptr);
    const std::string root = RootDir() + "/";
    const std::string target = real ? real : "";
    std::free(real);
    // The root is resolved as well, because the real path of the target has no links left in it
    // and would not match a root that is itself reached through one.
    char* realRoot = ::realpath(RootDir().c_str(), nullptr);
    const std::string base = realRoot ? std::string(realRoot) + "/" : root;
    std::free(realRoot);
    // A link that leads out of the sandbox is refused, and so is a dangling one, whose target is
    // empty here. The slash at the end of `base` keeps "/tmp/box2/f" from passing for the root
    // "/tmp/box".
    if (target.rfind(base, 0) != 0) return ERROR_ACCESS_DENIED;
    rel = target.substr(base.size());
  }
  return ApplySecurity(rel, info, owner, group, dacl);
}
}  // namespace

BOOL WINAPI SetFileSecurityW(LPCWSTR path, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR sd) {
  if (Injected("SetFileSecurityW")) return FALSE;
  if (!IsValidSecurityDescriptor(sd)) return Fail(ERROR_INVALID_SECURITY_DESCR);
  auto* d = static_cast<SECURITY_DESCRIPTOR*>(sd);
  if (DWORD e = ApplyFileSecurity(path, info, d->Owner, d->Group,
                                  (d->Control & SE_DACL_PRESENT) ? d->Dacl : nullptr))
    return Fail(e);
  return TRUE;
}

// On an open file: the object the handle holds (a link opened as itself is
// the link), whatever its name names by now. The handle needs WRITE_OWNER
// for the owner and WRITE_DAC for the access list.
DWORD WINAPI SetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID owner,
                             PSID group, PACL dacl, PACL sacl) {
  if (Injected("SetSecurityInfo")) return GetLastError();
  if (type != SE_FILE_OBJECT) return ERROR_INVALID_PARAMETER;
  auto f = HandleAs<FileObject>(handle);
  if (!f) return ERROR_INVALID_HANDLE;
  const bool all = (f->access & GENERIC_ALL) != 0;
  // GENERIC_ALL stands for both rights, as the access mask is tested as it is stored on the
  // handle.
  if ((info & OWNER_SECURITY_INFORMATION) && !all && !(f->access & WRITE_OWNER)) return ERROR_ACCESS_DENIED;
  if ((info & DACL_SECURITY_INFORMATION) && !all && !(f->access & WRITE_DAC)) return ERROR_ACCESS_DENIED;
  return ApplySecurity(f->rel, info, owner, group, dacl);
}

DWORD WINAPI SetNamedSecurityInfoW(LPWSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID owner,
                                   PSID group, PACL dacl, PACL sacl) {
  if (!name || type != SE_FILE_OBJECT) return ERROR_INVALID_PARAMETER;
  return ApplyFileSecurity(name, info, owner, group, dacl);
}

// ---- tokens and the access check

BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, PHANDLE token) {
  if (!token) return Fail(ERROR_INVALID_PARAMETER);
  // The token holds the process identity even while the thread impersonates, and `impersonation`
  // stays false, so AccessCheck and CheckTokenMembership refuse it. The process handle is not
  // looked at.
  auto t = std::make_shared<TokenObject>();
  t->identity = ProcessIdentity();
  t->access = access;
  *token = AddHandle(t);
  return TRUE;
}

BOOL WINAPI OpenThreadToken(HANDLE thread, DWORD access, BOOL as_self, PHANDLE token) {
  if (!token) return Fail(ERROR_INVALID_PARAMETER);
  *token = nullptr;
  // A thread that does not impersonate has no token of its own; callers get ERROR_NO_TOKEN and may
  // turn to OpenProcessToken. ImpersonateSelf beforehand makes this call succeed.
  if (!ThreadImpersonating()) return Fail(ERROR_NO_TOKEN);
  auto t = std::make_shared<TokenObject>();
  t->identity = EffectiveIdentity();
  t->impersonation = true;
  t->access = access;
  *token = AddHandle(t);
  return TRUE;
}

BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID info, DWORD size,
                                PDWORD needed) {
  auto t = HandleAs<TokenObject>(token);
  if (!t) return Fail(ERROR_INVALID_HANDLE);
  if (!needed) return Fail(ERROR_INVALID_PARAMETER);
  if (kind != TokenUser) return Fail(ERROR_INVALID_PARAMETER);
  std::vector<BYTE> sid;
  if (!SidFromText(TokenSids(t->identity)[0], sid)) return Fail(ERROR_INVALID_SID);
  // The record, then the SID it points at, in the caller's buffer.
  const DWORD total = static_cast<DWORD>(sizeof(TOKEN_USER) + sid.size());
  *needed = total;
  // *needed is already set at this point, so a first call without a buffer learns the size. In a
  // 64-bit build an ordinary user takes 16 bytes for the record and 28 for a SID with five
  // sub-authorities, 44 in all.
  if (!info || size < total) return Fail(ERROR_INSUFFICIENT_BUFFER);
  auto* user = static_cast<TOKEN_USER*>(info);
  BYTE* at = static_cast<BYTE*>(info) + sizeof(TOKEN_USER);
  std::memcpy(at, sid.data(), sid.size());
  user->User.Sid = at;
  user->User.Attributes = 0;
  return TRUE;
}

BOOL WINAPI ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL level) {
  Identity self = ProcessIdentity();
  SetThreadIdentity(&self);
  return TRUE;
}

BOOL WINAPI RevertToSelf(void) {
  SetThreadIdentity(nullptr);
  return TRUE;
}

// The return value tells whether the check could be made, and *status whether access was granted,
// so a refusal is TRUE with *status FALSE. The client must be an impersonation token, as from
// OpenThreadToken, and the descriptor needs both owner and group.
BOOL WINAPI AccessCheck(PSECURITY_DESCRIPTOR sd, HANDLE client, DWORD desired, PGENERIC_MAPPING mapping,
                        PPRIVILEGE_SET privileges, LPDWORD privileges_length, LPDWORD granted,
                        LPBOOL status) {
  if (!IsValidSecurityDescriptor(sd)) return Fail(ERROR_INVALID_SECURITY_DESCR);
  auto t = HandleAs<TokenObject>(client);
  if (!t) return Fail(ERROR_INVALID_HANDLE);
  if (!t->impersonation) return Fail(ERROR_NO_IMPERSONATION_TOKEN);
  if (!mapping || !granted || !status || !privileges_length) return Fail(ERROR_INVALID_PARAMETER);
  if (*privileges_length < sizeof(PRIVILEGE_SET)) {
    *privileges_length = sizeof(PRIVILEGE_SET);
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  auto* d = static_cast<SECURITY_DESCRIPTOR*>(sd);
  if (!d->Owner || !d->Group) return Fail(ERROR_INVALID_SECURITY_DESCR);
  if (privileges) {
    privileges->PrivilegeCount = 0;
    privileges->Control = 0;
  }
  auto map = [&](DWORD m) {
    if (m & GENERIC_READ) m |= mapping->GenericRead;
    if (m & GENERIC_WRITE) m |= mapping->GenericWrite;
    if (m & GENERIC_EXECUTE) m |= mapping->GenericExecute;
    if (m & GENERIC_ALL) m |= mapping->GenericAll;
    // The generic bits are dropped once their specific rights are added, so that the request and
    // the entries are compared in the same terms.
    return m & ~static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
  };
  DWORD want = map(desired);
  std::vector<std::string> sids = TokenSids(t->identity);
  DWORD allowed = 0, denied = 0;
  if (!(d->Control & SE_DACL_PRESENT) || !d->Dacl) {
    allowed = 0xFFFFFFFF;
  } else {
    const BYTE* p = reinterpret_cast<const BYTE*>(d->Dacl) + sizeof(ACL);
    for (WORD i = 0; i < d->Dacl->AceCount; ++i) {
      const auto* ace = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(p);
      // Advanced before the tests below, so that a skipped entry is still stepped over.
      p += ace->Header.AceSize;
      if (ace->Header.AceFlags & INHERIT_ONLY_ACE) continue;
      std::string who = SidText(&ace->SidStart);
      bool mine = false;
      for (const auto& s : sids) mine = mine || s == who;
      if (!mine) continue;
      // The first entry to mention a bit decides it. Deny 0x2 followed by allow 0x3 leaves allowed
      // = 0x1, so a request for 0x3 fails; in the other order allowed is 0x3, the later denial has
      // no effect and the request passes.
      DWORD m = map(ace->Mask);
      if (ace->Header.AceType == ACCESS_DENIED_ACE_TYPE)
        denied |= m & ~allowed;
      else
        allowed |= m & ~denied;
    }
  }
  // All requested bits must be allowed, with no partial grant; a request that maps to nothing is
  // refused.
  bool ok = want && (want & allowed) == want;
  *granted = ok ? want : 0;
  *status = ok ? TRUE : FALSE;
  if (!ok) SetLastError(ERROR_ACCESS_DENIED);
  return TRUE;
}

BOOL WINAPI CheckTokenMembership(HANDLE token, PSID sid, PBOOL member) {
  if (!member || !SidOk(sid)) return Fail(ERROR_INVALID_PARAMETER);
  Identity id;
  // Without a token the thread's effective identity is used, which is the impersonated one while
  // impersonating. A token given must be an impersonation token, as in AccessCheck.
  if (token) {
    auto t = HandleAs<TokenObject>(token);
    if (!t) return Fail(ERROR_INVALID_HANDLE);
    if (!t->impersonation) return Fail(ERROR_NO_IMPERSONATION_TOKEN);
    id = t->identity;
  } else {
    id = EffectiveIdentity();
  }
  std::string who = SidText(sid);
  *member = FALSE;
  for (const auto& s : TokenSids(id))
    if (s == who) *member = TRUE;
  return TRUE;
}

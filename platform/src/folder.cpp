// Whole-file operations: attributes, copy, delete, move, folders, wildcard
// search and path names.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/src/file_object.h"

using namespace kelpwin;

namespace {

// Implements the Win32 calls that work on names instead of open handles. Each file or folder call
// resolves its name, checks existence, attributes and the share modes of open handles as far as
// they apply, then acts on the host entry. Attributes live in a record keyed by the relative name,
// so calls that create, copy, move or delete update that record after the host step succeeds. A
// wildcard search reads the folder once and hands out the stored result entry by entry. The
// path-name calls fill caller buffers and return lengths.
constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                            FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY |
                            FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The false it returns becomes FALSE in BOOL functions, so a check can fail in one statement.
// Functions with another failure value, such as FindFirstFileW, must set the error themselves.
bool Fail(DWORD e) {
  SetLastError(e);
  return false;
}

// Copies the bytes and the last-write time to a new file beside the target,
// then renames it over the target. The bytes go from file to file in pieces
// (in the kernel where it can), so a large file is never held in memory.
bool CopyContents(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(ErrorFromErrno(errno));
  struct stat st;
  if (::fstat(in, &st) != 0) {
    // Saved first because close may overwrite errno.
    const int e = errno;
    ::close(in);
    return Fail(ErrorFromErrno(e));
  }
  static std::atomic<unsigned> counter{0};
  // Process id and counter keep simultaneous copies apart. Sitting beside the target keeps the
  // file on the same file system, which rename requires, and readers see either the old target or
  // the finished copy.
  const std::string tmp = to + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return Fail(ERROR_WRITE_FAULT);
  }
  bool ok = true, kernel = true;
  std::vector<char> piece;
  for (;;) {
    ssize_t n = -1;
    if (kernel) {
      // Null offsets make the kernel advance both descriptors' own positions, so the fallback can
      // carry on from where this stopped. One call moves at most 1 GiB.
      n = ::copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
      if (n < 0 && errno != EINTR) {
        // Another file system, or a kernel without it: plain reads and writes.
        kernel = false;
        continue;
      }
    } else {
      // The 1 MiB buffer is allocated just when the fallback is used.
      if (piece.empty()) piece.resize(size_t{1} << 20);
      n = ::read(in, piece.data(), piece.size());
      // write may take fewer bytes than offered, so the rest of the piece is offered again until
      // all n are out.
      for (ssize_t done = 0; n > 0 && done < n;) {
        const ssize_t w = ::write(out, piece.data() + done, static_cast<size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          ok = false;
          break;
        }
        done += w;
      }
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !ok) {
      // The loop ends at end of file (n is 0), on a read error (n is negative) or on a failed
      // write (ok is already false); the first alone counts as success.
      ok = ok && n == 0;
      break;
    }
  }
  ::close(in);
  // Some file systems report a delayed write error at close, so the copy is not trusted until this
  // succeeds.
  if (::close(out) != 0) ok = false;
  if (ok) {
    // The times are set before the rename, so the target does not appear under its name with the
    // time of copying.
    struct timespec ts[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, tmp.c_str(), ts, 0);
    ok = ::rename(tmp.c_str(), to.c_str()) == 0;
  }
  // Covers a failed rename as well as a failed copy; the old target is still in place and just the
  // temporary file is removed.
  if (!ok) {
    ::unlink(tmp.c_str());
    return Fail(ERROR_WRITE_FAULT);
  }
  NoteStoreChange();
  return true;
}

// C:\a\b.txt gives b.txt; a path that ends in a backslash gives an empty string.
std::u16string LeafOf(const std::u16string& full) {
  size_t k = full.rfind(u'\\');
  return k == std::u16string::npos ? full : full.substr(k + 1);
}

}  // namespace

DWORD WINAPI GetFileAttributesW(LPCWSTR name) {
  if (Injected("GetFileAttributesW")) return INVALID_FILE_ATTRIBUTES;
  Resolved r;
  if (!ResolvePath(name, r)) return INVALID_FILE_ATTRIBUTES;
  // A link answers for itself, also when what it names is gone.
  if (!r.exists && !r.is_link) {
    SetLastError(NotFoundError(r));
    return INVALID_FILE_ATTRIBUTES;
  }
  return FileAttributesOf(r.rel, r.is_dir);
}

DWORD WINAPI GetFileAttributesA(LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  // The converted string is a temporary that lives until the call returns, so passing its pointer
  // is enough.
  return GetFileAttributesW(AnsiToWide(name).c_str());
}

BOOL WINAPI SetFileAttributesW(LPCWSTR name, DWORD attrs) {
  Resolved r;
  if (!ResolvePath(name, r)) return FALSE;
  if (!r.exists) return Fail(NotFoundError(r));
  // FILE_ATTRIBUTE_NORMAL means no other attribute, so it is not stored: passing it alone records
  // 0. Bits outside kSettable are dropped without an error.
  DWORD keep = attrs & kSettable & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesOf(r.rel, keep);
  return TRUE;
}

BOOL WINAPI CopyFileW(LPCWSTR from, LPCWSTR to, BOOL fail_if_exists) {
  if (Injected("CopyFileW")) return FALSE;
  Resolved s, d;
  if (!ResolvePath(from, s) || !ResolvePath(to, d)) return FALSE;
  if (!s.exists) return Fail(NotFoundError(s));
  if (s.is_dir) return Fail(ERROR_ACCESS_DENIED);
  if (!d.parent_exists) return Fail(ERROR_PATH_NOT_FOUND);
  if (d.exists) {
    if (fail_if_exists) return Fail(ERROR_FILE_EXISTS);
    // Tested before anything is opened, as source and target are the same host entry.
    if (d.host == s.host) return Fail(ERROR_SHARING_VIOLATION);
    if (d.is_dir) return Fail(ERROR_ACCESS_DENIED);
    if (FileAttributesOf(d.rel, false) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN))
      return Fail(ERROR_ACCESS_DENIED);
    // Share mode 0 conflicts with every open handle that has read, write or delete access,
    // whatever that handle shares. Handles opened for attributes alone do not stand in the way.
    if (!SharingAllows(d.host, GENERIC_WRITE, 0)) return Fail(ERROR_SHARING_VIOLATION);
  }
  // Sharing just reading means a handle open for writing or deletion on the source refuses the
  // copy, as does one that does not share reading.
  if (!SharingAllows(s.host, GENERIC_READ, FILE_SHARE_READ)) return Fail(ERROR_SHARING_VIOLATION);
  DWORD attrs = FileAttributesOf(s.rel, false);
  if (!CopyContents(s.host, d.host)) return FALSE;
  // The copy takes over the source's attributes and gains the archive bit, as its contents are
  // new.
  SetFileAttributesOf(d.rel, (attrs & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL)) | FILE_ATTRIBUTE_ARCHIVE);
  return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR name) {
  Resolved r;
  if (!ResolvePath(name, r)) return FALSE;
  // A link to a file, or one whose target is gone, is deleted as the link.
  struct stat link;
  // A link to a folder is left out here and ends at the folder check below with
  // ERROR_ACCESS_DENIED; RemoveDirectoryW is the call that removes it.
  if (::lstat(r.host.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && !r.is_dir) {
    if (::unlink(r.host.c_str()) != 0) return Fail(ErrorFromErrno(errno));
    ForgetAttributes(r.rel);
    return TRUE;
  }
  if (!r.exists) return Fail(NotFoundError(r));
  if (r.is_dir) return Fail(ERROR_ACCESS_DENIED);
  if (FileAttributesOf(r.rel, false) & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
  if (!SharingAllows(r.host, DELETE, 0)) return Fail(ERROR_SHARING_VIOLATION);
  if (::unlink(r.host.c_str()) != 0) return Fail(ErrorFromErrno(errno));
  // Without this, a later file of the same name would find the attributes of the deleted one.
  ForgetAttributes(r.rel);
  return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR name) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  return DeleteFileW(AnsiToWide(name).c_str());
}

BOOL WINAPI MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (Injected("MoveFileExW")) return FALSE;
  if (!to) return Fail(ERROR_INVALID_PARAMETER);  // removal at reboot is not offered
  Resolved s, d;
  if (!ResolvePath(from, s) || !ResolvePath(to, d)) return FALSE;
  if (!s.exists) return Fail(NotFoundError(s));
  if (!d.parent_exists) return Fail(ERROR_PATH_NOT_FOUND);
  // Where the rename goes. It differs from what the name resolved to just when source and target
  // are the same entry.
  std::string target = d.host;
  std::string target_rel = d.rel;
  if (d.exists && d.host == s.host) {
    // Same entry: only the spelling of the name changes.
    std::string leaf = ToUtf8(LeafOf(d.full));
    // Resolving the new name led to the existing entry, so d.host still has the old spelling.
    // Renaming a.txt to A.TXT therefore builds the target from the leaf as the caller wrote it,
    // and needs no MOVEFILE_REPLACE_EXISTING.
    target = d.host_parent + "/" + leaf;
    // Keeps everything up to the last slash: x/a.txt becomes x/A.TXT. Without a slash rfind gives
    // npos, and npos + 1 wraps to 0, so the leaf stands alone.
    target_rel = d.rel.substr(0, d.rel.rfind('/') + 1) + leaf;
  } else if (d.exists) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
    // Replacement works from file to file; a folder can neither replace an entry nor be replaced.
    if (d.is_dir || s.is_dir) return Fail(ERROR_ACCESS_DENIED);
    if (FileAttributesOf(d.rel, false) & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
    if (!SharingAllows(d.host, DELETE, 0)) return Fail(ERROR_SHARING_VIOLATION);
  }
  // The first characters of the full paths are compared, which are the drive letters: from C: to
  // D: a folder is refused whatever the flags, and a file needs MOVEFILE_COPY_ALLOWED.
  if (s.full[0] != d.full[0] && (s.is_dir || !(flags & MOVEFILE_COPY_ALLOWED)))
    return Fail(ERROR_NOT_SAME_DEVICE);
  if (!SharingAllows(s.host, DELETE, 0)) return Fail(ERROR_SHARING_VIOLATION);
  if (::rename(s.host.c_str(), target.c_str()) != 0) return Fail(ErrorFromErrno(errno));
  // Follows the rename, so a failed move leaves the record under the old name.
  MoveAttributes(s.rel, target_rel);
  return TRUE;
}

// Files may change drive, but an existing target is refused because the replace flag is not
// passed.
BOOL WINAPI MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED); }

BOOL WINAPI CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES sa) {
  Resolved r;
  if (!ResolvePath(name, r)) return FALSE;
  if (r.exists) return Fail(ERROR_ALREADY_EXISTS);
  if (!r.parent_exists) return Fail(ERROR_PATH_NOT_FOUND);
  if (::mkdir(r.host.c_str(), 0755) != 0) return Fail(ErrorFromErrno(errno));
  // A record left under this name is dropped before the new folder's security is stored.
  ForgetAttributes(r.rel);
  if (sa && sa->lpSecurityDescriptor) RecordSecurityFromDescriptor(r.rel, sa->lpSecurityDescriptor);
  return TRUE;
}

BOOL WINAPI CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES sa) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  return CreateDirectoryW(AnsiToWide(name).c_str(), sa);
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR name) {
  Resolved r;
  if (!ResolvePath(name, r)) return FALSE;
  if (!r.exists) return Fail(NotFoundError(r));
  if (!r.is_dir) return Fail(ERROR_DIRECTORY);
  if (FileAttributesOf(r.rel, true) & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
  // A junction goes as a link, whatever its target holds.
  struct stat link;
  // rmdir refuses a symbolic link, so a junction has to be removed with unlink. This comes before
  // the sharing check, which therefore does not apply to junctions.
  if (::lstat(r.host.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (::unlink(r.host.c_str()) != 0) return Fail(ErrorFromErrno(errno));
    ForgetAttributes(r.rel);
    return TRUE;
  }
  if (!SharingAllows(r.host, DELETE, 0)) return Fail(ERROR_SHARING_VIOLATION);
  if (::rmdir(r.host.c_str()) != 0)
    return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(errno));
  ForgetAttributes(r.rel);
  return TRUE;
}

// ---- wildcard search

namespace {

// A search in progress: all matches, collected by FindFirstFileW, and the index of the one to hand
// out next. Changes to the folder after that do not show.
struct FindObject : KObject {
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

bool HasWildcard(const std::u16string& s) { return s.find_first_of(u"*?") != std::u16string::npos; }

void Fill(WIN32_FIND_DATAW& fd, const std::u16string& name, const std::string& host, const std::string& rel) {
  std::memset(&fd, 0, sizeof fd);
  struct stat st;
  // stat follows links, so a link to a folder is listed as a folder. If the target is gone, the
  // times and size stay zero from the memset.
  bool ok = ::stat(host.c_str(), &st) == 0;
  bool dir = ok && S_ISDIR(st.st_mode);
  fd.dwFileAttributes = FileAttributesOf(rel, dir);
  if (ok) {
    // struct stat holds no creation time, so the last-write time is given in its place.
    fd.ftCreationTime = ToFileTime(st.st_mtim);
    fd.ftLastAccessTime = ToFileTime(st.st_atim);
    fd.ftLastWriteTime = ToFileTime(st.st_mtim);
    uint64_t size = dir ? 0 : static_cast<uint64_t>(st.st_size);
    fd.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    fd.nFileSizeLow = static_cast<DWORD>(size);
  }
  // Longer names are cut to MAX_PATH - 1 characters; the zeroed structure supplies the terminator.
  size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
  std::memcpy(fd.cFileName, name.data(), n * sizeof(WCHAR));
}

}  // namespace

HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (Injected("FindFirstFileW")) return INVALID_HANDLE_VALUE;
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string full;
  if (!FullPathName(pattern, full)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  size_t cut = full.rfind(u'\\');
  std::u16string dir = full.substr(0, cut + 1), spec = full.substr(cut + 1);
  if (spec.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  Resolved r;
  if (!ResolvePath(dir, r)) return INVALID_HANDLE_VALUE;
  if (!r.exists || !r.is_dir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  bool at_root = (dir.size() == 3 && dir[1] == u':') ||
                 (dir[0] == u'\\' && std::count(dir.begin(), dir.end(), u'\\') == 4);
  std::vector<std::pair<std::u16string, std::string>> names;
  if (DIR* d = ::opendir(r.host.c_str())) {
    while (struct dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (at_root && (n == "." || n == "..")) continue;
      // Both forms are kept: the wide name for matching and for the caller, the host bytes for
      // building the path that stat needs.
      names.emplace_back(FromUtf8(n), n);
    }
    ::closedir(d);
  }
  auto obj = std::make_shared<FindObject>();
  // readdir gives no particular order, so the entries are sorted: . and .. first, then the rest
  // without regard to case.
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
    bool da = a.first == u"." || a.first == u"..", db = b.first == u"." || b.first == u"..";
    if (da != db) return da;
    return Upper(a.first) < Upper(b.first);
  });
  bool wild = HasWildcard(spec);
  for (const auto& [wname, hname] : names) {
    // A name without wildcards is also looked up in the listing, which finds it in whatever case
    // the host spells it.
    if (wild ? !WildcardMatch(spec, wname) : !EqualNoCase(spec, wname)) continue;
    WIN32_FIND_DATAW fd;
    Fill(fd, wname, r.host + "/" + hname, r.rel + "/" + hname);
    obj->entries.push_back(fd);
  }
  if (obj->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = obj->entries[0];
  // Entry 0 has just been given to the caller, so FindNextFileW starts at 1.
  obj->next = 1;
  return AddHandle(obj);
}

BOOL WINAPI FindNextFileW(HANDLE h, LPWIN32_FIND_DATAW data) {
  auto f = HandleAs<FindObject>(h);
  if (!f || !data) return Fail(f ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
  // The index is not moved at the end, so further calls keep failing with ERROR_NO_MORE_FILES and
  // leave data as it was.
  if (f->next >= f->entries.size()) return Fail(ERROR_NO_MORE_FILES);
  *data = f->entries[f->next++];
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE h) {
  // The type is checked first, so a file handle passed here is refused and stays open.
  if (!HandleAs<FindObject>(h) || !RemoveHandle(h)) return Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}

// ---- path names

DWORD WINAPI GetFullPathNameW(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* file_part) {
  std::u16string full;
  if (!name || !FullPathName(name, full)) {
    SetLastError(name ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The drive letter keeps the case it was given in.
  if (name[0] >= u'a' && name[0] <= u'z' && name[1] == u':' && full[0] == name[0] - 0x20) full[0] = name[0];
  // The result has two meanings. For C:\a, a buffer of 4 is too small and the call returns 5, the
  // size needed with the terminator; a buffer of 5 is filled and the call returns 4, the length
  // without it.
  if (!buffer || size < full.size() + 1) return static_cast<DWORD>(full.size() + 1);
  std::memcpy(buffer, full.data(), full.size() * sizeof(WCHAR));
  buffer[full.size()] = 0;
  if (file_part) {
    // The pointer leads into the caller's buffer, or is null when the path ends in a backslash and
    // has no last part.
    size_t k = full.rfind(u'\\');
    *file_part = (k + 1 < full.size()) ? buffer + k + 1 : nullptr;
  }
  return static_cast<DWORD>(full.size());
}

DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  std::u16string cwd = CurrentDirectory();
  if (!buffer || size < cwd.size() + 1) return static_cast<DWORD>(cwd.size() + 1);
  // The string's own terminator is copied along, hence size() + 1.
  std::memcpy(buffer, cwd.data(), (cwd.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(cwd.size());
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR name) {
  Resolved r;
  if (!ResolvePath(name, r)) return FALSE;
  if (!r.exists) return Fail(NotFoundError(r));
  if (!r.is_dir) return Fail(ERROR_DIRECTORY);
  std::u16string dir = r.full;
  if (dir.size() > 3 && dir.back() == u'\\') dir.pop_back();
  SetCurrentDirectoryInternal(dir);
  return TRUE;
}

DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer) {
  // A fixed path that ends in a backslash, so callers can append a file name directly. The return
  // value follows the same rule as GetFullPathNameW.
  std::u16string p = u"C:\\Windows\\Temp\\";
  if (!buffer || size < p.size() + 1) return static_cast<DWORD>(p.size() + 1);
  std::memcpy(buffer, p.data(), (p.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(p.size());
}

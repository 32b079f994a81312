// Files on the sandbox: CreateFileW with its dispositions, access and share
// modes, reading and writing, file pointer, size and times.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/src/file_object.h"

namespace kelpwin {
namespace {

// Carries the Win32 file-handle calls out on host descriptors. CreateFileW resolves the name,
// checks disposition, attributes and sharing, opens the host entry and puts a FileObject behind
// the new handle; later calls turn the handle back into that object and test its recorded access
// before they touch the descriptor. Share modes are enforced through the g_open list under
// g_open_mutex, so an open has to pass SharingAllows before Register adds it. Failures return
// FALSE or a sentinel value, with the reason in the last error. Deletion asked for through a
// handle happens when its FileObject is destroyed.
std::mutex g_open_mutex;
// Weak pointers, so that the list does not keep a file open after its handle is gone. Expired
// entries stay until SharingAllows walks over them.
std::vector<std::weak_ptr<FileObject>> g_open;

// The mask is kept as the caller gave it, so generic and specific bits are both tested. Execute
// access counts as reading.
bool Reads(DWORD a) {
  return a & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA | FILE_EXECUTE | GENERIC_EXECUTE);
}
bool Writes(DWORD a) { return a & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA); }
bool Deletes(DWORD a) { return a & (DELETE | GENERIC_ALL); }

// Opens that ask for no data access (attributes only) take no part in sharing.
bool Conflicts(DWORD a1, DWORD s1, DWORD a2, DWORD s2) {
  // Delete access counts as data here, so an open that asks for DELETE alone still takes part in
  // sharing.
  auto data = [](DWORD a) { return Reads(a) || Writes(a) || Deletes(a); };
  if (!data(a1) || !data(a2)) return false;
  // True when access a needs a right that share mode s does not grant.
  auto one_way = [](DWORD a, DWORD s) {
    return (Reads(a) && !(s & FILE_SHARE_READ)) || (Writes(a) && !(s & FILE_SHARE_WRITE)) ||
           (Deletes(a) && !(s & FILE_SHARE_DELETE));
  };
  // Both directions matter: each open must tolerate the other. With a first open of GENERIC_READ
  // sharing read, and a second of GENERIC_WRITE sharing read and write, the first test passes but
  // the second finds a writer that s1 does not admit, so they conflict.
  return one_way(a1, s2) || one_way(a2, s1);
}

}  // namespace

// Runs when the last shared reference goes, which may be after the handle was closed if a call on
// another thread still holds the object. The removal works by the host name stored at the open,
// and unlink on a link takes the link, not its target.
FileObject::~FileObject() {
  if (fd >= 0) ::close(fd);
  if (delete_on_close) {
    if (is_dir)
      ::rmdir(host.c_str());
    else
      ::unlink(host.c_str());
    ForgetAttributes(rel);
  }
}

// Matches open files by device and inode instead of by name, so a hard link or a link's target is
// recognised under another name. It must be asked before the new open is registered: an open with
// share mode 0 would otherwise conflict with itself.
bool SharingAllows(const std::string& host, DWORD access, DWORD share) {
  // The entry itself (a link as a link) and what it names.
  struct stat st, lst;
  const bool named = ::stat(host.c_str(), &st) == 0;
  const bool itself = ::lstat(host.c_str(), &lst) == 0;
  // Nothing exists under this name, so no open handle can be found through it.
  if (!named && !itself) return true;
  // The named and itself flags guard st and lst, which hold nothing useful when their stat call
  // failed.
  auto same = [&](const FileObject& f) {
    return (named && f.dev == st.st_dev && f.ino == st.st_ino) ||
           (itself && f.dev == lst.st_dev && f.ino == lst.st_ino);
  };
  std::lock_guard<std::mutex> lock(g_open_mutex);
  for (auto it = g_open.begin(); it != g_open.end();) {
    // This reference may become the last one if the handle is closed meanwhile; ~FileObject then
    // runs with g_open_mutex held, so the destructor must not lock that mutex.
    auto f = it->lock();
    if (!f) {
      // erase returns the following element, so the iterator is advanced by hand just for entries
      // that stay.
      it = g_open.erase(it);
      continue;
    }
    if (same(*f) && Conflicts(f->access, f->share, access, share)) return false;
    ++it;
  }
  return true;
}

// Reads or writes all n bytes (at an offset when `at` is not negative); a read
// stops early at the end of the file. False with the last error on failure.
bool Transfer(int fd, char* buf, size_t n, off_t at, bool write, size_t& total) {
  // Kept up to date on failure too, which lets WriteFile report how much went out before the
  // error.
  total = 0;
  while (total < n) {
    off_t pos = at + static_cast<off_t>(total);
    // pread and pwrite leave the descriptor's own file pointer alone; read and write advance it.
    // With a negative offset pos is computed but not used.
    ssize_t k =
        write ? (at >= 0 ? ::pwrite(fd, buf + total, n - total, pos) : ::write(fd, buf + total, n - total))
              : (at >= 0 ? ::pread(fd, buf + total, n - total, pos) : ::read(fd, buf + total, n - total));
    // A signal interrupted the call before it moved any bytes, so the same piece is tried again.
    if (k < 0 && errno == EINTR) continue;
    // A write that takes no bytes is treated as a full disk; retrying it could loop forever.
    if (k < 0 || (k == 0 && write)) {
      SetLastError(k < 0 ? ErrorFromErrno(errno) : ERROR_DISK_FULL);
      return false;
    }
    // End of file is a success with a short total: asking for 16 bytes of a 10-byte file reads 10,
    // then 0, and returns true with total 10.
    if (k == 0) break;
    total += static_cast<size_t>(k);
  }
  return true;
}

// The returned reference keeps the object and its descriptor alive for the whole call, even if
// another thread closes the handle.
std::shared_ptr<FileObject> FileFromHandle(HANDLE h) {
  auto f = HandleAs<FileObject>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

namespace {

// The file of a ReadFile or WriteFile call after the checks both make: the
// handle, a place for the count (cleared), and an open that allows the
// transfer (`allowed` is Reads or Writes). Null, with the last error, when a
// check fails.
std::shared_ptr<FileObject> FileForTransfer(HANDLE h, LPDWORD done, LPOVERLAPPED ov, bool (*allowed)(DWORD)) {
  auto f = FileFromHandle(h);
  if (!f) return nullptr;
  // Cleared before the remaining checks, so a refused transfer reports 0 bytes. A bad handle
  // leaves the count untouched.
  if (done) *done = 0;
  if (!done && !ov) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A folder opened with backup semantics can carry read access, so is_dir is tested separately.
  if (!allowed(f->access) || f->is_dir) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return f;
}

// The offset an OVERLAPPED names; -1 (the file pointer) without one.
off_t TransferOffset(const OVERLAPPED* ov) {
  // Joins the two 32-bit halves: OffsetHigh 1 and Offset 0x10 give 0x100000010. Widening before
  // the shift keeps the high half from being lost.
  return ov ? static_cast<off_t>((static_cast<uint64_t>(ov->u.s.OffsetHigh) << 32) | ov->u.s.Offset) : -1;
}

void Register(const std::shared_ptr<FileObject>& obj) {
  struct stat st;
  // Asks the descriptor, not the name, so the recorded identity is that of the entry really
  // opened, even if the name has been given to another since.
  if (::fstat(obj->fd, &st) == 0) {
    obj->dev = st.st_dev;
    obj->ino = st.st_ino;
  }
  std::lock_guard<std::mutex> lock(g_open_mutex);
  g_open.push_back(obj);
}

// A link opened as itself: it can be asked about, secured and deleted, and
// holds no data of its own. A new file cannot take its name.
HANDLE OpenLinkItself(const Resolved& r, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  if (disposition == CREATE_NEW) {
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
  }
  // The dispositions left here would overwrite or truncate, and a link opened as itself has no
  // data to replace.
  if (disposition != OPEN_EXISTING && disposition != OPEN_ALWAYS) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (!SharingAllows(r.host, access, share)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  // O_PATH with O_NOFOLLOW yields a descriptor for the link itself. It serves fstat but cannot
  // read or write.
  int fd = ::open(r.host.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto obj = std::make_shared<FileObject>();
  obj->fd = fd;
  obj->host = r.host;
  obj->rel = r.rel;
  obj->full = r.full;
  obj->access = access;
  obj->share = share;
  // is_dir stays false even when the link leads to a folder, so closing with deletion uses unlink,
  // which a link needs.
  obj->is_link = true;
  obj->delete_on_close = flags & FILE_FLAG_DELETE_ON_CLOSE;
  Register(obj);
  SetLastError(disposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return AddHandle(obj);
}

}  // namespace

}  // namespace kelpwin

using namespace kelpwin;

// Checks run from the name to the disposition, then attributes, then sharing, and the host file is
// opened after all of them, so a refused call neither creates nor truncates anything.
HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                          DWORD disposition, DWORD flags, HANDLE tmpl) {
  if (Injected("CreateFileW")) return INVALID_HANDLE_VALUE;
  Resolved r;
  if (!ResolvePath(name, r)) return INVALID_HANDLE_VALUE;
  if (r.file_as_folder) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  // The range test relies on the dispositions being consecutive, from CREATE_NEW (1) to
  // TRUNCATE_EXISTING (5). The switch below can then do without a default.
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link or junction itself: the handle
  // names the link, never what it points at.
  if (r.is_link && (flags & FILE_FLAG_OPEN_REPARSE_POINT))
    return OpenLinkItself(r, access, share, disposition, flags);
  // A folder opens just with FILE_FLAG_BACKUP_SEMANTICS and a disposition that neither creates nor
  // empties: OPEN_EXISTING or OPEN_ALWAYS.
  if (r.is_dir) {
    if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || disposition == CREATE_NEW || disposition == CREATE_ALWAYS ||
        disposition == TRUNCATE_EXISTING) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  } else if (!r.parent_exists) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  bool write = Writes(access);
  DWORD attrs = r.exists ? FileAttributesOf(r.rel, r.is_dir) : 0;
  // At most one of the two becomes true; both stay false when an existing entry is opened as it
  // is.
  bool truncate = false, create = false;
  switch (disposition) {
    case CREATE_NEW:
      if (r.exists) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      create = true;
      break;
    case CREATE_ALWAYS:
      if (r.exists) {
        // An existing hidden or system file must be asked for with its attribute.
        DWORD guarded = attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        // The flags argument carries attributes as well. A hidden file (0x2) opened with
        // FILE_ATTRIBUTE_NORMAL (0x80) leaves 0x2 & ~0x80 = 0x2 and is refused; passing
        // FILE_ATTRIBUTE_HIDDEN leaves 0 and goes on.
        if ((attrs & FILE_ATTRIBUTE_READONLY) || (guarded & ~flags)) {
          SetLastError(ERROR_ACCESS_DENIED);
          return INVALID_HANDLE_VALUE;
        }
        truncate = true;
      } else {
        create = true;
      }
      break;
    case OPEN_EXISTING:
      if (!r.exists) {
        SetLastError(NotFoundError(r));
        return INVALID_HANDLE_VALUE;
      }
      break;
    case OPEN_ALWAYS:
      create = !r.exists;
      break;
    case TRUNCATE_EXISTING:
      if (!r.exists) {
        SetLastError(NotFoundError(r));
        return INVALID_HANDLE_VALUE;
      }
      if (!write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      truncate = true;
      break;
  }
  // A read-only file can still be opened for reading; write access or truncation is refused.
  if (r.exists && (write || truncate) && (attrs & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Truncation changes the data, so it counts as writing towards other handles even when the
  // caller asked for read access alone.
  if (r.exists && !SharingAllows(r.host, access | (truncate ? GENERIC_WRITE : 0), share)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  // The descriptor may allow more than the caller asked for, since truncating and creating use a
  // writable one. The recorded access mask is what limits ReadFile and WriteFile.
  int oflags = O_CLOEXEC | ((write || truncate || create) && !r.is_dir ? O_RDWR : O_RDONLY);
  // O_EXCL makes the open fail if the entry appeared after the name was resolved, instead of
  // taking over a file someone else made.
  if (create) oflags |= O_CREAT | O_EXCL;
  if (truncate) oflags |= O_TRUNC;
  // Replaces the flags built above; O_DIRECTORY makes the open fail if the entry is no longer a
  // folder.
  if (r.is_dir) oflags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  int fd = ::open(r.host.c_str(), oflags, 0644);
  if (fd < 0) {
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  if (create || truncate) {
    // Picks the attribute bits out of flags, which also holds FILE_FLAG_ options. Creating with
    // FILE_ATTRIBUTE_HIDDEN records hidden plus archive; a new file with none of these bits drops
    // whatever record its name still had.
    DWORD keep =
        flags & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                 FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE);
    if (keep || truncate)
      SetFileAttributesOf(r.rel, keep | FILE_ATTRIBUTE_ARCHIVE);  // an overwrite keeps its security
    else
      ForgetAttributes(r.rel);
  }
  auto obj = std::make_shared<FileObject>();
  obj->fd = fd;
  obj->host = r.host;
  obj->rel = r.rel;
  obj->full = r.full;
  obj->access = access;
  obj->share = share;
  obj->is_dir = r.is_dir;
  obj->delete_on_close = flags & FILE_FLAG_DELETE_ON_CLOSE;
  // Tells WriteFile that the archive mark needs no further work for this open.
  obj->archived = create || truncate;
  Register(obj);
  // A descriptor applies to a newly created file; opening or overwriting an existing one ignores
  // it.
  if (sa && sa->lpSecurityDescriptor && create) RecordSecurityFromDescriptor(r.rel, sa->lpSecurityDescriptor);
  // A valid handle can come with ERROR_ALREADY_EXISTS: callers use it to tell an opened or
  // overwritten file from a new one.
  SetLastError(r.exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                        : ERROR_SUCCESS);
  return AddHandle(obj);
}

HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                          DWORD flags, HANDLE tmpl) {
  // Checked here because the name is converted before CreateFileW sees it.
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string w = AnsiToWide(name);
  return CreateFileW(w.c_str(), access, share, sa, disposition, flags, tmpl);
}

// Reaching the end of the file is not an error: the call returns TRUE with a smaller count, or 0.
// After a failed transfer the count stays at the 0 FileForTransfer stored.
BOOL WINAPI ReadFile(HANDLE h, LPVOID buffer, DWORD n, LPDWORD done, LPOVERLAPPED ov) {
  auto f = FileForTransfer(h, done, ov, Reads);
  if (!f) return FALSE;
  off_t at = TransferOffset(ov);
  size_t total = 0;
  if (!Transfer(f->fd, static_cast<char*>(buffer), n, at, false, total)) return FALSE;
  if (done) *done = static_cast<DWORD>(total);
  // Gives the count to a caller that passed an OVERLAPPED and no count pointer.
  if (ov) ov->InternalHigh = total;
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE h, LPCVOID buffer, DWORD n, LPDWORD done, LPOVERLAPPED ov) {
  if (Injected("WriteFile")) {
    // This exit comes before FileForTransfer, which would have cleared the count.
    if (done) *done = 0;
    return FALSE;
  }
  auto f = FileForTransfer(h, done, ov, Writes);
  if (!f) return FALSE;
  // Done at most once per open, ahead of the transfer, so later writes skip the attribute record.
  if (!f->archived) {
    MarkArchive(f->rel);
    f->archived = true;
  }
  // Append access without general write access sends data to the end, so the pointer is moved
  // there before each write.
  if (f->access & FILE_APPEND_DATA && !(f->access & (FILE_WRITE_DATA | GENERIC_WRITE | GENERIC_ALL)))
    ::lseek(f->fd, 0, SEEK_END);
  off_t at = TransferOffset(ov);
  size_t total = 0;
  if (!Transfer(f->fd, const_cast<char*>(static_cast<const char*>(buffer)), n, at, true, total)) {
    // Part of the data may be out already: if the disk fills after 4096 of 8192 bytes, the caller
    // gets FALSE and a count of 4096.
    if (done) *done = static_cast<DWORD>(total);
    return FALSE;
  }
  if (done) *done = static_cast<DWORD>(total);
  if (ov) ov->InternalHigh = total;
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE h, LPDWORD high) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h, &size)) return INVALID_FILE_SIZE;
  if (high) *high = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
  // INVALID_FILE_SIZE (0xFFFFFFFF) can also be the low half of a real size, so a cleared last
  // error marks success. A size of 0x100000005 gives high 1 and low 5.
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(size.QuadPart);
}

BOOL WINAPI GetFileSizeEx(HANDLE h, PLARGE_INTEGER size) {
  auto f = FileFromHandle(h);
  if (!f) return FALSE;
  struct stat st;
  // The null test comes first, so errno is consulted just when fstat was really called.
  if (!size || ::fstat(f->fd, &st) != 0) {
    SetLastError(size ? ErrorFromErrno(errno) : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size->QuadPart = f->is_dir ? 0 : st.st_size;
  return TRUE;
}

BOOL WINAPI SetFilePointerEx(HANDLE h, LARGE_INTEGER distance, PLARGE_INTEGER new_pos, DWORD method) {
  auto f = FileFromHandle(h);
  if (!f) return FALSE;
  int whence = method == FILE_BEGIN     ? SEEK_SET
               : method == FILE_CURRENT ? SEEK_CUR
               : method == FILE_END     ? SEEK_END
                                        : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The target is worked out here instead of by lseek so that a negative one gets its own error:
  // from position 10, a FILE_CURRENT distance of -20 gives -10 and ERROR_NEGATIVE_SEEK.
  off_t base = whence == SEEK_SET ? 0 : ::lseek(f->fd, 0, whence);
  int64_t target = static_cast<int64_t>(base) + distance.QuadPart;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return FALSE;
  }
  // A position past the end is accepted; the file grows when something is written there or
  // SetEndOfFile is called.
  off_t pos = ::lseek(f->fd, static_cast<off_t>(target), SEEK_SET);
  if (pos < 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  if (new_pos) new_pos->QuadPart = pos;
  return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE h, LONG distance, PLONG distance_high, DWORD method) {
  LARGE_INTEGER d, pos;
  // With a high half, the low half must be taken as unsigned: high -1 and low 0xFFFFFFF0 make -16.
  // Without one, distance is itself signed and is sign-extended.
  d.QuadPart =
      distance_high
          ? static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                                  static_cast<uint32_t>(distance))
          : static_cast<LONGLONG>(distance);
  if (!SetFilePointerEx(h, d, &pos, method)) return INVALID_SET_FILE_POINTER;
  if (distance_high) *distance_high = static_cast<LONG>(static_cast<uint64_t>(pos.QuadPart) >> 32);
  // As in GetFileSize, the low half may equal the failure value, and NO_ERROR tells the two apart.
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(pos.QuadPart);
}

BOOL WINAPI SetEndOfFile(HANDLE h) {
  auto f = FileFromHandle(h);
  if (!f) return FALSE;
  if (!Writes(f->access)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
  // Cuts the file at the pointer or extends it with zeros up to there; the pointer itself does not
  // move.
  if (pos < 0 || ::ftruncate(f->fd, pos) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE h) {
  auto f = FileFromHandle(h);
  if (!f) return FALSE;
  if (!Writes(f->access)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  ::fsync(f->fd);
  return TRUE;
}

BOOL WINAPI GetFileTime(HANDLE h, LPFILETIME creation, LPFILETIME access, LPFILETIME write) {
  auto f = FileFromHandle(h);
  if (!f) return FALSE;
  struct statx stx;
  // statx is used because the ordinary stat structure has no creation time.
  if (::statx(f->fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  auto conv = [](const struct statx_timestamp& t) {
    struct timespec ts {
      static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)
    };
    return ToFileTime(ts);
  };
  // Not every file system records a creation time; the mask says whether it was filled in, and the
  // last-write time stands in otherwise.
  if (creation) *creation = conv((stx.stx_mask & STATX_BTIME) ? stx.stx_btime : stx.stx_mtime);
  if (access) *access = conv(stx.stx_atime);
  if (write) *write = conv(stx.stx_mtime);
  return TRUE;
}

// What the handle opened, not what its name names now: a link opened as
// itself reports FILE_ATTRIBUTE_REPARSE_POINT, and the link count tells hard
// links apart.
BOOL WINAPI GetFileInformationByHandle(HANDLE h, LPBY_HANDLE_FILE_INFORMATION info) {
  auto f = FileFromHandle(h);
  if (!f) return FALSE;
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat st;
  if (::fstat(f->fd, &st) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  // What the handle holds decides, whatever its name names by now.
  DWORD base = 0;
  if (S_ISDIR(st.st_mode)) base |= FILE_ATTRIBUTE_DIRECTORY;
  // Possible just for handles from OpenLinkItself, as an ordinary open follows the link.
  if (S_ISLNK(st.st_mode)) {
    base |= FILE_ATTRIBUTE_REPARSE_POINT;
    struct stat target;
    // A link that leads to a folder reports both bits. With its target gone it reports the reparse
    // point alone.
    if (::stat(f->host.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) base |= FILE_ATTRIBUTE_DIRECTORY;
  }
  const DWORD derived = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_NORMAL;
  // The stored record supplies bits such as hidden or read-only, while the folder and link bits
  // come from the descriptor. FILE_ATTRIBUTE_NORMAL is stripped because it is valid only by
  // itself; the next step adds it when nothing else is set.
  const DWORD attrs = base | (FileAttributesOf(f->rel, f->is_dir) & ~derived);
  *info = BY_HANDLE_FILE_INFORMATION{};
  info->dwFileAttributes = attrs ? attrs : FILE_ATTRIBUTE_NORMAL;
  GetFileTime(h, &info->ftCreationTime, &info->ftLastAccessTime, &info->ftLastWriteTime);
  info->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  const uint64_t size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  info->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  info->nFileSizeLow = static_cast<DWORD>(size);
  info->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  // Device and inode together identify the file, so handles opened through two hard links report
  // the same index.
  info->nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) >> 32);
  info->nFileIndexLow = static_cast<DWORD>(st.st_ino);
  return TRUE;
}

namespace {

bool EmptyFolder(const std::string& host) {
  bool empty = true;
  if (DIR* d = ::opendir(host.c_str())) {
    while (struct dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      // Every listing holds these two names, so they do not make a folder count as filled.
      if (n != "." && n != "..") empty = false;
    }
    ::closedir(d);
  }
  return empty;
}

}  // namespace

BOOL WINAPI SetFileInformationByHandle(HANDLE h, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID data, DWORD size) {
  auto f = FileFromHandle(h);
  if (!f) return FALSE;
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (kind == FileBasicInfo) {
    // The size is checked before data is read, so a short buffer is not overrun.
    if (size < sizeof(FILE_BASIC_INFO)) {
      SetLastError(ERROR_BAD_LENGTH);
      return FALSE;
    }
    if (!(f->access & (FILE_WRITE_ATTRIBUTES | GENERIC_WRITE | GENERIC_ALL))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // The times are left as they are; attributes 0 leave the attributes.
    const DWORD attrs = static_cast<const FILE_BASIC_INFO*>(data)->FileAttributes;
    const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                       FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY |
                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE;
    // The mask drops bits that cannot be set this way. FILE_ATTRIBUTE_NORMAL alone is nonzero but
    // masks to 0, which clears the recorded attributes.
    if (attrs) SetFileAttributesOf(f->rel, attrs & kept);
    return TRUE;
  }
  if (kind == FileDispositionInfo) {
    if (size < sizeof(FILE_DISPOSITION_INFO)) {
      SetLastError(ERROR_BAD_LENGTH);
      return FALSE;
    }
    if (!(f->access & (DELETE | GENERIC_ALL))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    const bool remove = static_cast<const FILE_DISPOSITION_INFO*>(data)->DeleteFile != 0;
    if (remove && !f->is_link && (FileAttributesOf(f->rel, f->is_dir) & FILE_ATTRIBUTE_READONLY)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // Tested now because rmdir in ~FileObject has no caller to report a failure to.
    if (remove && f->is_dir && !EmptyFolder(f->host)) {
      SetLastError(ERROR_DIR_NOT_EMPTY);
      return FALSE;
    }
    // Only marks the object; the entry goes when the last reference does. Passing FALSE withdraws
    // the mark, including one set by FILE_FLAG_DELETE_ON_CLOSE.
    f->delete_on_close = remove;
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// The creation time cannot be changed on the host and is left as it is.
BOOL WINAPI SetFileTime(HANDLE h, const FILETIME* creation, const FILETIME* access, const FILETIME* write) {
  auto f = FileFromHandle(h);
  if (!f) return FALSE;
  if (!(Writes(f->access) || (f->access & FILE_WRITE_ATTRIBUTES))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  struct timespec ts[2];
  // UTIME_OMIT leaves a time unchanged. It stays in place for a null pointer and for a FILETIME of
  // zero.
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_nsec = UTIME_OMIT;
  if (access && (access->dwLowDateTime || access->dwHighDateTime)) ts[0] = FromFileTime(*access);
  if (write && (write->dwLowDateTime || write->dwHighDateTime)) ts[1] = FromFileTime(*write);
  if (::futimens(f->fd, ts) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

LONG WINAPI CompareFileTime(const FILETIME* a, const FILETIME* b) {
  // The halves are joined so the high one dominates: high 1, low 0 is later than high 0, low
  // 0xFFFFFFFF.
  uint64_t x = (static_cast<uint64_t>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
  uint64_t y = (static_cast<uint64_t>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
  return x < y ? -1 : (x > y ? 1 : 0);
}

// FormatMessageW: the system's English texts for the error codes the layer
// reports, and plain texts given by the caller (without inserts).
#include <cstring>

#include "platform/src/internal.h"

namespace kelpwin {
namespace {

// Produces the message text for an error code or a caller's own string and hands it back as a
// null-terminated UTF-16 buffer. FormatMessageW picks the source from the flags, builds the whole
// text in a local string, and only then copies it out, either into the caller's buffer or into a
// fresh LocalAlloc block. The table is constant and searched through SystemText, so apart from the
// thread's last error no state is kept between calls.
struct Text {
  DWORD code;
  const char16_t* text;
};

// Entries carry no line end, as FormatMessageW appends it. Their order has no meaning because the
// lookup compares codes one by one; if a code were entered twice, the first entry would win.
const Text kTexts[] = {
    {ERROR_SUCCESS, u"The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, u"Incorrect function."},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file."},
    {ERROR_ACCESS_DENIED, u"Access is denied."},
    {ERROR_INVALID_HANDLE, u"The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command."},
    {ERROR_INVALID_DATA, u"The data is invalid."},
    {ERROR_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation."},
    {ERROR_INVALID_DRIVE, u"The system cannot find the drive specified."},
    {ERROR_WRITE_FAULT, u"The system cannot write to the specified device."},
    {ERROR_READ_FAULT, u"The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, u"A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION,
     u"The process cannot access the file because it is being used by another process."},
    {ERROR_HANDLE_EOF, u"Reached the end of the file."},
    {ERROR_NOT_SUPPORTED, u"The request is not supported."},
    {53, u"The network path was not found."},
    {64, u"The specified network name is no longer available."},
    {67, u"The network name cannot be found."},
    {ERROR_FILE_EXISTS, u"The file exists."},
    {ERROR_CANNOT_MAKE, u"The directory or file cannot be created."},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
    {ERROR_DISK_FULL, u"There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, u"This function is not supported on this system."},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found."},
    {ERROR_DIR_NOT_EMPTY, u"The directory is not empty."},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists."},
    {ERROR_BAD_EXE_FORMAT, u"%1 is not a valid Win32 application."},
    {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long."},
    {ERROR_MORE_DATA, u"More data is available."},
    {ERROR_NO_MORE_ITEMS, u"No more data is available."},
    {ERROR_NOACCESS, u"Invalid access to memory location."},
    {ERROR_NOT_FOUND, u"Element not found."},
    {1231,
     u"The network location cannot be reached. For information about network troubleshooting, see Windows "
     u"Help."},
    {1326, u"The user name or password is incorrect."},
    {ERROR_TIMEOUT, u"This operation returned because the timeout period expired."},
    {1722, u"The RPC server is unavailable."},
    {ERROR_UNKNOWN_PRINTER_DRIVER, u"The printer driver is unknown."},
    {ERROR_INVALID_PRINTER_NAME, u"The printer name is invalid."},
    {ERROR_PRINTER_ALREADY_EXISTS, u"The printer already exists."},
    {1804, u"The specified datatype is invalid."},
    {ERROR_INVALID_ENVIRONMENT, u"The environment specified is invalid."},
    {1905, u"The printer has been deleted."},
    {ERROR_INVALID_PRINTER_STATE, u"The state of the printer is invalid."},
};

// The result points at a string literal, so it stays valid and must not be freed. Null means the
// code has no entry, which the caller turns into ERROR_MR_MID_NOT_FOUND.
const char16_t* SystemText(DWORD code) {
  for (const Text& t : kTexts)
    if (t.code == code) return t.text;
  return nullptr;
}

}  // namespace
}  // namespace kelpwin

using namespace kelpwin;

// Returns the number of UTF-16 units written without the terminator, or 0 with the last error set.
// For ERROR_ACCESS_DENIED the text is 17 units, the line end makes it 19, and the caller's buffer
// must therefore hold at least 20.
DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID source, DWORD id, DWORD lang, LPWSTR buffer, DWORD size,
                            va_list*) {
  std::u16string text;
  // Tested first, so a caller's string wins when both source flags are set; id and lang are then
  // not looked at.
  if (flags & FORMAT_MESSAGE_FROM_STRING) {
    if (!source || !(flags & FORMAT_MESSAGE_IGNORE_INSERTS)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    text = static_cast<LPCWSTR>(source);
  } else if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
    // Only the primary language counts: 0x0409 and 0x0809 both reduce to 0x09 and pass, while
    // 0x0407 reduces to 0x07 and is refused.
    WORD primary = PRIMARYLANGID(lang);
    if (lang != 0 && primary != LANG_NEUTRAL && primary != 0x09) {
      SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
      return 0;
    }
    const char16_t* t = SystemText(id);
    if (!t) {
      SetLastError(ERROR_MR_MID_NOT_FOUND);
      return 0;
    }
    text = t;
    text += u"\r\n";
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD width = flags & FORMAT_MESSAGE_MAX_WIDTH_MASK;
  // Trailing line ends are dropped from either kind of text, so the 19 units of the example above
  // become 17 again. Line breaks inside the text stay.
  if (width == FORMAT_MESSAGE_MAX_WIDTH_MASK) {
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
  }
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD n = static_cast<DWORD>(text.size());
  // In this mode buffer is really the address of an LPWSTR that receives the new block, and size
  // is a minimum rather than a limit. The caller owns the block and releases it with LocalFree.
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // With n = 19, a size of 0 gives 20 units and a size of 64 gives 64.
    DWORD chars = n + 1 > size ? n + 1 : size;
    auto* out = static_cast<LPWSTR>(LocalAlloc(LPTR, static_cast<SIZE_T>(chars) * sizeof(WCHAR)));
    if (!out) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    std::memcpy(out, text.data(), n * sizeof(WCHAR));
    out[n] = 0;
    *reinterpret_cast<LPWSTR*>(buffer) = out;
    return n;
  }
  // The size must cover the terminator too. A buffer that is too small is left untouched instead
  // of getting a cut text.
  if (size < n + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
  return n;
}

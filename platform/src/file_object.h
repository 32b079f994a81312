// An open file of the sandbox, as its handle holds it.
#pragma once

#include <sys/types.h>

#include "platform/src/internal.h"

namespace kelpwin {

struct FileObject : KObject {
  int fd = -1;
  std::string host, rel;
  std::u16string full;
  DWORD access = 0, share = 0;
  bool is_dir = false;
  bool is_link = false;  // a link opened as itself (FILE_FLAG_OPEN_REPARSE_POINT)
  bool delete_on_close = false;
  bool archived = false;
  dev_t dev = 0;
  ino_t ino = 0;
  ~FileObject() override;
};

std::shared_ptr<FileObject> FileFromHandle(HANDLE h);
// False when an open handle of this process refuses the access asked for.
bool SharingAllows(const std::string& host, DWORD access, DWORD share);

}  // namespace kelpwin

// Files the host tool puts into a sandbox that other commands may be using
// at the same time (every command shares the default sandbox).
#pragma once

#include <filesystem>
#include <system_error>

namespace kelphost {

// `from` put at `to`: nothing is done when `to` already holds the same
// bytes; otherwise the copy is made under a name of this process and renamed
// into place, so that a command that has the old file loaded or open keeps
// it whole (a library another scan has mapped is never written over). False
// with `ec` set when the copy cannot be made.
bool PutSandboxFile(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

}  // namespace kelphost

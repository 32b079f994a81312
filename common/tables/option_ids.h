// Option ids by key name: opt::dmPaperSize, opt::kdmStapleType, ...
// Generated from the key catalogue; keys without a name have no constant.
#pragma once

#include "platform/win32.h"

namespace opt {
enum OptionId : WORD {
#define KEY(id, name, section, offset, type) name = id,
#define BIT(id, name, section, offset, width, bit) name = id,
#define KEY_SYMBOLIC(id, name, section, offset, type) name = id,
#define BIT_SYMBOLIC(id, name, section, offset, width, bit) name = id,
#define KEY_UNNAMED(id, section, offset, type)
#define BIT_UNNAMED(id, section, offset, width, bit)
#include "common/tables/option_keys.def"
// the row macros are undefined here
#include "common/tables/catalogue_rows_end.h"
};
}  // namespace opt

// Secrets: the job, stored-job and print-file passwords, the authentication
// password and network key and their check copies. They travel in the device
// mode and the work section only; no store of settings (printer data, the
// model INI, settings files) ever holds them.
constexpr bool TblIsSecretKey(WORD id) {
  return id == opt::kdmJOBPassword || id == opt::kdmStoredPassword || id == opt::kdmSavePrintPassword ||
         id == opt::kdmPrintAndSavePassword ||
         (id >= opt::wdmAuthenticationPassword && id <= opt::wdmChkAuthenticationNetworkKey);
}

// The user codes of the printer's section (the user's own and the one a
// provider gave): a user's accounting code, kept like a secret. They live in
// the context only: the printer's data, which every user of the printer
// reads, and every INI or settings file hold them emptied.
constexpr bool TblIsUserCodeKey(WORD id) { return id == opt::kdmLogCode || id == opt::kdmDllLogCode; }

// The keys every store shared by users holds emptied (the printer's data,
// every INI and settings file): the user codes above and the job's user code
// (kdmUserCode, which the user-code sync copies in), so a preset's file in the
// machine's data folder never carries a user's accounting code. An emptied
// value read back leaves the code in force as it is. The job's code that a
// batch install gives the printer is kept as the printer's protected code;
// the printer's job items hold it emptied.
constexpr bool TblIsStoredEmptied(WORD id) { return TblIsUserCodeKey(id) || id == opt::kdmUserCode; }

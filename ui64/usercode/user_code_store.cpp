#include "ui64/usercode/user_code_store.h"

#include "common/context/driver_context.h"
#include "common/install/install_markers.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_code.h"
#include "common/paths/ini_profile.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/option_ids.h"

namespace {

constexpr WCHAR kCodeKey[] = TEXT("UserCodeString");
constexpr WCHAR kMruSection[] = TEXT("ORLIX UserCode");
constexpr WCHAR kMruKey[] = TEXT("MRUUserCode");

}  // namespace

UserCodeIni::UserCodeIni(DriverContext* ctx) : path_{}, section_(CtxGetPrinterName(ctx)) {
  SysJoinDataFolder(path_, MAX_PATH + 1, kInstUserIni, ctx);
}

bool UserCodeIni::Exists() const { return path_[0] && GetFileAttributesW(path_) != INVALID_FILE_ATTRIBUTES; }

bool UserCodeIni::ReadCode(WCHAR (&code)[9]) const {
  return PathIniReadCode(section_, kCodeKey, path_, code);
}
bool UserCodeIni::ReadMru(WCHAR (&code)[9]) const {
  return PathIniReadCode(kMruSection, kMruKey, path_, code);
}

void UserCodeIni::WriteCode(const WCHAR* code) const { PathIniWriteCode(section_, kCodeKey, code, path_); }
void UserCodeIni::WriteMru(const WCHAR* code) const { PathIniWriteCode(kMruSection, kMruKey, code, path_); }

int UserCodeIni::ReadFlag(const WCHAR* key) const {
  return path_[0] ? static_cast<int>(SysIniReadInt(section_, key, 0, path_)) : 0;
}
void UserCodeIni::WriteFlag(const WCHAR* key, int value) const {
  WCHAR text[16];
  wsprintfW(text, TEXT("%d"), value);
  if (path_[0]) SysIniWriteString(section_, key, text, path_);
}

void UcodeRememberOwnCode(DriverContext* ctx) {
  ctx->work->userCode.ownCode[0] = 0;
  if (OptionKey* k = OptFindKey(ctx, opt::kdmLogCode)) OptGetString(ctx, k, ctx->work->userCode.ownCode, 9);
}
void UcodeOwnCode(DriverContext* ctx, WCHAR (&code)[9]) { lstrcpynW(code, ctx->work->userCode.ownCode, 9); }
void UcodeSetProviderCode(DriverContext* ctx, const WCHAR* code) {
  lstrcpynW(ctx->work->userCode.providerCode, code, 9);
}
void UcodeProviderCode(DriverContext* ctx, WCHAR (&code)[9]) {
  lstrcpynW(code, ctx->work->userCode.providerCode, 9);
}

// The colour-profile file commands of the job text: the full path of the
// colour-matching profile file the printer is to use, for the job's mode
// (function 101) or for one kind of drawing object (function 102), from the
// model family's profile files in the driver directory or from the user's
// profile list.
#include <cstring>
#include <vector>

#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/description/desc_lookups.h"
#include "common/modules/colour_matching.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/path_join.h"
#include "common/tables/driver_constants.h"
#include "gr64/jobcmd/color_profile_files.h"
#include "gr64/jobcmd/job_commands.h"

namespace {

constexpr UINT64 kCodeProfilePath = 101;
constexpr UINT64 kCodeProfileByObject = 102;
constexpr WORD kProfilePathItem = 2825;  // the profile-path control of the profile module
// Both ends are included, so modes 200 to 215 name sixteen user entries.
constexpr DWORD kUserProfileFirst = 200, kUserProfileLast = 215;
constexpr int kUserPathChars = 522;

// The kind of drawing object of a command: the node's variant number.
int ObjectKind(const DescOptionNode* node) { return DescNodeSubIndex(node); }

// Any kind other than 0, 1 or 2 counts as an image, including numbers no command is expected to
// use.
WORD ObjectOption(int kind) {
  if (kind == 0) return opt::wdmColorMatchingText;
  if (kind == 1 || kind == 2) return opt::wdmColorMatchingLine;
  return opt::wdmColorMatchingImage;
}

// These three modes share one job file; 129 is left out because it goes with mode 2.
bool InModeGroup(DWORD mode) { return mode == 1 || mode == 128 || mode == 130; }

// Without constants the id is 0, and the file lookup is still made with it.
WORD MachineId(const DriverContext* ctx) {
  return ctx->constants ? static_cast<WORD>(ctx->constants->slot[kDcMachineId].number) : 0;
}

// Driver directory + file name between the node's prefix and suffix.
void WriteProfileFile(DriverContext* ctx, const DescOptionNode* node, const char* name, JobCmdOut& out) {
  // A null name means the row has no file for the mode, and then no command is written at all, not
  // even its prefix.
  if (!name) return;
  WCHAR dir[MAX_PATH] = {};
  SysJoinDriverDir(dir, MAX_PATH, TEXT(""), ctx->printer);
  std::vector<char> path = JobCmdAnsiText(dir, MAX_PATH, MAX_PATH);
  if (path.empty()) return;
  // No separator is put in here, so the joined directory has to end with one already. The name
  // goes in without its terminating zero, because the length is passed on separately.
  path.insert(path.end(), name, name + std::strlen(name));
  JobCmdAppend(node, path.data(), path.size(), out, true);
}

// Only modes 2 and 129 have a separate file for the second media type. A mode not listed, such as
// 200, gives null and so no command. The kinds chosen by media are resolved by the caller and do
// not belong here.
const char* JobModeFile(const ProfileFileRow& row, DWORD mode, bool media2) {
  switch (row.kind) {
    case ProfileFamilyKind::SingleFile:
      return row.job[0];
    case ProfileFamilyKind::ByMode:
      if (InModeGroup(mode)) return row.job[kProfileModeGroup1];
      if (mode == 2 || mode == 129) return row.job[media2 ? kProfileMedia2Mode2 : kProfileMode2];
      if (mode == 6) return row.job[kProfileMode6];
      if (mode == 32) return row.job[kProfileMode32];
      if (mode == 36) return row.job[kProfileMode36];
      if (mode == 37) return row.job[kProfileMode37];
      return nullptr;
    default:
      return nullptr;
  }
}

// Unlike the job lookup, this one falls back: mode 1, or a mode whose entry is null, gets the
// row's default object file.
const char* ObjectFile(const ProfileFileRow& row, DWORD mode) {
  const char* name = nullptr;
  if (row.kind == ProfileFamilyKind::SingleFile) return row.object[kProfileObjectDefault];
  if (mode == 2) name = row.object[kProfileObjectMode2];
  if (mode == 6) name = row.object[kProfileObjectMode6];
  if (mode == 32) name = row.object[kProfileObjectMode32];
  if (mode == 36) name = row.object[kProfileObjectMode36];
  if (mode == 37) name = row.object[kProfileObjectMode37];
  return name ? name : row.object[kProfileObjectDefault];
}

// The path of entry `mode - 200` of the user's profile list: offered to the
// feature modules as the action, and loaded into the profile module's entry
// options.
void WriteUserProfile(DriverContext* ctx, const DescOptionNode* node, WORD action, DWORD mode,
                      JobCmdOut& out) {
  // The order matters: the action and the entry load come first, because the load fills the option
  // that is read below. Mode 203, for example, loads entry 3.
  CtxUcfAction(ctx, action);
  UcfCmmLoadEntry(ctx, static_cast<int>(mode - kCmmEntryValueBase));
  const DialogItem* item = TblFindDialogItem(ctx, nullptr, kProfilePathItem);
  // The control's own key is preferred; the lookup by option serves when the control is absent or
  // has no key.
  const OptionKey* key = item && item->key ? item->key : OptFindKey(ctx, kCmmPathOption);
  if (!key) return;
  WCHAR path[kUserPathChars] = {};
  if (!OptGetString(ctx, key, path, kUserPathChars)) return;
  std::vector<char> a = JobCmdAnsiText(path, kUserPathChars - 1, MAX_PATH);
  if (!a.empty()) JobCmdAppend(node, a.data(), a.size(), out, true);
}

}  // namespace

// Picks one job file in three ways, depending on the row found for the machine: by media and mode
// 1 alone, by the family's own rules, or by the general media and mode group rule. Nothing is
// written when the colour machine option is zero.
void JobCmdColorProfilePath(DriverContext* ctx, const DescOptionNode* node, JobCmdOut& out) {
  if (!OptGetRaw(ctx, opt::kdmMachineTypeColor)) return;
  auto mode = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmColorMatchingMode));
  const bool media2 = OptGetRaw(ctx, opt::kdmMediaType) == 2;
  const int kind = ObjectKind(node);
  const bool image = ObjectOption(kind) == opt::wdmColorMatchingImage;
  const bool adjust = OptGetRaw(ctx, opt::kdmAdjustMode) == 1;
  const WORD id = MachineId(ctx);
  bool own = false;
  const ProfileFileRow& row = ProfileFilesOf(id, &own);
  const char* name = nullptr;
  if (row.kind == ProfileFamilyKind::ByMediaAndMode1) {
    // The entry for mode 1 must directly follow the "other" entry of the same media. With media
    // type 2 and mode 1 the index is kProfileMedia2Other + 1. Neither the adjust setting nor mode
    // 0 is looked at in this case.
    name = row.job[(media2 ? kProfileMedia2Other : kProfilePlainOther) + (mode == 1 ? 1 : 0)];
  } else if (own) {
    // With adjustment on, the object kind's own option replaces the job mode. Otherwise an image
    // keeps only modes 0 and 1; job mode 6 or 128, for instance, becomes 2 and so falls outside
    // the mode group.
    if (adjust)
      mode = static_cast<DWORD>(OptGetRaw(ctx, ObjectOption(kind)));
    else if (image && mode != 0 && mode != 1)
      mode = 2;
    if (mode == 0 || mode == 131) return;
    if (row.kind == ProfileFamilyKind::ByMediaAndModeGroup)
      name = row.job[(media2 ? kProfileMedia2Other : kProfilePlainOther) + (InModeGroup(mode) ? 1 : 0)];
    else
      name = JobModeFile(row, mode, media2);
  } else {
    if (adjust) mode = static_cast<DWORD>(OptGetRaw(ctx, ObjectOption(kind)));
    if (mode == 0 || mode == 131) return;
    // Here an image takes the "other" entry even in mode 1, while text and lines in modes 1, 128
    // and 130 take the one after it.
    const bool group = !image && InModeGroup(mode);
    name = row.job[(media2 ? kProfileMedia2Other : kProfilePlainOther) + (group ? 1 : 0)];
  }
  WriteProfileFile(ctx, node, name, out);
}

void JobCmdColorProfileByObject(DriverContext* ctx, const DescOptionNode* node, JobCmdOut& out) {
  if (!OptGetRaw(ctx, opt::kdmMachineTypeColor)) return;
  const int kind = ObjectKind(node);
  DWORD mode = 0;
  // The action matters only for a user profile: 114 stands for the job-wide mode, 115 to 117 for
  // text, lines and images set separately.
  WORD action = 114;
  if (OptGetRaw(ctx, opt::kdmAdjustMode) == 1) {
    mode = static_cast<DWORD>(OptGetRaw(ctx, ObjectOption(kind)));
    action = kind == 0 ? 115 : (kind == 1 || kind == 2) ? 116 : 117;
  } else {
    mode = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmColorMatchingMode));
    // The combined job modes are split into a plain mode for each kind. Mode 128 gives 6 for text,
    // 1 for kinds 1 and 2, and 2 for kind 3, while 129 gives 2 for every kind. This has to happen
    // before the zero test, since 131 becomes 0 and writes nothing.
    if (mode >= 128 && mode <= 131) {
      if (mode == 131)
        mode = 0;
      else if (kind == 3 || mode == 129)
        mode = 2;
      else if ((kind == 1 || kind == 2) && (mode == 128 || mode == 130))
        mode = 1;
      else if (kind == 0 && (mode == 128 || mode == 130))
        mode = 6;
      else
        mode = 0;
    }
  }
  if (mode == 0) return;
  if (mode >= kUserProfileFirst && mode <= kUserProfileLast) {
    WriteUserProfile(ctx, node, action, mode, out);
    return;
  }
  WriteProfileFile(ctx, node, ObjectFile(ProfileFilesOf(MachineId(ctx), nullptr), mode), out);
}

// TRUE says that the function code was recognised, not that any text was written. The key must not
// be null.
BOOL JobCmdColorProfile(DriverContext* ctx, const OptionKey* key, UINT64, const DescOptionNode* node,
                        JobCmdOut& out) {
  if (key->specialCode == kCodeProfilePath) {
    JobCmdColorProfilePath(ctx, node, out);
    return TRUE;
  }
  if (key->specialCode == kCodeProfileByObject) {
    JobCmdColorProfileByObject(ctx, node, out);
    return TRUE;
  }
  return FALSE;
}

// The colour-matching profile files of the model families, by machine id: each
// a file of the driver directory that the printer is told to use for a
// colour-matching mode, a media type or a kind of drawing object.
#pragma once

#include "platform/win32.h"

enum class ProfileFamilyKind : BYTE {
  ByMediaAndMode1,      // four files: media type 2 or not x mode 1 or not
  ByMediaAndModeGroup,  // four files: media type 2 or not x mode in {1, 128, 130} or not
  ByMode,               // one file for the modes 1, 128 and 130, one per further mode
  SingleFile,           // one data file for every mode
};

// Slots of the job-mode files (function 101).
enum ProfileJobSlot : int {
  // ByMediaAndMode1, ByMediaAndModeGroup and the common row:
  kProfilePlainOther = 0,
  kProfilePlainMode1 = 1,
  kProfileMedia2Other = 2,
  kProfileMedia2Mode1 = 3,
  // ByMode:
  kProfileModeGroup1 = 0,  // modes 1, 128, 130
  kProfileMode2 = 1,       // modes 2, 129
  kProfileMode6 = 2,
  kProfileMode32 = 3,
  kProfileMode36 = 4,
  kProfileMode37 = 5,
  kProfileMedia2Mode2 = 6,  // modes 2, 129 on media type 2
  kProfileJobSlots = 8,
};

// Slots of the object files (function 102); null: the family has none and
// the default serves.
enum ProfileObjectSlot : int {
  kProfileObjectDefault = 0,
  kProfileObjectMode2 = 1,
  kProfileObjectMode6 = 2,
  kProfileObjectMode32 = 3,
  kProfileObjectMode36 = 4,
  kProfileObjectMode37 = 5,
  kProfileObjectSlots = 6,
};

struct ProfileFileRow {
  WORD machineId;  // 0: the common row of every machine id without one
  ProfileFamilyKind kind;
  const char* job[kProfileJobSlots];
  const char* object[kProfileObjectSlots];
};

// The row of a machine id, or the common row.
const ProfileFileRow& ProfileFilesOf(WORD machineId, bool* ownRow);
// Every row, the common row last (table checks).
const ProfileFileRow* ProfileFileRows(size_t* count);

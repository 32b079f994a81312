/*
 * Keeps a constant table from machine id to profile file names, and answers lookups in it. The
 * macros build each file name from the same number that serves as the row's key, so the two agree
 * within a row. A lookup walks the rows in order and takes the last one when no other matches,
 * which makes the position of that row part of the logic. Callers get references into static
 * storage, so there is nothing to free.
 */
#include "gr64/jobcmd/color_profile_files.h"

namespace {

// A profile file of family `id` in a role: "KC<id><role>.kcm".
#define KCM(id, role) "KC" #id role ".kcm"

// Families that tell apart the media type 2 (glossy) and the photo mode.
#define MEDIA_MODE1(id)                                                         \
  {                                                                             \
    id, ProfileFamilyKind::ByMediaAndMode1,                                     \
        {KCM(id, "PLN"), KCM(id, "PLP"), KCM(id, "GLN"), KCM(id, "GLP")}, {     \
      KCM(id, "OBD"), KCM(id, "OB2"), KCM(id, "OB6"), nullptr, nullptr, nullptr \
    }                                                                           \
  }
// Names the same files in the same slots as MEDIA_MODE1; only the kind differs, and it tells a
// reader of the row which modes belong to the second and fourth job slot. The job slots not listed
// become null.
#define MEDIA_GROUP(id)                                                         \
  {                                                                             \
    id, ProfileFamilyKind::ByMediaAndModeGroup,                                 \
        {KCM(id, "PLN"), KCM(id, "PLP"), KCM(id, "GLN"), KCM(id, "GLP")}, {     \
      KCM(id, "OBD"), KCM(id, "OB2"), KCM(id, "OB6"), nullptr, nullptr, nullptr \
    }                                                                           \
  }
// Families with one file per mode; the object files have a name for mode 32
// only, or one for 32 and 36 together and one for 37.
#define BY_MODE_32(id)                                                                              \
  {                                                                                                 \
    id, ProfileFamilyKind::ByMode, {KCM(id, "M01"), KCM(id, "M02"), KCM(id, "M06"), KCM(id, "M32"), \
                                    KCM(id, "M36"), KCM(id, "M37"), KCM(id, "G02"), nullptr},       \
    {                                                                                               \
      KCM(id, "OBD"), KCM(id, "OB2"), KCM(id, "OB6"), KCM(id, "O32"), nullptr, nullptr              \
    }                                                                                               \
  }
#define BY_MODE_32_36_37(id)                                                                         \
  {                                                                                                  \
    id, ProfileFamilyKind::ByMode, {KCM(id, "M01"), KCM(id, "M02"), KCM(id, "M06"), KCM(id, "M32"),  \
                                    KCM(id, "M36"), KCM(id, "M37"), KCM(id, "G02"), nullptr},        \
    {                                                                                                \
      KCM(id, "OBD"), KCM(id, "OB2"), KCM(id, "OB6"), KCM(id, "O32"), KCM(id, "O32"), KCM(id, "O37") \
    }                                                                                                \
  }

// The id given to a macro must be a plain number, since KCM turns the token itself into text. New
// rows go before the common row, which has to stay last.
const ProfileFileRow kRows[] = {
    MEDIA_MODE1(130),
    MEDIA_MODE1(131),
    MEDIA_GROUP(137),
    MEDIA_GROUP(139),
    MEDIA_GROUP(141),
    BY_MODE_32(143),
    BY_MODE_32(147),
    BY_MODE_32(149),
    BY_MODE_32(152),
    BY_MODE_32(156),
    BY_MODE_32_36_37(160),
    BY_MODE_32_36_37(162),
    BY_MODE_32(164),
    BY_MODE_32_36_37(170),
    BY_MODE_32_36_37(172),
    BY_MODE_32_36_37(179),
    {181,
     ProfileFamilyKind::SingleFile,
     {"KC181CMS.dat"},
     {"KC181CMS.dat", nullptr, nullptr, nullptr, nullptr, nullptr}},
    BY_MODE_32_36_37(188),
    // Every machine id without a row of its own.
    {0,
     ProfileFamilyKind::ByMediaAndModeGroup,
     {"KCSTDPLN.kcm", "KCSTDPLP.kcm", "KCSTDGLN.kcm", "KCSTDGLP.kcm"},
     {"KCSTDOBD.kcm", "KCSTDOB2.kcm", "KCSTDOB6.kcm", nullptr, nullptr, nullptr}},
};
constexpr size_t kRowCount = sizeof kRows / sizeof kRows[0];

}  // namespace

const ProfileFileRow& ProfileFilesOf(WORD machineId, bool* ownRow) {
  // The bound leaves out the last row, so a machine id of 0 is not taken for a row of its own,
  // although the common row carries that id.
  for (size_t i = 0; i + 1 < kRowCount; ++i)
    if (kRows[i].machineId == machineId) {
      if (ownRow) *ownRow = true;
      return kRows[i];
    }
  // The caller may pass null for ownRow when it does not care whether the row is the common one.
  if (ownRow) *ownRow = false;
  return kRows[kRowCount - 1];
}

const ProfileFileRow* ProfileFileRows(size_t* count) {
  // The count includes the common row.
  if (count) *count = kRowCount;
  return kRows;
}

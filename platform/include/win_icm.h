// The colour-management service (mscms): colour profiles opened from a file or
// a memory buffer, colour transforms from the logical colour space of an
// application to a device profile, and the translation of colours through a
// transform.
#pragma once

#include "platform/include/win_gdi_records.h"
#include "platform/include/win_types.h"

#define ERROR_INVALID_PROFILE 2011L
#define ERROR_INVALID_COLORSPACE 2017L
#define ERROR_INVALID_TRANSFORM 2020L

typedef HANDLE HPROFILE;
typedef HPROFILE* PHPROFILE;
typedef HANDLE HTRANSFORM;

// Where a profile lies.
#define PROFILE_FILENAME 1
#define PROFILE_MEMBUFFER 2
// Access to an opened profile.
#define PROFILE_READ 1
#define PROFILE_READWRITE 2

typedef struct tagPROFILE {
  DWORD dwType;
  PVOID pProfileData;
  DWORD cbDataSize;
} PROFILE, *PPROFILE, *LPPROFILE;

// Transform modes.
#define PROOF_MODE 0x00000001
#define NORMAL_MODE 0x00000002
#define BEST_MODE 0x00000003
#define ENABLE_GAMUT_CHECKING 0x00010000

#define MAX_COLOR_CHANNELS 8

typedef struct tagGRAYCOLOR {
  WORD gray;
} GRAYCOLOR;
typedef struct tagRGBCOLOR {
  WORD red;
  WORD green;
  WORD blue;
} RGBCOLOR;
typedef struct tagCMYKCOLOR {
  WORD cyan;
  WORD magenta;
  WORD yellow;
  WORD black;
} CMYKCOLOR;
typedef struct tagHiFiCOLOR {
  BYTE channel[MAX_COLOR_CHANNELS];
} HiFiCOLOR;
typedef struct tagGENERIC3CHANNEL {
  WORD ch1;
  WORD ch2;
  WORD ch3;
} GENERIC3CHANNEL;
typedef union tagCOLOR {
  GRAYCOLOR gray;
  RGBCOLOR rgb;
  CMYKCOLOR cmyk;
  GENERIC3CHANNEL gen3ch;
  HiFiCOLOR hifi;
  struct {
    DWORD reserved1;
    VOID* reserved2;
  };
} COLOR, *PCOLOR, *LPCOLOR;

typedef enum {
  COLOR_GRAY = 1,
  COLOR_RGB,
  COLOR_XYZ,
  COLOR_Yxy,
  COLOR_Lab,
  COLOR_3_CHANNEL,
  COLOR_CMYK,
  COLOR_5_CHANNEL,
  COLOR_6_CHANNEL,
  COLOR_7_CHANNEL,
  COLOR_8_CHANNEL,
  COLOR_NAMED,
} COLORTYPE,
    *PCOLORTYPE, *LPCOLORTYPE;

WINBASEAPI HPROFILE WINAPI OpenColorProfileW(PPROFILE pProfile, DWORD dwDesiredAccess, DWORD dwShareMode,
                                             DWORD dwCreationMode);
WINBASEAPI BOOL WINAPI CloseColorProfile(HPROFILE hProfile);
WINBASEAPI HTRANSFORM WINAPI CreateColorTransformW(LPLOGCOLORSPACEW pLogColorSpace, HPROFILE hDestProfile,
                                                   HPROFILE hTargetProfile, DWORD dwFlags);
WINBASEAPI BOOL WINAPI DeleteColorTransform(HTRANSFORM hxform);
WINBASEAPI BOOL WINAPI TranslateColors(HTRANSFORM hColorTransform, PCOLOR paInputColors, DWORD nColors,
                                       COLORTYPE ctInput, PCOLOR paOutputColors, COLORTYPE ctOutput);

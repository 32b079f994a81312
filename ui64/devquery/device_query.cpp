/*
 * Starts the common device-configuration update quietly or with a progress window, and lends the
 * update client that window through its seams. BidiInstallUiSeams has to run first for the client
 * to reach these functions.
 */
#include "ui64/devquery/device_query.h"

#include "ui64/dialogs/message_boxes.h"

namespace {

// The owner is passed on but not used there: DlgOpenProgressWindow takes the active window.
HWND OpenProgress(DriverContext* ctx, HWND owner, WORD textId) {
  return DlgOpenProgressWindow(ctx, reinterpret_cast<ULONG_PTR>(owner), textId);
}

void CloseProgress(HWND window) { DlgCloseProgressWindow(0, window); }

}  // namespace

int BidiUpdateQuiet(DriverContext* ctx) { return BidiUpdateDeviceConfig(ctx, kBidiQuiet, nullptr); }

int BidiUpdateWithProgress(DriverContext* ctx, HWND window) {
  return BidiUpdateDeviceConfig(ctx, kBidiShowProgress, window);
}

void BidiShowMessage(DriverContext* ctx, HWND window) { DlgShowMessage(ctx, window, kBidiFailedText); }

void BidiInstallUiSeams() {
  BidiSeams& seams = BidiSeamsInUse();
  seams.openProgress = OpenProgress;
  seams.closeProgress = CloseProgress;
}

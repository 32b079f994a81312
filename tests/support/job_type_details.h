// What the sheet's OK asks of a job type, and a user's steps to give it: a
// locked print's password (typed again to confirm it), a sample or held
// print's user ID, typed in the job type's details, which a button of the
// Presets and Basic pages opens. The steps run as the window layer's script
// runs its lines, on the sheet in front.
#pragma once

#include <functional>
#include <vector>

#include "platform/sandbox_ui.h"
#include "platform/win32.h"

namespace kelptest {

// The job type's choices (kdmPrnMethod's value ids) that ask for more.
inline constexpr UINT64 kLockedPrint = 54, kSamplePrint = 55, kHeldPrint = 56;

// The most steps JobTypeDetailSteps gives: the page's button and four details.
inline constexpr size_t kJobTypeDetailStepsAtMost = 5;

// The steps after the pick of `choice` on the page `dialog` (1001 Presets,
// 1002 Basic): none for a job type that asks nothing.
inline std::vector<std::function<void()>> JobTypeDetailSteps(WORD dialog, UINT64 choice) {
  namespace ui = kelp::sandbox::ui;
  struct Detail {
    WORD control;
    const char16_t* text;  // typed; none: the control is clicked
  };
  std::vector<Detail> details;
  if (choice == kLockedPrint)
    details = {{2245, u"86420135"}, {IDOK, nullptr}, {2527, u"86420135"}, {IDOK, nullptr}};
  else if (choice == kSamplePrint || choice == kHeldPrint)
    details = {{2241, u"walker"}, {IDOK, nullptr}};
  std::vector<std::function<void()>> steps;
  if (details.empty()) return steps;
  const WORD button = dialog == 1001 ? 2033 : 2042;
  steps.push_back([button] {
    if (HWND b = ui::Control(button)) ui::Click(b);
  });
  for (const Detail& d : details)
    steps.push_back([d] {
      HWND control = ui::Control(d.control);
      if (control && d.text) ui::TypeInto(control, d.text);
      if (control && !d.text) ui::Click(control);
    });
  return steps;
}

}  // namespace kelptest

// The routes of the feature modules' actions and events, as every driver
// library's table answers them on a context of the sample printer: for each
// action and event, the module that answers it first in table order (the
// dispatchers' rule; -1 when none answers) and the field its answer or its
// work writes. Each library's test runs the rows with its own table; the rows
// differ where the library's build of a module differs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/paper_sync.h"
#include "common/devmode/public_fields.h"
#include "common/install/printer_info.h"
#include "common/lists/stamps.h"
#include "common/lookup/device_answer_maps.h"
#include "common/modules/colour_matching.h"
#include "common/modules/colour_matching_module.h"
#include "common/modules/judge_hooks.h"
#include "common/modules/module_handlers.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/rules/control_state.h"
#include "common/storage/stored_options.h"
#include "common/tables/dialog_table.h"
#include "common/tables/option_ids.h"
#include "common/text/ui_language.h"
#include "platform/win32.h"

namespace kelptest {

// Picks the answers a run expects. ModuleRoutes turns it into two tests, user interface or not and
// rendering or not, so kQuery is the case where both are false: it expects -1 where a row needs
// the user-interface library, but a module's answer where just the rendering library has none.
enum class Library { kUserInterface, kQuery, kRendering };

// The module of the context's list that answers first, -1 when none does.
inline int ActionAnsweredBy(DriverContext* ctx, WORD action) {
  // A null context or one without a work area gives a null list, so the loop does not run and the
  // result is -1, the same as when no module answers.
  const UcfModuleList* l = ctx && ctx->work ? ctx->work->modules : nullptr;
  // The result is the record's position in the list, which the rows compare with the kUcf
  // constants, so those must match the table order. A record without an action handler is skipped
  // but still counts as a position. The loop stops at the first nonzero answer: modules after it
  // are not called, while those before it have already run and returned 0.
  for (LONG i = 0; l && i < l->count; ++i)
    if (l->records[i].action && l->records[i].action(ctx, action, l->records[i].privateBlock)) return i;
  return -1;
}
// The same for event E with its block (an event without one: none).
inline int EventAnsweredByRaw(DriverContext* ctx, DWORD event, void* block) {
  // As for actions, a missing context, work area or list reads as -1, so a caller that must tell
  // this from an unanswered event has to check the list itself, as ExpectModuleRoutes does.
  const UcfModuleList* l = ctx && ctx->work ? ctx->work->modules : nullptr;
  // The same block goes to one module after another until one returns nonzero, so a row's checks
  // on the block see whatever the modules called up to that point wrote into it.
  for (LONG i = 0; l && i < l->count; ++i)
    if (l->records[i].event && l->records[i].event(ctx, event, block, l->records[i].privateBlock)) return i;
  return -1;
}
// Ties the block's type to the event at compile time, because EventAnsweredByRaw takes a void
// pointer and would accept a block of the wrong layout. Callers name the event explicitly.
template <CtxEvent E>
int EventAnsweredBy(DriverContext* ctx, UcfEventBlock<E>* block) {
  return EventAnsweredByRaw(ctx, E, block);
}
// The form for events without a block. The assertion stops an event that has one from being sent
// with a null pointer, which its handler would then have to read from.
template <CtxEvent E>
int EventAnsweredBy(DriverContext* ctx) {
  static_assert(std::is_same_v<UcfEventBlock<E>, UcfNoBlock>, "this event is sent with its block");
  return EventAnsweredByRaw(ctx, E, nullptr);
}

// One route: what is asked, the module expected to answer, and a run that
// prepares the context, asks, checks the written fields and answers the
// module that answered.
struct ModuleRoute {
  // Names the row in the failure trace.
  std::string what;
  // Position in the module list, or -1 when the library is expected to have no module that
  // answers.
  int module;
  // Returns what ActionAnsweredBy or EventAnsweredBy gave for the question the row is about;
  // ExpectModuleRoutes compares that with module. Checks on written fields are made inside and do
  // not end the run when they fail.
  std::function<int(DriverContext*)> run;
};

// Keeps the low byte of each character, so it is exact for the ASCII texts the rows write but
// would garble wider characters. A null pointer gives an empty string.
inline std::string Narrow(const WCHAR* w) {
  std::string s;
  for (; w && *w; ++w) s.push_back(static_cast<char>(*w));
  return s;
}

// The default handed to the read is empty and the buffer starts zeroed, so a read that finds
// nothing compares as an empty string. The buffer holds 128 characters, terminator included, so
// longer values do not fit.
inline std::string ReadIni(const WCHAR* section, const WCHAR* key, const WCHAR* file) {
  WCHAR text[128] = {};
  SysIniReadString(section, key, TEXT(""), text, 128, file);
  return Narrow(text);
}

// String options are written through their key, so the number is looked up first; OptSetRaw takes
// the number directly.
inline void SetText(DriverContext* ctx, WORD option, const WCHAR* text) {
  OptSetString(ctx, OptFindKey(ctx, option), text);
}
// The counterpart of SetText. Rows clear an option with SetText and read it back here to prove
// that a module filled it again.
inline std::string Text(DriverContext* ctx, WORD option) {
  WCHAR text[300] = {};
  OptGetString(ctx, OptFindKey(ctx, option), text, 300);
  return Narrow(text);
}
// Cuts the stored value to 32 bits so that it compares with unsigned constants. The row for option
// 535 calls OptGetRaw itself, because it compares with a 64-bit default.
inline DWORD Raw(DriverContext* ctx, WORD id) { return static_cast<DWORD>(OptGetRaw(ctx, id)); }

// The routes of `library` on a context of the sample printer.
inline std::vector<ModuleRoute> ModuleRoutes(Library library) {
  // The lambdas capture these flags by value because they run after this function has returned.
  const bool ui = library == Library::kUserInterface;
  const bool rendering = library == Library::kRendering;
  using R = ModuleRoute;
  // The rows run in this order on one context, and what a row stores stays for those after it. A
  // row must therefore set the options it depends on: the event 45 row leaves kdmDspUnit at 0, for
  // example, and the event 38 row sets it to 1 again. Keep to this when adding or moving rows.
  std::vector<R> r;
  // ---- Actions ----
  r.push_back(R{"action 327 saves the stamp in force", kUcfWatermarks, [](DriverContext* c) {
                  // Two stamps in the list.
                  for (int n = ListGetStampCount(c); n < 2; ++n) ListSaveStamp(c, n);
                  // The stamp ID set next decides the section checked below: ID 1 leads to Stamp1
                  // followed by the language code.
                  OptSetRaw(c, opt::kdmFuncSelectWaterMark, 1);
                  OptSetRaw(c, opt::kdmWmID, 1);
                  SetText(c, opt::wdmWmChar, TEXT("Draft copy"));
                  const int m = ActionAnsweredBy(c, 327);
                  WCHAR section[64];
                  wsprintfW(section, TEXT("Stamp1%s"), StrGetUiLangCode(c));
                  // Reading the model INI shows that the action stored the text in the file, not
                  // just in the context's options. The key name comes from the option table, so
                  // the check follows a renamed key.
                  EXPECT_EQ(ReadIni(section, OptGetKeyName(c, opt::wdmWmChar), CtxGetModelIniPath(c)),
                            "Draft copy");
                  return m;
                }});
  // The count is taken first, because the context may already hold entries and other rows add
  // their own. The check is that it grows by one.
  r.push_back(R{"action 111 adds a profile entry", kUcfColorMatching, [](DriverContext* c) {
                  SetText(c, kCmmNameOption, TEXT("Proof"));
                  SetText(c, kCmmPathOption, TEXT("C:\\proof.kcm"));
                  const int before = UcfCmmGetCount(c);
                  const int m = ActionAnsweredBy(c, 111);
                  EXPECT_EQ(UcfCmmGetCount(c), before + 1);
                  // Clearing the name makes the last check meaningful: Proof can come back only if
                  // action 114 loads it from the entry.
                  SetText(c, kCmmNameOption, TEXT(""));
                  // Entries are numbered from 0, so the count before the addition is the new
                  // entry's index: with two entries before, the new one is index 2, selected by
                  // kCmmEntryValueBase + 2.
                  OptSetRaw(c, opt::kdmColorMatchingMode, kCmmEntryValueBase + before);
                  EXPECT_EQ(ActionAnsweredBy(c, 114), kUcfColorMatching);
                  EXPECT_EQ(Text(c, kCmmNameOption), "Proof") << "action 114 loads the entry of option 133";
                  return m;
                }});
  // Adds an entry named A, selects it, changes the name option and stores that over the entry.
  // Action 124 then loads it back, which shows that action 118 wrote to the selected entry.
  r.push_back(R{"action 118 stores the entry of option 133", kUcfColorMatching, [](DriverContext* c) {
                  SetText(c, kCmmNameOption, TEXT("A"));
                  EXPECT_EQ(ActionAnsweredBy(c, 111), kUcfColorMatching);
                  // The entry just added is the last one, so its index is the count less one.
                  OptSetRaw(c, opt::kdmColorMatchingMode, kCmmEntryValueBase + UcfCmmGetCount(c) - 1);
                  SetText(c, kCmmNameOption, TEXT("Renamed"));
                  const int m = ActionAnsweredBy(c, 118);
                  // Without this the option would still hold Renamed, and the check after action
                  // 124 would pass even if nothing were loaded.
                  SetText(c, kCmmNameOption, TEXT(""));
                  EXPECT_EQ(ActionAnsweredBy(c, 124), kUcfColorMatching);
                  EXPECT_EQ(Text(c, kCmmNameOption), "Renamed") << "action 124 loads the entry in force";
                  return m;
                }});
  // With kdmAdjustMode at 0, the mode goes to slot 0 and the flag value is 1. The event 34 row
  // uses the other pair, slot 1 with flag value 2. The flags are cleared first so that 1 can be
  // credited to this action.
  r.push_back(R{"action 112 captures the colour mode", kUcfColorMatching, [](DriverContext* c) {
                  c->work->moduleWork.captureFlags = 0;
                  OptSetRaw(c, opt::kdmAdjustMode, 0);
                  OptSetRaw(c, opt::kdmColorMatchingMode, 3);
                  const int m = ActionAnsweredBy(c, 112);
                  EXPECT_EQ(c->work->moduleWork.captureFlags, 1);
                  EXPECT_EQ(c->work->moduleWork.captured[0], 3);
                  return m;
                }});
  // One source value has to reach both the back cover and the reverse cover option.
  r.push_back(R{"action 303 copies the cover media type", kUcfChapters, [](DriverContext* c) {
                  OptSetRaw(c, opt::kdmCoverMediaType, 7);
                  const int m = ActionAnsweredBy(c, 303);
                  EXPECT_EQ(Raw(c, opt::kdmBackCoverMediaType), 7u);
                  EXPECT_EQ(Raw(c, opt::kdmReverseCoverMediaType), 7u);
                  return m;
                }});
  // The two sources get different values, 3 and 1, so a copy that went to the wrong lock option
  // would show.
  r.push_back(R{"action 312 takes the locked values", kUcfSettingLocks, [](DriverContext* c) {
                  OptSetRaw(c, opt::kdmPrnMethod, 3);
                  OptSetRaw(c, opt::dmColor, 1);
                  const int m = ActionAnsweredBy(c, 312);
                  EXPECT_EQ(Raw(c, opt::wdmLock006Info), 3u);
                  EXPECT_EQ(Raw(c, opt::wdmLock008Info), 1u);
                  return m;
                }});
  r.push_back(
      R{"action 10500 resets option 535 under the default lock", kUcfSettingLocks, [](DriverContext* c) {
          // Asked first with the lock off, where no module may answer, so the answer below is
          // shown to depend on the lock.
          OptSetRaw(c, opt::kdmLock000InfoBitDefault, 0);
          EXPECT_EQ(ActionAnsweredBy(c, 10500), -1) << "without the lock";
          OptSetRaw(c, opt::kdmLock000InfoBitDefault, 1);
          const UINT64 lockDefault = OptGetLockDefaultRaw(c, 535);
          // Flipping the lowest bit gives a value sure to differ from the default, whatever that
          // is (0 becomes 1, 1 becomes 0), so the reset is visible.
          OptSetRaw(c, 535, lockDefault ^ 1);
          const int m = ActionAnsweredBy(c, 10500);
          EXPECT_EQ(OptGetRaw(c, 535), lockDefault);
          // Asked while the lock is still on, so the -1 comes from the action number and not from
          // a missing lock.
          EXPECT_EQ(ActionAnsweredBy(c, 11922), -1) << "11922 has no pair";
          // Switches the lock off again for the rows that follow.
          OptSetRaw(c, opt::kdmLock000InfoBitDefault, 0);
          return m;
        }});
  r.push_back(R{"action 901 copies the copies into the cycle", kUcfJob, [](DriverContext* c) {
                  OptSetRaw(c, opt::dmCopies, 3);
                  const int m = ActionAnsweredBy(c, 901);
                  EXPECT_EQ(Raw(c, opt::kdmSeparationSheetCycle), 3u);
                  return m;
                }});
  // Actions only the user-interface library's modules take.
  r.push_back(R{"action 101 binds the adjustment items to the text options", ui ? kUcfColorMatching : -1,
                [ui](DriverContext* c) {
                  // Action 101 moves item 2258 of dialog 1021 to option 967, and action 107 moves
                  // it back to the dither type. Both checks read the same item pointer, so the
                  // binding must change in place in the context's dialog table. Outside the
                  // user-interface library just the -1 is checked.
                  const int m = ActionAnsweredBy(c, 101);
                  if (ui) {
                    const DialogItem* item = TblFindDialogItem(c, TblFindDialog(c, 1021), 2258);
                    EXPECT_TRUE(item && item->key && item->key->id == 967u);
                    EXPECT_EQ(ActionAnsweredBy(c, 107), kUcfColorMatching);
                    EXPECT_TRUE(item && item->key && item->key->id == opt::kdmDitherType);
                  }
                  return m;
                }});
  r.push_back(R{"action 200 binds the input items to the paper size", ui ? kUcfCustomSize : -1,
                [ui](DriverContext* c) {
                  // Action 201 is asked first and gives the row its answer; it binds item 2682 to
                  // the print size. Action 200 then binds the same item to the paper size, so its
                  // effect shows as a change.
                  const int m = ActionAnsweredBy(c, 201);
                  if (ui) {
                    const DialogItem* item = TblFindDialogItem(c, TblFindDialog(c, 1041), 2682);
                    EXPECT_TRUE(item && item->key && item->key->id == opt::kdmPrintFreeSizeLength);
                    EXPECT_EQ(ActionAnsweredBy(c, 200), kUcfCustomSize);
                    EXPECT_TRUE(item && item->key && item->key->id == opt::kdmPaperFreeSizeLength);
                  }
                  return m;
                }});
  r.push_back(
      R{"action 202 puts the longer side as the length", ui ? kUcfCustomSize : -1, [ui](DriverContext* c) {
          // The length starts as the shorter side, 9000 against 12000, so the action has to change
          // it; the expected length is 12000.
          OptSetRaw(c, opt::kdmPaperFreeSizeLength, 9000);
          OptSetRaw(c, opt::kdmPaperFreeSizeWidth, 12000);
          const int m = ActionAnsweredBy(c, 202);
          if (ui) {
            EXPECT_EQ(Raw(c, opt::kdmPaperFreeSizeLength), 12000u);
          }
          return m;
        }});
  r.push_back(R{"action 326 remembers the print method", ui ? kUcfSettingLocks : -1, [ui](DriverContext* c) {
                  OptSetRaw(c, opt::kdmLockPrnMethod, 0);
                  OptSetRaw(c, opt::kdmPrnMethod, 5);
                  // With method 5 the module still answers, yet stores nothing. Answering and
                  // doing the work are separate, so the row checks both.
                  EXPECT_EQ(ActionAnsweredBy(c, 326), ui ? kUcfSettingLocks : -1);
                  EXPECT_EQ(Raw(c, opt::kdmLockPrnMethod), 0u) << "a merge job is not remembered";
                  OptSetRaw(c, opt::kdmPrnMethod, 3);
                  const int m = ActionAnsweredBy(c, 326);
                  // Method 3 is remembered by the user-interface library; elsewhere the option
                  // keeps the 0 set at the start.
                  EXPECT_EQ(Raw(c, opt::kdmLockPrnMethod), ui ? 3u : 0u);
                  return m;
                }});
  r.push_back(R{"action 325 saves the user quality entry", ui ? kUcfColorMatching : -1,
                [](DriverContext* c) { return ActionAnsweredBy(c, 325); }});

  // ---- Events ----
  r.push_back(R{"event 3 for a preset maintenance button", ui ? kUcfPresets : -1, [ui](DriverContext* c) {
                  // The dialog and item are made on the stack with little more than their IDs, so
                  // no real sheet is needed. With option 1545 at 0 the condition 1 < v fails
                  // whatever the count, and the item's enable state must become 4, disabled.
                  DialogDesc dialog{};
                  dialog.id = 1007;
                  DialogItem item{};
                  item.controlId = 2143;  // move back: disabled unless 1 < v < count
                  OptSetRaw(c, 1545, 0);
                  ItemStateEvent block{&item, &dialog, 0};
                  const int m = EventAnsweredBy<kEventItemEnableState>(c, &block);
                  if (ui) {
                    EXPECT_EQ(block.answer, 1u);
                    EXPECT_EQ(item.state & kItemEnableStateMask, 4);
                  }
                  return m;
                }});
  // Same event as the row before, but another dialog and control lead to another module, and here
  // the answer is expected from all three libraries.
  r.push_back(
      R{"event 3 for the printer-font list of the document", kUcfFontSubstitution, [](DriverContext* c) {
          DialogDesc dialog{};
          dialog.id = 4004;
          DialogItem item{};
          item.controlId = 2384;
          ItemStateEvent block{&item, &dialog, 0};
          const int m = EventAnsweredBy<kEventItemEnableState>(c, &block);
          EXPECT_EQ(block.answer, 1u);
          EXPECT_EQ(item.state & kItemEnableStateMask, 4);
          return m;
        }});
  r.push_back(R{"event 4 vetoes a key outside the chapter keys", kUcfChapters, [](DriverContext* c) {
                  // The veto starts at 0, so the 1 checked below is the module's. The veto is
                  // separate from the handler's return value, which says just that the event was
                  // answered.
                  StoreKeyEventBlock block{2, OptFindKey(c, opt::kdmPrinterMemory), 0};
                  const int m = EventAnsweredBy<kEventStoreWriteKey>(c, &block);
                  EXPECT_EQ(block.veto, 1u);
                  return m;
                }});
  r.push_back(R{"event 8 tests a tray's chapter bit", kUcfChapters, [](DriverContext* c) {
                  UcfTrayQuestion q{0x40, 2};
                  return EventAnsweredBy<kEventTrayQuestion>(c, &q);
                }});
  r.push_back(R{"event 9 sets a chapter default tray", kUcfChapters, [](DriverContext* c) {
                  BYTE feature = 0;
                  UcfTrayFeature f{0x40, 5, &feature};
                  // For 0x40 the value 5 lands in the second default tray option, and the module
                  // writes 8 through the pointer into the caller's feature byte.
                  const int m = EventAnsweredBy<kEventTrayFeature>(c, &f);
                  EXPECT_EQ(Raw(c, opt::kdmChapterDefTray2), 5u);
                  EXPECT_EQ(feature, 8);
                  return m;
                }});
  r.push_back(R{"event 10 resets the chapter default trays", rendering ? -1 : kUcfChapters,
                [rendering](DriverContext* c) {
                  // 99 is a marker. Where the event is answered it gives way to the mapped code of
                  // tray 3; in the rendering library nothing answers and it must survive.
                  OptSetRaw(c, opt::kdmChapterDefTray1, 99);
                  const int m = EventAnsweredBy<kEventResetChapterTrays>(c);
                  EXPECT_EQ(Raw(c, opt::kdmChapterDefTray1), rendering ? 99u : BidiMapTrayCode(3));
                  return m;
                }});
  r.push_back(R{"event 12 loads the chapter keys once", kUcfChapters, [](DriverContext* c) {
                  // 7 is a marker as well: the row asks that the module replace it, without fixing
                  // the value that it writes.
                  UcfLoadStoredEvent result{7};
                  const int m = EventAnsweredBy<kEventLoadStored>(c, &result);
                  EXPECT_NE(result.result, 7u);
                  return m;
                }});
  r.push_back(R{"event 15 copies the profile counts", kUcfColorMatching, [](DriverContext* c) {
                  WCHAR source[] = TEXT("C:\\cmm-source.ini"), target[] = TEXT("C:\\cmm-target.ini");
                  SysIniWriteString(StrGetUiLangCode(c), TEXT("CmmMax"), TEXT("12"), source);
                  // The UI language code is the section name in both files.
                  SysIniWriteString(StrGetUiLangCode(c), TEXT("CmmDefault"), TEXT("3"), source);
                  InstListsCopiedEvent block{source, target, 0};
                  const int m = EventAnsweredBy<kEventListsCopied>(c, &block);
                  EXPECT_EQ(ReadIni(StrGetUiLangCode(c), TEXT("CmmMax"), target), "12");
                  // The keys differ on purpose in this check: the source's CmmDefault, 3, becomes
                  // the target's CmmCount, while CmmMax keeps its name.
                  EXPECT_EQ(ReadIni(StrGetUiLangCode(c), TEXT("CmmCount"), target), "3");
                  return m;
                }});
  r.push_back(R{"event 16 names profile entry 0", kUcfColorMatching, [](DriverContext* c) {
                  SetText(c, kCmmNameOption, TEXT("Named"));
                  EXPECT_EQ(ActionAnsweredBy(c, 111), kUcfColorMatching);
                  WCHAR text[kUcfModuleTextChars + 1] = {};
                  // Text numbers for entry names start at 565, so the entry just added has 565
                  // plus its index: with three entries the last is 567.
                  UcfModuleTextEvent block{565u + static_cast<DWORD64>(UcfCmmGetCount(c)) - 1, text};
                  const int m = EventAnsweredBy<kEventModuleText>(c, &block);
                  EXPECT_EQ(Narrow(text), "Named");
                  UcfModuleTextEvent other{581, text};
                  EXPECT_EQ(EventAnsweredBy<kEventModuleText>(c, &other), -1) << "581 is no entry name";
                  return m;
                }});
  // The block starts with a non-null pointer, so the null found afterwards is the module's doing;
  // the integer it points to is not checked.
  r.push_back(R{"event 30 keeps the disabled resolutions", kUcfJob, [](DriverContext* c) {
                  int listed = 0;
                  UcfListedEvent block{&listed};
                  const int m = EventAnsweredBy<kEventKeepDisabledResolutions>(c, &block);
                  EXPECT_EQ(block.listed, nullptr) << "the pointer is cleared";
                  return m;
                }});
  r.push_back(R{"event 34 restores the captured colour modes", kUcfJob, [](DriverContext* c) {
                  DialogDesc parent{};
                  parent.flags = kDialogQualitySheetPage;
                  // Sets up by hand what a capture leaves behind: flag value 2 with 201 in slot 1.
                  // The option holds 5, so the restore to 201 is visible. The capture fields lie
                  // in the shared work area, which is how the job module can restore what the
                  // colour-matching module captures.
                  c->work->moduleWork.captureFlags = 2;
                  c->work->moduleWork.captured[1] = 201;
                  OptSetRaw(c, opt::wdmColorMatchingText, 5);
                  UcfParentDialogEvent block{&parent};
                  const int m = EventAnsweredBy<kEventSubDialogCancelled>(c, &block);
                  EXPECT_EQ(Raw(c, opt::wdmColorMatchingText), 201u);
                  EXPECT_EQ(c->work->moduleWork.captureFlags, 0) << "event 35 followed";
                  return m;
                }});
  r.push_back(R{"event 36 is the colour-matching module's", kUcfColorMatching,
                [](DriverContext* c) { return EventAnsweredBy<kEventQualityEntryChanged>(c); }});
  r.push_back(
      R{"event 44 takes the exact inch size from the merged extents", kUcfCustomSize, [](DriverContext* c) {
          // These three options put the context in custom size, inch units and exact input, the
          // state in which the exact inch options are used.
          OptSetRaw(c, opt::dmPaperSize, 256);
          OptSetRaw(c, opt::kdmDspUnit, 1);
          OptSetRaw(c, opt::wdmInputFreeSizeType, 1);
          // The module gets a copy of the settings, so the changed extents do not reach the
          // context's own device mode.
          std::vector<BYTE> d(c->settings, c->settings + dm::kDevmodeSize);
          dm::Put16(d.data(), dm::kOffPaperLength, 2794);
          dm::Put16(d.data(), dm::kOffPaperWidth, 2159);
          const int m = EventAnsweredBy<kEventFreeSizeTaken>(c, d.data());
          // Device mode extents are tenths of a millimetre, 254 to the inch, and the options hold
          // hundredths of an inch: 2794 / 254 = 11.00 gives 1100, and 2159 / 254 = 8.50 gives 850.
          EXPECT_EQ(Raw(c, opt::kdmPaperINCHLength), 1100u);
          EXPECT_EQ(Raw(c, opt::kdmPaperINCHWidth), 850u);
          return m;
        }});
  r.push_back(R{"event 45 writes the extents from the exact inch size", kUcfCustomSize, [](DriverContext* c) {
                  OptSetRaw(c, opt::dmPaperSize, 256);
                  OptSetRaw(c, opt::kdmDspUnit, 1);
                  OptSetRaw(c, opt::wdmInputFreeSizeType, 1);
                  OptSetRaw(c, opt::kdmPaperINCHLength, 827);
                  OptSetRaw(c, opt::kdmPaperINCHWidth, 583);
                  std::vector<BYTE> d(c->settings, c->settings + dm::kDevmodeSize);
                  DmPaperExtentEvent block{d.data(), 0};
                  const int m = EventAnsweredBy<kEventPaperExtentWrite>(c, &block);
                  EXPECT_EQ(block.answered, 1u);
                  // 8.27 x 254 = 2100.58 and 5.83 x 254 = 1480.82, so cutting the fraction off
                  // would give 2100 and 1480 and fail both checks.
                  EXPECT_EQ(dm::Get16(d.data(), dm::kOffPaperLength), 2101) << "8.27 in rounded up";
                  EXPECT_EQ(dm::Get16(d.data(), dm::kOffPaperWidth), 1481);
                  OptSetRaw(c, opt::kdmDspUnit, 0);
                  DmPaperExtentEvent metric{d.data(), 0};
                  // The module still takes the event when the unit is not inches, but leaves
                  // answered at 0. A sender has to look at the block, not at whether a module
                  // answered.
                  EXPECT_EQ(EventAnsweredBy<kEventPaperExtentWrite>(c, &metric), kUcfCustomSize);
                  EXPECT_EQ(metric.answered, 0u) << "outside inch mode the writer converts";
                  return m;
                }});
  r.push_back(R{"event 38 shows the exact inch length", kUcfCustomSize, [](DriverContext* c) {
                  OptSetRaw(c, opt::dmPaperSize, 256);
                  OptSetRaw(c, opt::kdmDspUnit, 1);
                  OptSetRaw(c, opt::wdmInputFreeSizeType, 1);
                  // The value comes back in hundredths of an inch, so 11.00 inches is shown as
                  // 1100.
                  OptSetRaw(c, opt::kdmPaperINCHLength, 1100);
                  DialogItem item{};
                  item.controlId = 2683;
                  UcfItemValueEvent block{&item, 0};
                  const int m = EventAnsweredBy<kEventEditShowValue>(c, &block);
                  EXPECT_EQ(block.value, 1100);
                  return m;
                }});
  // The user-interface and query libraries expect the custom-size module here, while the rendering
  // library expects no answer.
  r.push_back(
      R{"event 47 is answered where item actions run", rendering ? -1 : kUcfCustomSize, [](DriverContext* c) {
          DialogDesc dialog{};
          dialog.id = 1002;
          UcfItemActionEvent block{&dialog, nullptr};
          return EventAnsweredBy<kEventItemActionRuns>(c, &block);
        }});
  r.push_back(R{"event 51 compares the size edits at two decimals", kUcfCustomSize, [](DriverContext* c) {
                  DialogItem item{};
                  item.controlId = 2394;
                  UcfItemAnswerEvent block{&item, 0};
                  const int m = EventAnsweredBy<kEventEditTwoDecimals>(c, &block);
                  EXPECT_EQ(block.answer, 1u);
                  return m;
                }});
  r.push_back(R{"event 54 chooses Letter or A4", kUcfJob, [](DriverContext* c) {
                  // Starts at 0, so the 1 checked below must have been written by the module.
                  UcfStandardPaperEvent block{0};
                  const int m = EventAnsweredBy<kEventStandardPaper>(c, &block);
                  EXPECT_EQ(block.value, 1u);
                  return m;
                }});
  r.push_back(R{"event 56 gives the toner-save picture its level", kUcfColorMatching, [](DriverContext* c) {
                  OptSetRaw(c, opt::kdmTonerSaveDensityText, 1);
                  DialogItem item{};
                  item.controlId = 3039;
                  // The level goes in as 0xFFFF, which cannot be mistaken for the expected 13.
                  UcfPictureLevelEvent block{&item, 6982, 0xFFFF};
                  const int m = EventAnsweredBy<kEventPicturePartLevel>(c, &block);
                  EXPECT_EQ(block.level, 13);
                  return m;
                }});
  r.push_back(R{"event 58 reverses the density scroll bars", kUcfColorMatching, [](DriverContext* c) {
                  DialogItem item{};
                  item.controlId = 3035;
                  UcfItemAnswerEvent block{&item, 0};
                  const int m = EventAnsweredBy<kEventScrollReversed>(c, &block);
                  EXPECT_EQ(block.answer, 1u);
                  return m;
                }});
  // This row and the next check just which module answers; what the locks change is not tested
  // here.
  r.push_back(R{"event 59 applies the preset locks", kUcfSettingLocks,
                [](DriverContext* c) { return EventAnsweredBy<kEventApplyPresetLocks>(c); }});
  r.push_back(R{"event 60 applies the resolution lock", kUcfSettingLocks,
                [](DriverContext* c) { return EventAnsweredBy<kEventApplyResolutionLock>(c); }});
  r.push_back(R{"event 62 deletes the stamp lock copies", ui ? kUcfSettingLocks : -1,
                [](DriverContext* c) { return EventAnsweredBy<kEventDeleteStampLocks>(c); }});
  r.push_back(R{"event 66 disables the watermark items", kUcfJob, [](DriverContext* c) {
                  OptSetRaw(c, opt::kdmFunc2SelectUICtrlWaterMark, 1);
                  DialogDesc dialog{};
                  dialog.id = 1003;
                  DialogItem item{};
                  item.controlId = 2089;
                  // This block takes the dialog first and the item second, the reverse of
                  // ItemStateEvent above.
                  UcfDialogItemEvent block{&dialog, &item};
                  const int m = EventAnsweredBy<kEventItemRefreshed>(c, &block);
                  EXPECT_EQ(item.state & kItemEnableStateMask, 4);
                  // Cleared so that later rows do not run with the watermark items disabled.
                  OptSetRaw(c, opt::kdmFunc2SelectUICtrlWaterMark, 0);
                  return m;
                }});
  r.push_back(R{"event 67 keeps a list's entries at the next refresh", kUcfJob, [](DriverContext* c) {
                  DialogItem item{};
                  UcfItemEvent block{&item};
                  const int m = EventAnsweredBy<kEventListValueDiffers>(c, &block);
                  // The item starts zeroed, so the flag value 2 comes from the module.
                  EXPECT_EQ(item.noticeFlags, 2u);
                  return m;
                }});
  r.push_back(
      R{"event 21 asks for the tray details", rendering ? -1 : kUcfJob, [rendering](DriverContext* c) {
          const int m = EventAnsweredBy<kEventTrayDetails>(c);
          // Asks a second time through the library's own dispatcher, because EventAnsweredBy gives
          // the module's position while CtxAskModules gives the answer itself: 1 when a module
          // wants the details, 0 when none answers.
          EXPECT_EQ(CtxAskModules<kEventTrayDetails>(c), rendering ? 0 : 1)
              << "the answer: tray details wanted";
          return m;
        }});
  return r;
}

// Runs every route on `ctx` (a context built with the library's table).
inline void ExpectModuleRoutes(DriverContext* ctx, Library library) {
  // A failed assertion returns from this function, so the next line does not dereference a null
  // context.
  ASSERT_NE(ctx, nullptr);
  // Needed because the helpers read a missing list as -1: without this check, rows that expect no
  // answer would pass on a context that has no modules.
  ASSERT_NE(ctx->work->modules, nullptr);
  for (const ModuleRoute& route : ModuleRoutes(library)) {
    // Adds the row's name to failures reported inside run too, where the source position alone
    // would not tell which library's row set was running.
    SCOPED_TRACE(route.what);
    // An expectation rather than an assertion, so that one wrong route does not hide the results
    // of the rows after it.
    EXPECT_EQ(route.run(ctx), route.module);
  }
}

}  // namespace kelptest

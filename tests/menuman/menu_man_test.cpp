// The menu manager: part names, items and free parts, item operations, the pixel hit test, focus by
// pointer and keys, clicks and cancels, event slots, sliders, drawing and menus with odd sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/archive.h"
#include "menu_fixture.h"
#include "support/recording_sound_library.h"
#include "support/temp_folder.h"

namespace tessel::test {
namespace {

using Events = std::vector<std::string>;

// ---- Part names ----

struct PartNameCase {
  // Whether ParseMenuPartName yields a value at all.
  std::string part;
  bool meaningful;
  char letter;
  // kItemHorizontal or kItemVertical, taken from an H or V second character of N and F parts; 0
  // otherwise.
  uint32_t slider;
  // Everything after the first two characters, cut to 128 characters. "NX_A" therefore gives "_A",
  // and 200 k's give 128.
  std::string name;
};

TEST(MenuPartName, FirstTwoCharactersDecide) {
  const std::vector<PartNameCase> cases = {
      {"N_START", true, 'N', 0, "START"},
      {"F_START", true, 'F', 0, "START"},
      {"S_A", true, 'S', 0, "A"},
      {"D_A", true, 'D', 0, "A"},
      {"O_A", true, 'O', 0, "A"},
      {"NH_VOLUME", true, 'N', kItemHorizontal, "VOLUME"},
      {"FV_BAR", true, 'F', kItemVertical, "BAR"},
      {"NX_A", true, 'N', 0, "_A"},  // any other second character is only a separator
      {"P_save", true, 'P', 0, "save"},
      {"PH_x", true, 'P', 0, "_x"},  // free parts have no sliders
      {"Q_x", false, 0, 0, ""},
      {"n_A", false, 0, 0, ""},  // letters compare exactly
      {"N_", false, 0, 0, ""},   // shorter than 3
      {"", false, 0, 0, ""},
      {"N_" + std::string(200, 'k'), true, 'N', 0, std::string(128, 'k')},
  };
  // All the cases run in one test, so SCOPED_TRACE labels each failure with the part it came from.
  for (const PartNameCase& c : cases) {
    SCOPED_TRACE(c.part);
    const auto parsed = ParseMenuPartName(c.part);
    // ASSERT so that the dereferences below are never reached when presence and expectation
    // differ.
    ASSERT_EQ(parsed.has_value(), c.meaningful);
    if (!parsed) continue;
    EXPECT_EQ(parsed->letter, c.letter);
    EXPECT_EQ(parsed->slider, c.slider);
    EXPECT_EQ(parsed->name, c.name);
  }
}

// ---- Loading ----

TEST_F(MenuTest, PartsGroupIntoItemsInOrderOfFirstMention) {
  // N_A and F_A make item A and S_B makes item B. P_x is the only free part and Q_x makes nothing.
  MenuParts parts;
  parts.emplace_back("N_A", MenuPicture(0, 0, 4, 4, {10, 10, 10}));
  parts.emplace_back("F_A", MenuPicture(0, 0, 4, 4, {20, 20, 20}));
  parts.emplace_back("S_B", MenuPicture(8, 0, 4, 4, {30, 30, 30}));
  parts.emplace_back("P_x", MenuPicture(0, 8, 4, 4, {40, 40, 40}));
  parts.emplace_back("Q_x", MenuPicture(0, 8, 4, 4, {50, 50, 50}));
  parts.emplace_back("N_A", MenuPicture(1, 1, 4, 4, {60, 60, 60}));  // a later N of A replaces the earlier
  auto menu = MenuFromBytes(box_, MenuSetBytes(nullptr, parts));
  ASSERT_EQ(menu->ItemCount(), 2);
  EXPECT_EQ(menu->GetItemName(0), "A");
  EXPECT_EQ(menu->GetItemName(1), "B");
  const tagMENUITEM& a = *menu->Item(0);
  const tagMENUITEM& b = *menu->Item(1);
  // Only N and F are set in `kind`. S points at F's picture without a kind bit of its own.
  EXPECT_EQ(a.kind, kItemHasN | kItemHasF);
  EXPECT_EQ(a.S, a.F);  // S := F
  // 1 comes from the later N_A, which was placed at (1, 1).
  EXPECT_EQ(a.N->PosX, 1);
  EXPECT_EQ(b.kind, kItemHasS);
  // B has only S, so F shares S's picture. The hit test at (9, 1) below relies on this, because
  // B's picture covers x 8 to 11.
  EXPECT_EQ(b.F, b.S);  // F := S: B is hit through its F picture
  EXPECT_EQ(b.ordinal, 1);
  // 1 because P_x counts and Q_x does not.
  EXPECT_EQ(menu->PartCount(), 1);
  EXPECT_EQ(menu->FindItem("B"), 1);
  // Names compare case-sensitively.
  EXPECT_EQ(menu->FindItem("b"), -1);
  EXPECT_EQ(menu->HitTest(9, 1), 1);
  // The name is the path given to Load in MenuFromBytes.
  EXPECT_EQ(menu->name, "menu.mbf");
  EXPECT_TRUE(menu->Shown());
  EXPECT_TRUE(menu->Active());
  EXPECT_FALSE(menu->Locked());
}

TEST_F(MenuTest, SliderPartsMakeSliders) {
  auto menu = LoadStandard();
  // A slider is an item whose `kind` carries the direction bit beside N and F.
  EXPECT_EQ(menu->Item(kVolume)->kind, kItemHasN | kItemHasF | kItemHorizontal);
  EXPECT_EQ(menu->Item(kBar)->kind, kItemHasN | kItemHasF | kItemVertical);
  EXPECT_FALSE(menu->Item(kStart)->IsSlider());
  // Both "title" parts and "logo" are kept; "Q_x" and "ab" make nothing.
  EXPECT_EQ(menu->PartCount(), 3);
}

// ---- Item operations ----

TEST_F(MenuTest, IndexesOutsideTheListDoNothing) {
  auto menu = LoadStandard();
  // -1 is below the list, 4 is one past the last of the four items, and 99 is far past it.
  for (int index : {-1, 4, 99}) {
    SCOPED_TRACE(index);
    menu->SetEnabled(index, false);
    menu->SetChecked(index, true);
    menu->SetToggle(index, true);
    menu->Select(index, true);
    menu->SetHeld(index, true);
    menu->SetMinimum(index, 3);
    menu->SetMaximum(index, 3);
    menu->SetValue(index, 3);
    EXPECT_EQ(menu->GetItemName(index), "");
    EXPECT_FALSE(menu->GetEnabled(index));
    EXPECT_FALSE(menu->GetChecked(index));
    EXPECT_EQ(menu->GetNormalPicture(index), nullptr);
    EXPECT_EQ(menu->GetFocusPicture(index), nullptr);
    EXPECT_EQ(menu->GetPartPicture(index), nullptr);
    EXPECT_EQ(menu->GetMaximum(index), 0);
    EXPECT_EQ(menu->GetValue(index), 0);
    EXPECT_FALSE(menu->IsDirty(index));
  }
  // None of the setters above touched a real item: each is still enabled and unchecked.
  for (int i = 0; i < menu->ItemCount(); ++i) {
    EXPECT_TRUE(menu->GetEnabled(i));
    EXPECT_FALSE(menu->GetChecked(i));
  }
}

TEST_F(MenuTest, FlagOperationsMarkDirtyOnlyWhereTheLookChanges) {
  auto menu = LoadStandard();
  // Setting a flag to the value it already has leaves the item clean.
  menu->SetEnabled(kLoad, true);  // unchanged
  EXPECT_FALSE(menu->IsDirty(kLoad));
  menu->SetEnabled(kLoad, false);
  EXPECT_TRUE(menu->IsDirty(kLoad));
  EXPECT_FALSE(menu->GetEnabled(kLoad));
  menu->SetChecked(kStart, true);
  EXPECT_TRUE(menu->IsDirty(kStart));
  // Draw clears the dirty marks.
  menu->Draw();
  EXPECT_FALSE(menu->IsDirty(kStart));

  // SetToggle changes neither the checked state nor the dirty mark.
  menu->SetToggle(kStart, true);  // toggle on, checked off, no dirty mark
  EXPECT_FALSE(menu->GetChecked(kStart));
  EXPECT_FALSE(menu->IsDirty(kStart));

  // Selection is exclusive: selecting LOAD clears START.
  menu->Select(kStart, true);
  menu->Select(kLoad, true);
  EXPECT_FALSE(menu->Item(kStart)->selected);
  EXPECT_TRUE(menu->Item(kLoad)->selected);

  menu->SetHeldByName("VOLUME", true);
  EXPECT_TRUE(menu->Item(kVolume)->held);
  // Holding an item does not mark it dirty.
  EXPECT_FALSE(menu->IsDirty(kVolume));
  // An unknown name is only called, to show that it returns.
  menu->SetHeldByName("nothing", true);
}

TEST_F(MenuTest, RangeEndsNeverCross) {
  auto menu = LoadStandard();
  menu->SetMaximum(kVolume, 10);
  // The minimum is lowered to meet the maximum, so 15 becomes 10. The maximum is likewise raised
  // to meet the minimum.
  menu->SetMinimum(kVolume, 15);  // lowered to the maximum
  EXPECT_EQ(menu->GetMinimum(kVolume), 10);
  menu->SetMaximum(kVolume, 4);  // raised to the minimum
  EXPECT_EQ(menu->GetMaximum(kVolume), 10);
  menu->SetMinimum(kVolume, 0);
  // Values are clamped into the range: 25 becomes 10 and -3 becomes 0.
  menu->SetValue(kVolume, 25);
  EXPECT_EQ(menu->GetValue(kVolume), 10);
  menu->SetValue(kVolume, -3);
  EXPECT_EQ(menu->GetValue(kVolume), 0);
}

// ---- Hit test ----

TEST_F(MenuTest, HitTestFollowsThePicturesPixels) {
  auto menu = LoadStandard();
  SetRanges(*menu);
  EXPECT_EQ(menu->HitTest(12, 15), -1);  // START's transparent left columns
  EXPECT_EQ(menu->HitTest(18, 15), kStart);
  // (57, 25) is START's last pixel, since 10 + 48 - 1 = 57 and 10 + 16 - 1 = 25. x 58 is one past
  // it.
  EXPECT_EQ(menu->HitTest(57, 25), kStart);
  EXPECT_EQ(menu->HitTest(58, 15), -1);
  EXPECT_EQ(menu->HitTest(10, 30), kLoad);  // a picture without alpha is opaque everywhere
  // MenuPicture with `round` clears the four corners, so (20, 60) has alpha 0.
  EXPECT_EQ(menu->HitTest(20, 60), -1);     // the knob's transparent corner
  EXPECT_EQ(menu->HitTest(21, 61), kVolume);
  // With no value set the knob is at track low, x 20. The F picture's place at x 120 takes no hit.
  EXPECT_EQ(menu->HitTest(120, 61), -1);  // the knob is drawn at track low, not at its F picture
  // BAR's knob at value 0 covers x 140 to 151, y 40 to 47.
  EXPECT_EQ(menu->HitTest(145, 44), kBar);
}

TEST_F(MenuTest, ItemsThatTakeNoHits) {
  MenuParts parts;
  // Three 8 x 8 pictures overlap at the origin, so each rule that skips an item shows as the next
  // index taking the hit.
  parts.emplace_back("N_TOP", MenuPicture(0, 0, 8, 8, {10, 10, 10}));
  parts.emplace_back("N_UNDER", MenuPicture(0, 0, 8, 8, {20, 20, 20}));
  parts.emplace_back("D_ONLY", MenuPicture(0, 0, 8, 8, {30, 30, 30}));
  auto menu = MenuFromBytes(box_, MenuSetBytes(nullptr, parts));
  EXPECT_EQ(menu->HitTest(2, 2), 0);  // the first item in index order
  menu->SetEnabled(0, false);
  // A disabled item is skipped.
  EXPECT_EQ(menu->HitTest(2, 2), 1);
  menu->SetHeld(1, true);
  // A held item is skipped.
  EXPECT_EQ(menu->HitTest(2, 2), -1);  // and D_ONLY has neither N nor F
  menu->SetHeld(1, false);
  menu->SetItemShown(1, false);
  // A hidden item is skipped as well.
  EXPECT_EQ(menu->HitTest(2, 2), -1);
}

// ---- Focus by pointer ----

TEST_F(MenuTest, FocusMovesReportSoundsAndEvents) {
  auto menu = LoadStandard();
  // Auto redraw is off so that no "draw" lines mix into the events.
  menu->auto_redraw = false;
  // MouseMove returns true only when the focus changes. The sound slot runs before the focus slot.
  EXPECT_TRUE(menu->MouseMove(20, 15));
  EXPECT_EQ(slots_.Take(), (Events{"sound 1", "focus 0"}));
  EXPECT_EQ(menu->current_item, "START");
  EXPECT_FALSE(menu->MouseMove(22, 16));  // same item
  EXPECT_TRUE(slots_.Take().empty());
  // LOAD covers y 30 to 45. Moving from START straight to LOAD reports no unfocus for START.
  EXPECT_TRUE(menu->MouseMove(20, 35));  // straight onto LOAD: no unfocus
  EXPECT_EQ(slots_.Take(), (Events{"sound 1", "focus 1"}));
  // (100, 50) touches no item picture. Leaving an item gives sound 2 and an unfocus of the item
  // left, and clears `current_item`.
  EXPECT_TRUE(menu->MouseMove(100, 50));
  EXPECT_EQ(slots_.Take(), (Events{"sound 2", "unfocus 1"}));
  EXPECT_EQ(menu->Focus(), -1);
  EXPECT_EQ(menu->current_item, "");
}

TEST_F(MenuTest, ACheckedItemTakesTheFocusSilently) {
  auto menu = LoadStandard();
  menu->auto_redraw = false;
  // A checked item takes and loses the focus without any sound, focus or unfocus slot.
  menu->SetChecked(kStart, true);
  EXPECT_TRUE(menu->MouseMove(20, 15));
  EXPECT_EQ(menu->Focus(), kStart);
  EXPECT_TRUE(menu->MouseMove(100, 50));
  EXPECT_TRUE(slots_.Take().empty());
}

TEST_F(MenuTest, AFocusChangeRedrawsWithAutoRedraw) {
  auto menu = LoadStandard();
  EXPECT_TRUE(menu->MouseMove(20, 15));
  // With auto redraw on, the redraw reports "draw" after the focus events.
  EXPECT_EQ(slots_.Take(), (Events{"sound 1", "focus 0", "draw"}));
}

TEST_F(MenuTest, UnlockingLeavesNoFocusAndTheNextMoveReportsAgain) {
  auto menu = LoadStandard();
  menu->auto_redraw = false;
  menu->MouseMove(20, 35);
  slots_.Take();
  // Locking drops the focus. A locked menu refuses moves and clicks.
  menu->SetLocked(true);
  EXPECT_EQ(menu->Focus(), -1);
  EXPECT_FALSE(menu->MouseMove(20, 15));
  EXPECT_FALSE(menu->MouseDown(0, 0, 20, 15));
  menu->SetLocked(false);
  // Unlocking does not restore LOAD's focus, so the next move onto LOAD reports as a fresh focus.
  EXPECT_EQ(menu->Focus(), -1);
  EXPECT_TRUE(menu->MouseMove(20, 35));
  EXPECT_EQ(slots_.Take(), (Events{"sound 1", "focus 1"}));
}

TEST_F(MenuTest, HiddenOrInactiveMenusTakeNoInput) {
  auto menu = LoadStandard();
  menu->SetShown(false);
  EXPECT_FALSE(menu->MouseMove(20, 15));
  menu->SetShown(true);
  menu->SetActive(false);
  // An inactive menu takes no pointer or key input. The Draw below also raises no draw slot.
  EXPECT_FALSE(menu->MouseMove(20, 15));
  EXPECT_FALSE(menu->KeyDown(40));
  menu->Draw();
  EXPECT_TRUE(slots_.Take().empty());
}

// ---- Focus by keys ----

TEST_F(MenuTest, ArrowKeysWalkTheItemsThatTakeHits) {
  // Two triples of down, up and enter codes act alike.
  for (const auto& [down, up, enter] : {std::tuple{40, 38, 13}, std::tuple{98, 104, 96}}) {
    SCOPED_TRACE(down);
    auto menu = LoadStandard();
    menu->auto_redraw = false;
    menu->SetEnabled(kLoad, false);
    // With no focus, down takes the first item in reading order.
    EXPECT_TRUE(menu->KeyDown(down));  // from no focus: the first
    EXPECT_EQ(menu->Focus(), kStart);
    EXPECT_EQ(slots_.Take(), (Events{"sound 1", "focus 0"}));
    // Reading order, rows from the top: START (y 10), LOAD (30), BAR (40), VOLUME (60).
    menu->KeyDown(down);  // LOAD is disabled
    EXPECT_EQ(menu->Focus(), kBar);
    menu->KeyDown(down);
    // BAR to VOLUME, then wrap to START.
    menu->KeyDown(down);  // wraps
    EXPECT_EQ(menu->Focus(), kStart);
    menu->KeyDown(up);  // wraps back
    EXPECT_EQ(menu->Focus(), kVolume);
    // Enter on a slider returns false and runs no command.
    EXPECT_FALSE(menu->KeyDown(enter));  // a slider is not clicked
    menu->KeyDown(down);
    slots_.Take();
    // Enter clicks START: sound 0 first, then the command with the item's index.
    EXPECT_TRUE(menu->KeyDown(enter));
    EXPECT_EQ(slots_.Take(), (Events{"sound 0", "command 0"}));
    EXPECT_EQ(menu->current_item, "START");
  }
}

TEST_F(MenuTest, UpWithoutFocusTakesTheLastItem) {
  auto menu = LoadStandard();
  menu->auto_redraw = false;
  EXPECT_TRUE(menu->KeyDown(38));
  // Up with no focus takes the last item in reading order, VOLUME at y 60.
  EXPECT_EQ(menu->Focus(), kVolume);  // the lowest item on the screen
  // A key outside the triples is not handled and returns false.
  EXPECT_FALSE(menu->KeyDown(65));
}

// ---- Clicks ----

TEST_F(MenuTest, RightClickCancelsWhenAsked) {
  auto menu = LoadStandard();
  menu->auto_redraw = false;
  // A right click is ignored unless `cancel_on_right_click` is set.
  EXPECT_FALSE(menu->MouseDown(1, 0, 20, 15));
  menu->cancel_on_right_click = true;
  menu->MouseMove(20, 15);
  slots_.Take();
  int focus_seen = 0;
  // The handler is replaced to record the focus at the moment the command runs.
  menu->OnCommand = [&](int i) {
    focus_seen = menu->Focus();
    slots_.events.push_back("command " + std::to_string(i));
  };
  // A cancel gives sound 3 and command 99 and sets `current_item` to "CANCEL". The focus is
  // cleared before the command runs.
  EXPECT_TRUE(menu->MouseDown(1, 0, 20, 15));
  EXPECT_EQ(slots_.Take(), (Events{"sound 3", "command 99"}));
  EXPECT_EQ(menu->current_item, "CANCEL");
  EXPECT_EQ(focus_seen, -1);
  EXPECT_EQ(menu->Focus(), -1);
}

TEST_F(MenuTest, LeftClickRunsTheFocusedItem) {
  auto menu = LoadStandard();
  menu->auto_redraw = false;
  // A left click needs a focused item, and the middle button does nothing.
  EXPECT_FALSE(menu->MouseDown(0, 0, 20, 15));  // no focus yet
  EXPECT_FALSE(menu->MouseDown(2, 0, 20, 15));  // middle button
  menu->MouseMove(20, 35);
  slots_.Take();
  // The click runs the focused item with sound 0. The focus stays on LOAD.
  EXPECT_TRUE(menu->MouseDown(0, 0, 20, 35));
  EXPECT_EQ(slots_.Take(), (Events{"sound 0", "command 1"}));
  EXPECT_EQ(menu->Focus(), kLoad);  // the focus stays
  EXPECT_EQ(menu->current_item, "LOAD");
  // With `click_sound` off only the command slot runs.
  menu->click_sound = false;
  menu->MouseDown(0, 0, 20, 35);
  EXPECT_EQ(slots_.Take(), (Events{"command 1"}));
}

TEST_F(MenuTest, AToggleFlipsBeforeTheCommandRuns) {
  auto menu = LoadStandard();
  menu->auto_redraw = false;
  menu->SetToggle(kStart, true);
  std::vector<bool> checked_seen;
  // The handler reads the checked state as the command runs. Two clicks show it flipped to true,
  // then back to false.
  menu->OnCommand = [&](int i) { checked_seen.push_back(menu->GetChecked(i)); };
  menu->MouseMove(20, 15);
  menu->MouseDown(0, 0, 20, 15);
  menu->MouseDown(0, 0, 20, 15);
  EXPECT_EQ(checked_seen, (std::vector<bool>{true, false}));
  // Without a handler the click still returns true, but the toggle does not flip: checked stays
  // false.
  menu->OnCommand = nullptr;  // without a handler the click is consumed and changes nothing
  EXPECT_TRUE(menu->MouseDown(0, 0, 20, 15));
  EXPECT_FALSE(menu->GetChecked(kStart));
}

TEST_F(MenuTest, TheMenuMayBeDestroyedByItsCommand) {
  auto menu = LoadStandard();
  menu->auto_redraw = false;
  int closed = 0;
  menu->OnMenuClose = [&](TMenuMan&) { ++closed; };
  // The command destroys the menu through its owning pointer. MouseDown still returns true, and
  // the close slot runs once.
  menu->OnCommand = [&](int) { menu.reset(); };
  menu->MouseMove(20, 15);
  EXPECT_TRUE(menu->MouseDown(0, 0, 20, 15));
  EXPECT_EQ(menu, nullptr);
  EXPECT_EQ(closed, 1);
}

// ---- Interface sounds ----

TEST(MenuSound, StandardHandlerPlaysClickAndFocus) {
  RecordingSoundLibrary sound;
  auto handler = StandardMenuSound(sound);
  // The recorded calls show only click and focus sounds, each with 50. Unfocus and cancel play
  // nothing.
  for (int event : {kMenuSoundClick, kMenuSoundFocus, kMenuSoundUnfocus, kMenuSoundCancel}) handler(event);
  EXPECT_EQ(sound.calls, (std::vector<std::string>{"PlayStaticWav click 50", "PlayStaticWav focus 50"}));
}

TEST_F(MenuTest, StandardSoundsFollowThePointer) {
  RecordingSoundLibrary sound;
  auto menu = LoadStandard();
  menu->OnSound = StandardMenuSound(sound);
  menu->MouseMove(20, 15);
  // The second move stays on START and plays nothing. Leaving at (100, 50) is an unfocus, which is
  // also silent.
  menu->MouseMove(20, 16);
  menu->MouseDown(0, 0, 20, 16);
  menu->MouseMove(100, 50);
  EXPECT_EQ(sound.calls, (std::vector<std::string>{"PlayStaticWav focus 50", "PlayStaticWav click 50"}));
}

// ---- Sliders ----

TEST_F(MenuTest, SetValuePlacesTheKnobAlongTheTrack) {
  auto menu = LoadStandard();
  SetRanges(*menu);
  const tagMENUITEM& volume = *menu->Item(kVolume);
  // The track runs from the N picture's place to the F picture's place: VOLUME x 20 to 120, BAR y
  // 40 to 100.
  EXPECT_EQ(volume.track_low, 20);
  EXPECT_EQ(volume.track_high, 120);
  slots_.Take();
  // 5 of 10 on a 100-pixel track gives a 50-pixel offset, reported as a value slot with the item
  // index 2.
  menu->SetValue(kVolume, 5);
  EXPECT_EQ(volume.knob_offset, 50);
  EXPECT_EQ(slots_.Take(), (Events{"value 2"}));
  // A value that does not move the knob raises no value slot.
  menu->SetValue(kVolume, 5);
  EXPECT_TRUE(slots_.Take().empty());  // the knob did not move
  const tagMENUITEM& bar = *menu->Item(kBar);
  EXPECT_EQ(bar.track_low, 40);
  EXPECT_EQ(bar.track_high, 100);
  // 3 of 6 on a 60-pixel track gives 30.
  menu->SetValue(kBar, 3);
  EXPECT_EQ(bar.knob_offset, 30);
}

TEST_F(MenuTest, AKnobCountsFromTheMinimum) {
  auto menu = LoadStandard();
  menu->SetMaximum(kVolume, 20);
  menu->SetMinimum(kVolume, 10);
  // The offset counts from the minimum: (15 - 10) / (20 - 10) × 100 = 50, and the minimum itself
  // gives 0.
  menu->SetValue(kVolume, 15);
  EXPECT_EQ(menu->Item(kVolume)->knob_offset, 50);
  menu->SetValue(kVolume, 10);
  EXPECT_EQ(menu->Item(kVolume)->knob_offset, 0);
}

TEST_F(MenuTest, HorizontalDragSetsTheValueFromTheKnobsPlace) {
  auto menu = LoadStandard();
  SetRanges(*menu);
  // Draw first, so the knob has a drawn place at track low for the hit test and the drag.
  menu->Draw();
  EXPECT_TRUE(menu->OnMouseMove(0, 24, 66));
  EXPECT_EQ(menu->Focus(), kVolume);
  // `grab_x` is the press x of 24 minus the knob's left edge at 20.
  EXPECT_TRUE(menu->MouseDown(0, 0, 24, 66));  // 4 pixels into the knob
  EXPECT_EQ(menu->Item(kVolume)->grab_x, 4);
  slots_.Take();
  // 57 minus the 4-pixel grab is 53, which is 33 pixels along from 20. At 10 pixels a value that
  // is 3.3 steps.
  EXPECT_TRUE(menu->OnMouseMove(0, 20 + 33 + 4, 66));
  EXPECT_EQ(menu->GetValue(kVolume), 3);  // truncate(3.3 + 0.5)
  EXPECT_EQ(menu->Item(kVolume)->knob_offset, 30);
  EXPECT_EQ(slots_.Take(), (Events{"value 2"}));
  // 61 - 4 - 20 = 37 pixels, so 3.7 + 0.5 truncates to 4.
  EXPECT_TRUE(menu->OnMouseMove(0, 20 + 37 + 4, 66));
  EXPECT_EQ(menu->GetValue(kVolume), 4);
  // x 500 is held to the track end at 120, giving the maximum value 10 and a 100-pixel offset.
  EXPECT_TRUE(menu->OnMouseMove(0, 500, 66));  // the pointer is held to the track
  EXPECT_EQ(menu->GetValue(kVolume), 10);
  EXPECT_EQ(menu->Item(kVolume)->knob_offset, 100);
  // MouseUp returns false and ends the drag.
  EXPECT_FALSE(menu->MouseUp());
  menu->OnMouseMove(0, 30, 66);
  EXPECT_EQ(menu->GetValue(kVolume), 10);  // no drag any more
}

TEST_F(MenuTest, ADraggedValueStaysInTheSlidersRange) {
  auto menu = LoadStandard();
  menu->SetMaximum(kVolume, 20);
  menu->SetMinimum(kVolume, 10);
  menu->SetValue(kVolume, 10);
  menu->Draw();
  menu->OnMouseMove(0, 24, 66);
  menu->MouseDown(0, 0, 24, 66);
  // With range 10 to 20 over 100 pixels, 33 pixels give 3 steps, and 10 + 3 = 13.
  menu->OnMouseMove(0, 20 + 33 + 4, 66);
  EXPECT_EQ(menu->GetValue(kVolume), 13);
  menu->OnMouseMove(0, 500, 66);
  EXPECT_EQ(menu->GetValue(kVolume), 20);
  // Both ends hold the value inside the range: 500 gives 20 and -500 gives 10.
  menu->OnMouseMove(0, -500, 66);
  EXPECT_EQ(menu->GetValue(kVolume), 10);
}

TEST_F(MenuTest, AVerticalDragKeepsTheGrabOffset) {
  auto menu = LoadStandard();
  // 60 values over a 60-pixel track.
  menu->SetMaximum(kBar, 60);  // one pixel a value
  menu->SetValue(kBar, 30);
  menu->Draw();
  // Value 30 places the knob at 40 + 30 = 70, recorded as `last_y` by Draw.
  EXPECT_EQ(menu->Item(kBar)->last_y, 70);
  menu->OnMouseMove(0, 146, 76);
  ASSERT_EQ(menu->Focus(), kBar);
  // y 76 is 6 pixels below the knob's top at 70. That offset is kept through the drag.
  menu->MouseDown(0, 0, 146, 76);  // 6 pixels into the knob
  menu->OnMouseMove(0, 146, 76);
  EXPECT_EQ(menu->GetValue(kBar), 30);  // the knob stays under the pointer
  // 86 - 6 = 80 is 40 pixels along the track, so the value is 40.
  menu->OnMouseMove(0, 146, 86);
  EXPECT_EQ(menu->GetValue(kBar), 40);
  EXPECT_EQ(menu->Item(kBar)->knob_offset, 40);
}

// Both sliders round a dragged place to the nearest value: 3.7 steps along the track give 4.
TEST_F(MenuTest, BothSlidersRoundADragToTheNearestValue) {
  struct Case {
    const char* name;
    int item;
    Point press;  // 4 pixels into the knob at value 0
    Point to;     // 37 pixels along the track (10 pixels a value) with the grab offset
  };
  // Each slider is pressed 4 pixels into its knob at value 0, then moved 37 pixels plus the grab.
  // Horizontal and vertical cases go through the same rounding.
  for (const Case& c : {Case{"horizontal", kVolume, {24, 66}, {20 + 37 + 4, 66}},
                        Case{"vertical", kBar, {146, 44}, {146, 40 + 37 + 4}}}) {
    SCOPED_TRACE(c.name);
    auto menu = LoadStandard();
    SetRanges(*menu);
    menu->Draw();
    menu->OnMouseMove(0, c.press.x, c.press.y);
    ASSERT_EQ(menu->Focus(), c.item);
    ASSERT_TRUE(menu->MouseDown(0, 0, c.press.x, c.press.y));
    menu->OnMouseMove(0, c.to.x, c.to.y);
    EXPECT_EQ(menu->GetValue(c.item), 4);
    // 4 values at 10 pixels a value give a 40-pixel offset.
    EXPECT_EQ(menu->Item(c.item)->knob_offset, 40);
  }
}

TEST_F(MenuTest, ASliderWithoutTrackOrRangeDoesNotMove) {
  MenuParts parts;
  // N and F share x 30, so the track has no length.
  parts.emplace_back("NH_K", MenuPicture(30, 10, 8, 8, {200, 200, 200}));
  parts.emplace_back("FH_K", MenuPicture(30, 10, 8, 8, {250, 250, 250}));
  auto menu = MenuFromBytes(box_, MenuSetBytes(nullptr, parts));
  menu->SetMaximum(0, 10);
  menu->SetValue(0, 5);
  EXPECT_EQ(menu->GetValue(0), 5);
  // Without a track the scale stays 0 and the stored value does not move the knob.
  EXPECT_EQ(menu->Item(0)->knob_offset, 0);
  EXPECT_EQ(menu->Item(0)->scale, 0);
  menu->Draw();
  menu->OnMouseMove(0, 32, 12);
  menu->MouseDown(0, 0, 32, 12);
  menu->OnMouseMove(0, 80, 12);
  // A drag cannot change the value either.
  EXPECT_EQ(menu->GetValue(0), 5);
}

// ---- Drawing ----

TEST_F(MenuTest, DrawShowsEachItemsPictureForItsState) {
  auto menu = LoadStandard();
  // Compares the first three bytes of a screen pixel with the same pixel of a picture placed on
  // the screen.
  const auto pixel = [&](int x, int y) {
    const uint8_t* p = box_.Screen->PixelAt(x, y);
    return std::vector<uint8_t>(p, p + 3);
  };
  const auto picture_pixel = [](const TDIBUnit* unit, int x, int y) {
    const uint8_t* p = unit->PixelAt(x - unit->PosX, y - unit->PosY);
    return std::vector<uint8_t>(p, p + 3);
  };
  const tagMENUITEM& start = *menu->Item(kStart);
  const tagMENUITEM& load = *menu->Item(kLoad);
  menu->Draw();
  EXPECT_EQ(pixel(20, 15), picture_pixel(start.N, 20, 15));
  // START's transparent columns show the base picture.
  EXPECT_EQ(pixel(12, 15), picture_pixel(base_.get(), 12, 15));
  menu->MouseMove(20, 15);  // focused: F
  // With auto redraw on, the move alone redraws START with F.
  EXPECT_EQ(pixel(20, 15), picture_pixel(start.F, 20, 15));
  menu->SetChecked(kStart, true);  // focused and checked: S
  menu->Draw();
  // Focused and checked shows S.
  EXPECT_EQ(pixel(20, 15), picture_pixel(start.S, 20, 15));
  menu->SetEnabled(kLoad, false);
  menu->Draw();
  // A disabled item shows D.
  EXPECT_EQ(pixel(20, 35), picture_pixel(load.D, 20, 35));
  menu->SetEnabled(kLoad, true);
  menu->SetHeld(kLoad, true);  // held without an S picture of its own: F stands in
  menu->Draw();
  // LOAD has no S part, so its S shares F's picture.
  EXPECT_EQ(pixel(20, 35), picture_pixel(load.F, 20, 35));
  menu->SetItemShown(kLoad, false);
  menu->Draw();
  // A hidden item leaves the base showing.
  EXPECT_EQ(pixel(20, 35), picture_pixel(base_.get(), 20, 35));
}

TEST_F(MenuTest, AMovedKnobLeavesTheBaseBehind) {
  auto menu = LoadStandard();
  SetRanges(*menu);
  menu->Draw();
  // At value 0 the knob's top-left is (20, 60), so screen (24, 66) shows the knob's pixel (4, 6).
  const uint8_t* knob = menu->Item(kVolume)->N->PixelAt(4, 6);
  EXPECT_EQ(std::vector<uint8_t>(box_.Screen->PixelAt(24, 66), box_.Screen->PixelAt(24, 66) + 3),
            std::vector<uint8_t>(knob, knob + 3));
  menu->SetValue(kVolume, 10);
  // At value 10 the knob moves to x 120. Its old place is redrawn from the base, and `last_x`
  // records 120.
  menu->Draw();
  const uint8_t* base = base_->PixelAt(24, 66);
  EXPECT_EQ(std::vector<uint8_t>(box_.Screen->PixelAt(24, 66), box_.Screen->PixelAt(24, 66) + 3),
            std::vector<uint8_t>(base, base + 3));
  EXPECT_EQ(menu->Item(kVolume)->last_x, 120);
}

TEST_F(MenuTest, OverABackgroundTransparentPixelsShowTheBackground) {
  auto menu = LoadStandard(/*with_base=*/false);
  auto background = BasePicture(kScreenW, kScreenH);
  box_.Fill(nullptr, 0, 0, 0);
  menu->Draw();
  // With no base or background, START's clear columns blend over the black screen and stay 0.
  EXPECT_EQ(box_.Screen->PixelAt(12, 15)[0], 0);  // blended over the black screen
  menu->background = background.get();
  menu->Draw();
  // With a background set, those clear columns show the background's pixel.
  EXPECT_EQ(box_.Screen->PixelAt(12, 15)[0], background->PixelAt(12, 15)[0]);
}

TEST_F(MenuTest, FreePartsAreDrawnOnRequest) {
  auto menu = LoadStandard();
  box_.Fill(nullptr, 0, 0, 0);
  // Only the "title" at y 10 to 19 is drawn, not the one at y 22 to 31.
  menu->DrawPart("title");  // the first of that name only
  EXPECT_NE(box_.Screen->PixelAt(75, 15)[0], 0);
  EXPECT_EQ(box_.Screen->PixelAt(75, 25)[0], 0);
  // An unknown part name draws nothing.
  menu->DrawPart("none");
  // Index 2 is "logo", the third free part kept.
  EXPECT_EQ(menu->GetPartPicture(2)->PosX, 100);
  const uint8_t before = base_->PixelAt(110, 105)[2];
  // Drawing into the base changes the base picture itself, so every later Draw keeps the part.
  menu->DrawPartToBase("logo");
  EXPECT_NE(menu->GetBase()->PixelAt(110, 105)[2], before);
  menu->Draw();  // the base picture keeps the part
  EXPECT_EQ(box_.Screen->PixelAt(110, 105)[2], menu->GetBase()->PixelAt(110, 105)[2]);
}

// ---- Event slots of the menu's life ----

TEST_F(MenuTest, CloseIsReportedOnceWhenTheMenuGoes) {
  auto menu = LoadStandard();
  // The name can be reassigned after loading. The close slot sees the current name.
  menu->name = "closing";
  std::vector<std::string> closed;
  menu->OnMenuClose = [&](TMenuMan& m) { closed.push_back(m.name); };
  menu.reset();
  EXPECT_EQ(closed, std::vector<std::string>{"closing"});
}

// ---- Empty and odd menus ----

TEST_F(MenuTest, SetsWithoutItemsGiveEmptyMenus) {
  MenuParts ignored;
  ignored.emplace_back("ab", MenuPicture(0, 0, 4, 4, {1, 2, 3}));
  ignored.emplace_back("Q_x", MenuPicture(0, 0, 4, 4, {1, 2, 3}));
  const std::vector<uint8_t> ignored_set = MenuSetBytes(nullptr, ignored);
  // Four inputs: empty bytes, bytes that are not a set, a set cut after 32 bytes, and a whole set
  // whose parts make no items.
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
      {"no bytes", {}},
      {"not a set", {'n', 'o', 't', ' ', 'a', ' ', 's', 'e', 't'}},
      {"header only", std::vector<uint8_t>(ignored_set.begin(), ignored_set.begin() + 32)},
      {"parts that make nothing", ignored_set},
  };
  for (const auto& [label, bytes] : cases) {
    SCOPED_TRACE(label);
    auto menu = MenuFromBytes(box_, bytes);
    slots_.Attach(*menu);
    EXPECT_EQ(menu->ItemCount(), 0);
    EXPECT_FALSE(menu->MouseMove(2, 2));
    EXPECT_FALSE(menu->KeyDown(40));
    menu->Draw();
    // An empty menu takes a click anywhere: it returns true, sets `current_item` to "all" and runs
    // command 100. The Draw above raised a draw slot even with no items.
    EXPECT_TRUE(menu->MouseDown(0, 0, 2, 2));  // a click anywhere
    EXPECT_EQ(menu->current_item, "all");
    EXPECT_EQ(slots_.Take(), (Events{"draw", "command 100"}));
  }
}

TEST_F(MenuTest, ACutSetKeepsWhatItHolds) {
  const std::vector<uint8_t> whole = MenuSetBytes(nullptr, StandardMenuParts());
  // Cuts from just past the first 32 bytes to one byte short of the whole set.
  for (size_t cut : {size_t{33}, whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    auto menu = MenuFromBytes(box_, std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
    // Only what was read in full becomes an item, so there are at most the four of the whole set.
    EXPECT_LE(menu->ItemCount(), 4);
    // A sweep over every third pixel, a click and a draw must all return on the cut menu.
    for (int y = 0; y < kScreenH; y += 3) {
      for (int x = 0; x < kScreenW; x += 3) menu->OnMouseMove(0, x, y);
    }
    menu->MouseDown(0, 0, 20, 15);
    menu->Draw();
  }
}

TEST_F(MenuTest, APartThatCannotBeDecodedIsAbsent) {
  std::vector<uint8_t> refused(14 + 40, 0);  // a "BM" record whose picture has no size
  refused[0] = 'B';
  refused[1] = 'M';
  refused[2] = static_cast<uint8_t>(refused.size());
  refused[14] = 40;
  auto good = MenuPicture(20, 0, 8, 8, {200, 200, 200});
  const std::vector<uint8_t> bytes =
      WritePictureSet(std::nullopt, {PictureSetEntry{"N_GHOST", nullptr, PictureFormat::BM, refused},
                                     PictureSetEntry{"N_OK", good.get(), PictureFormat::BC, {}}});
  ASSERT_FALSE(bytes.empty());
  auto menu = MenuFromBytes(box_, bytes);
  // The failed part still makes item GHOST, with no N picture. Nothing of it takes a hit.
  ASSERT_EQ(menu->ItemCount(), 2);
  EXPECT_EQ(menu->GetNormalPicture(0), nullptr);
  EXPECT_EQ(menu->HitTest(2, 2), -1);
  // N_OK's picture covers x 20 to 27.
  EXPECT_EQ(menu->HitTest(22, 2), 1);
  menu->Draw();
}

TEST_F(MenuTest, AMenuNeverLoadedIsInert) {
  TMenuMan menu(box_);
  slots_.Attach(menu);
  // A menu that was never loaded refuses input, and its draw calls raise no slot.
  EXPECT_FALSE(menu.MouseMove(2, 2));
  EXPECT_FALSE(menu.MouseDown(0, 0, 2, 2));
  EXPECT_FALSE(menu.OnMouseMove(0, 2, 2));
  menu.Draw();
  menu.DrawBase();
  menu.DrawPartToBase("x");
  EXPECT_TRUE(slots_.Take().empty());
}

// ---- Opening from the archives ----

TEST_F(MenuTest, MenusOpenFromTheMainArchiveThenTheSecond) {
  TempFolder folder;
  MenuParts one;
  one.emplace_back("N_ONE", MenuPicture(0, 0, 4, 4, {1, 2, 3}));
  MenuParts two;
  two.emplace_back("N_TWO", MenuPicture(0, 0, 4, 4, {1, 2, 3}));
  two.emplace_back("N_MORE", MenuPicture(0, 0, 4, 4, {1, 2, 3}));
  // Both archives hold "Data\\shared.mbf", with different items in each.
  const auto main_path = folder.Write("main.arc", WriteArchive({{"Data\\shared.mbf", MenuSetBytes(nullptr, one)}}));
  const auto second_path = folder.Write("second.arc", WriteArchive({{"Data\\shared.mbf", MenuSetBytes(nullptr, two)},
                                                                    {"Data\\only2.mbf", MenuSetBytes(nullptr, two)}}));
  TArcLoad main_archive;
  TArcLoad second_archive;
  ASSERT_TRUE(main_archive.OpenArchive(main_path.string()));
  ASSERT_TRUE(second_archive.OpenArchive(second_path.string()));

  // The main archive is searched first. The item comes from "one", and the name is the main
  // archive's path.
  auto shared = OpenMenuFromArchives(box_, &main_archive, &second_archive, "Data\\shared.mbf");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->GetItemName(0), "ONE");
  EXPECT_EQ(shared->name, main_path.string());
  // A file found only in the second archive takes its name from that archive's path.
  auto only2 = OpenMenuFromArchives(box_, &main_archive, &second_archive, "Data\\only2.mbf");
  ASSERT_NE(only2, nullptr);
  EXPECT_EQ(only2->ItemCount(), 2);
  EXPECT_EQ(only2->name, second_path.string());
  // A file in neither archive gives nullptr.
  EXPECT_EQ(OpenMenuFromArchives(box_, &main_archive, &second_archive, "Data\\none.mbf"), nullptr);
  // With no second archive only the main one is searched, so "only2" is not found.
  EXPECT_EQ(OpenMenuFromArchives(box_, &main_archive, nullptr, "Data\\only2.mbf"), nullptr);
}

}  // namespace
}  // namespace tessel::test

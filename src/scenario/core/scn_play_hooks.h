// The closures through which the scenario player reports to its owner. Every hook may be left
// empty; an empty hook is not called and its step takes its default.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tessel {

class TScnPlay;
struct tagSBUTTON;
struct LINKWORDS;

// Reason passed to the wait-began hook: a click or page wait, or the animation wait of '.' 43
// (which passes its sub-code minus 1).
inline constexpr int kWaitBeganClick = 0;
inline constexpr int kWaitBeganAnimation = 42;

struct ScnPlayHooks {
  // Installed by the shell.
  std::function<void(TScnPlay&)> Paint;          // end of an Update that left the screen dirty
  std::function<void(TScnPlay&)> StatusRefresh;  // before Paint when the status-dirty flag is set (point overlay)
  std::function<void(TScnPlay&, int reason)> WaitBegan;           // a click wait began (reason above)
  std::function<void(TScnPlay&)> Proceed;                         // reading resumes after a wait; button selection
  std::function<void(TScnPlay&)> BacklogClosed;                   // the history view closed
  std::function<void(TScnPlay&)> SkipOrAutoChanged;               // skip/auto display must be refreshed
  std::function<void(TScnPlay&)> WindowDrawn;                     // a message window was drawn anew
  std::function<void(int)> End;                                   // the scenario ended (always 0)
  std::function<bool(std::string_view command)> ExternalCommand;  // '>' records, script menus; false: "again"
  // No consumer: the shell follows neither variables nor jumps, and files are read whole (nothing
  // to read ahead); these stay empty.
  std::function<void(int slot)> FlagWritten;                       // after an 'F' record
  std::function<void(int slot, char op)> RegisterWritten;          // after an 'R' record
  std::function<void(std::string_view file)> FileLoaded;           // a jump or restore loaded a file
  std::function<void(std::string_view target)> LabelReached;       // a jump found its label
  std::function<void(bool visible)> WindowVisibility;              // the message window (in)visible
  std::function<void(int shown)> WindowShownByPlayer;              // hidden (0) or shown (1) by the player
  std::function<int(std::span<const uint8_t> voice)> VoiceVolume;  // volume for a voice, 0 muted
  std::function<void(std::string& text)> TextFilter;               // may rewrite text or a speaker name
  // A line for the log (CP932) about a fault of the scenario the player worked around; when empty
  // the line goes to standard error.
  std::function<void(std::string_view line)> Notice;

  // Hook points no screen uses; they stay empty.
  std::function<bool(std::string_view text)> ExternalWait;  // '.' 34; false refuses (the player waits)
  std::function<void(const LINKWORDS&)> HotZoneClick;       // a link word was clicked
  std::function<bool(const tagSBUTTON&)> ButtonClickVeto;   // true vetoes the click
  std::function<bool(const tagSBUTTON&)> ButtonHoverVeto;   // true vetoes the hover
  std::function<uint8_t(int slot)> FlagRead;                // redirects flag reads of conditions
  std::function<void(int sub_code)> SystemHook;             // '.' 11 and '.' 12
  std::function<void(int item)> MenuItemSelected;           // an item of a script menu was chosen
  std::function<void(TScnPlay&)> AfterStopMark;             // one shot: a return landed on a stop mark
  std::function<void(int16_t value)> Opcode1;               // opcode 1
};

}  // namespace tessel

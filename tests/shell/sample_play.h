// The sample game played without a pointer: a shell fixture whose every input is a key, sent by a
// given press (the keyboard's, or a game controller's button that stands for the key). It answers
// the story's waits, walks and takes each selection, and records the selections it met.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "scenario/core/scn_play.h"
#include "shell/game_flow.h"
#include "shell_fixture.h"

namespace tessel::test {

// The player waits for the reader: at a click or page cursor, or at a wait for the player ("@wait 0").
bool WaitingForTheReader(const TScnPlay& player);

// A selection met on the way: the scene it was in and what it offered.
struct MetSelection {
  std::string file;
  bool script_menu;
  size_t buttons;
};

class KeyPlay {
 public:
  // Presses and releases `key` and runs a frame between (ShellFixture::Key for the keyboard).
  using Press = std::function<void(ShellFixture&, int key)>;

  // `walk`: the key that walks every selection's items, Down (first item first) or Up (last first);
  // `answers`: the keys that answer the waits, in turn.
  KeyPlay(Press press, int walk, std::vector<int> answers);

  void Key(int key) { press_(shell, key); }
  TScnPlay& Player() { return shell.form->Player(); }
  GameFlow& Flow() { return shell.form->Flow(); }

  // Runs frames until `done`; false after `cap` frames.
  bool RunUntil(const std::function<bool()>& done, int cap = 4000);
  // Plays on until `done`: the answer keys answer each wait, and each selection is walked with the
  // walking key and taken with Enter. A selection that stays after Enter (the region button: its
  // target changes nothing, and only the pointer picks one of its regions) is walked one item
  // further, since Enter clears the focus.
  bool PlayUntil(const std::function<bool()>& done);
  // Starts the game at its title, takes START and the name dialog's default name, and runs until
  // the story's first wait. Fails the test when a step does not come.
  void TitleToStory();
  // Over a wait: Escape opens the system menu and Escape closes it, the story as it was.
  void SystemMenuOpensAndCloses();
  // Over a wait: 'H' hides the message window and Enter brings it back without advancing.
  void WindowHidesAndComesBack();
  // Plays through the first choice, the button scenes and the album to the first wait after the
  // workshop's voiced scene.
  bool PlayPastTheVoices();
  // Over that wait: PageUp opens the backlog, Left focuses the newest voice frame and Enter replays
  // it, Up and Down scroll, Escape closes it and nothing more.
  void BacklogReplaysScrollsAndCloses();
  // Plays on to the story's end, which goes back to the title, and checks that every selection of
  // the sample was met on the way and that no pointer event ever came.
  void PlayToTheTitle();

  ShellFixture shell;
  std::vector<MetSelection> selections;

 private:
  void Choose();

  Press press_;
  int walk_;
  std::vector<int> answers_;
  size_t next_answer_ = 0;
  int attempts_ = 0;
};

}  // namespace tessel::test

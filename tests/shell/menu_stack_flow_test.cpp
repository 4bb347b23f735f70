// The stack of named menus that screens push over the story: a push under a name already there
// replaces that menu in its place, a pop removes the entry of that name, and presses go to the
// oldest menu first, before the story gets them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow_steps.h"
#include "menuman/menu_man.h"
#include "scenario/core/scn_play.h"

namespace tessel::test {
namespace {

class MenuStack : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(shell.Start());
    shell.form->FormShow();
    ASSERT_TRUE(RunToPageWait(shell));
  }
  // A menu without items, shown and open: it takes any press anywhere. Its clicks and its end are
  // written to the log under `tag`.
  std::unique_ptr<TMenuMan> Menu(const std::string& tag) {
    auto menu = std::make_unique<TMenuMan>(shell.form->Compositor());
    menu->SetShown(true);
    menu->SetActive(true);
    menu->OnCommand = [this, tag](int) { log.push_back(tag + " click"); };
    menu->OnMenuClose = [this, tag](TMenuMan&) { log.push_back(tag + " closed"); };
    return menu;
  }
  // A press on the scene through the window's input; the log entries it added.
  std::vector<std::string> Press() {
    const size_t before = log.size();
    ClickAt(shell, at::kScene);
    shell.form->Flow().ReleaseClosed();
    return {log.begin() + static_cast<std::ptrdiff_t>(before), log.end()};
  }
  std::vector<std::string> Since(size_t before) const {
    return {log.begin() + static_cast<std::ptrdiff_t>(before), log.end()};
  }

  std::vector<std::string> log;  // before the shell: the menus it still holds write to it as they go
  ShellFixture shell;
};

using Log = std::vector<std::string>;

TEST_F(MenuStack, APushUnderAnExistingNameReplacesThatMenuInItsPlace) {
  GameFlow& flow = shell.form->Flow();
  auto a1 = Menu("a1");
  TMenuMan* a1_menu = a1.get();
  EXPECT_EQ(flow.PushMenu("A", std::move(a1)), a1_menu);
  flow.PushMenu("B", Menu("b"));
  EXPECT_EQ(Press(), (Log{"a1 click"}));

  auto a2 = Menu("a2");
  TMenuMan* a2_menu = a2.get();
  size_t before = log.size();
  EXPECT_EQ(flow.PushMenu("A", std::move(a2)), a2_menu);
  flow.ReleaseClosed();
  EXPECT_EQ(Since(before), (Log{"a1 closed"}));
  // "A" is still the oldest: its new menu takes the press before "B".
  EXPECT_EQ(Press(), (Log{"a2 click"}));

  before = log.size();
  EXPECT_TRUE(flow.PopMenu("A"));
  flow.ReleaseClosed();
  EXPECT_EQ(Since(before), (Log{"a2 closed"}));
  EXPECT_FALSE(flow.PopMenu("A"));
  EXPECT_EQ(Press(), (Log{"b click"}));

  // With the stack empty the press reaches the story again.
  EXPECT_TRUE(flow.PopMenu("B"));
  const uint32_t position = shell.form->Player().Position();
  EXPECT_EQ(Press(), (Log{"b closed"}));
  ASSERT_TRUE(RunToPageWait(shell));
  EXPECT_NE(shell.form->Player().Position(), position);
}

TEST_F(MenuStack, APopRemovesOnlyTheEntryOfThatNameAndKeepsTheOrder) {
  GameFlow& flow = shell.form->Flow();
  for (const char* name : {"A", "B", "C"}) flow.PushMenu(name, Menu(name));
  EXPECT_TRUE(flow.PopMenu("B"));
  EXPECT_FALSE(flow.PopMenu("b"));  // names compare exactly
  EXPECT_EQ(Press(), (Log{"B closed", "A click"}));
  EXPECT_TRUE(flow.PopMenu("A"));
  EXPECT_EQ(Press(), (Log{"A closed", "C click"}));
}

TEST_F(MenuStack, AMenuReplacedFromItsOwnHandlerLivesUntilTheHandlerReturns) {
  GameFlow& flow = shell.form->Flow();
  auto a1 = Menu("a1");
  a1->OnCommand = [&](int) {
    flow.PushMenu("A", Menu("a2"));
    log.push_back("a1 handler returns");
  };
  flow.PushMenu("A", std::move(a1));
  EXPECT_EQ(Press(), (Log{"a1 handler returns", "a1 closed"}));
  EXPECT_EQ(Press(), (Log{"a2 click"}));
}

}  // namespace
}  // namespace tessel::test

// The setup window's pages, walked in a window of the test's own: each
// page shows only its own controls, leads on where it says, and hands back
// what the user chose.
#include <gtest/gtest.h>

#include "setup/control_ids.hpp"
#include "setup/options_page.hpp"
#include "setup/uninstall_panel.hpp"
#include "setup/welcome_page.hpp"
#include "setup/wizard_page.hpp"
#include "widgets/base_window.hpp"

namespace {

class PageHost : public BaseWindow<PageHost> {
 public:
  PageHost() {
    CreateOwnWindow("QvPageHostTestWindow", "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, kClientWidth,
                    kOptionsClientHeight);
  }
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) { return Default(msg, wp, lp); }
  bool Shows(int id) const {
    return (GetWindowLongW(GetDlgItem(hwnd_, id), GWL_STYLE) & WS_VISIBLE) != 0;
  }

 private:
  friend class BaseWindow<PageHost>;
};

TEST(WizardPages, TheInstallPagesLeadOnAndHandBackTheChoices) {
  PageHost host;
  ASSERT_NE(host.Handle(), nullptr);
  Fonts fonts;
  LabelLayer labels;
  const PageContext context{host.Handle(), fonts, labels};
  WelcomePage welcome;
  OptionsPage options;
  welcome.Create(context);
  options.Create(context);
  EXPECT_FALSE(host.Shows(ids::kWelcomeLabel));  // nothing shows before it is asked to

  PageList pages;
  pages.Add(welcome);
  pages.Add(options);
  pages.Current().Show();
  EXPECT_TRUE(host.Shows(ids::kWelcomeLabel));
  EXPECT_FALSE(host.Shows(ids::kPathEdit));
  EXPECT_EQ(welcome.HandleCommand(ids::kPathEdit, BN_CLICKED), PageCommand::NotMine);
  ASSERT_EQ(welcome.HandleCommand(ids::kProceedLine, STN_CLICKED), PageCommand::Next);

  ASSERT_TRUE(pages.Next());
  pages.Current().Show();
  EXPECT_EQ(&pages.Current(), &options);
  EXPECT_FALSE(host.Shows(ids::kWelcomeLabel));
  EXPECT_TRUE(host.Shows(ids::kPathEdit));
  EXPECT_TRUE(host.Shows(ids::kSendToBox));
  EXPECT_FALSE(pages.Next());  // the last page
  EXPECT_EQ(&pages.Current(), &options);

  // The frame each wants: the welcome page is short and Escape leaves it;
  // the options page is tall, with the buttons, and Return presses them.
  const PageFrame short_ = welcome.Frame(), tall = options.Frame();
  EXPECT_EQ(short_.clientHeight, kClientHeight);
  EXPECT_TRUE(short_.escapeCancels && !short_.buttonStrip && !short_.returnPresses);
  EXPECT_EQ(tall.clientHeight, kOptionsClientHeight);
  EXPECT_TRUE(tall.buttonStrip && tall.returnPresses && !tall.escapeCancels);

  // Every box hands back its own preset: a crossed pair would make the
  // shortcut the user did not ask for.
  TSetupRec rec;
  rec.InstPath = "C:\\Program Files\\Łódź 東京";
  rec.FolderName = "Tools";
  rec.RunOnStart = true;
  rec.OnStartMenu = true;
  options.Preset(rec, ShellFolders{}, InstallScope::User);
  InstallOptions chosen;
  options.Capture(chosen);
  EXPECT_EQ(chosen.InstPath, rec.InstPath);
  EXPECT_EQ(chosen.Folder, "Tools");
  EXPECT_TRUE(chosen.StartUp && chosen.SendTo);
  EXPECT_FALSE(chosen.Desktop || chosen.QuickLaunch || chosen.AllUsers);

  UninstallPanel removal;
  removal.Create(context);
  EXPECT_FALSE(removal.Frame().productMarks);  // a removal shows no product notice
}

}  // namespace

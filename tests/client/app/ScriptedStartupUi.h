#pragma once
// A start-up that records what it showed, in order, and plays the user's part in the dialogs.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

#include "client/app/StartupUi.h"
#include "client/ui/Dialogs.h"

namespace tovalo::client::app::testing {

class ScriptedStartupUi : public StartupUi {
 public:
  void ShowSplash() override {
    log.push_back("splash");
    splashVisible = true;
  }
  bool SplashVisible() const override { return splashVisible; }
  void SetSplashTopmost(bool topmost) override {
    if (splashVisible) log.push_back(topmost ? "splash topmost" : "splash released");
  }
  void CloseSplash() override {
    if (splashVisible) log.push_back("splash closed");
    splashVisible = false;
  }
  int ShowMessageBox(const ui::MessageBoxRequest& request) override {
    log.push_back("message box: " + request.caption.toStdString());
    boxes.push_back(request);
    if (whileAsking) whileAsking();
    return request.yesNo ? yesNoAnswer : ui::kAnswerOk;
  }
  void RunOptionsDialog(ui::OptionsDialog& dialog) override {
    log.push_back("options");
    if (options) options(dialog);
  }
  void RunLoginDialog(ui::LoginDialog& dialog) override {
    log.push_back("login");
    if (whileAsking) whileAsking();
    loginPrepared = {dialog.nameBox()->text().toStdString(), dialog.saveBox()->isChecked()};
    if (login) login(dialog);
  }

  // The user's part: types a name, ticks or not, presses OK.
  static std::function<void(ui::LoginDialog&)> TypeLogin(QString name, bool save) {
    return [name, save](ui::LoginDialog& dialog) {
      dialog.nameBox()->setText(name);
      dialog.saveBox()->setChecked(save);
      dialog.findChild<QPushButton*>("cmdOK")->click();
    };
  }

  std::vector<std::string> log;
  std::vector<ui::MessageBoxRequest> boxes;
  std::pair<std::string, bool> loginPrepared;  // the name box and the save box when shown
  bool splashVisible = false;
  int yesNoAnswer = ui::kAnswerYes;
  std::function<void(ui::OptionsDialog&)> options;
  std::function<void(ui::LoginDialog&)> login;
  // Runs while each message box or dialog is up (the test looks at the program then).
  std::function<void()> whileAsking;
};

}  // namespace tovalo::client::app::testing

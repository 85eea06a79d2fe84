#pragma once
// The client's windows bound to a core over the fake host, as the GUI tests start them: the
// boxes and forms are stand-ins that record what is asked and give the answers the test sets.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "FakeClientHost.h"
#include "client/core/TimeForm.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/MessageBox.h"
#include "common/platform/SettingsStore.h"

namespace tovalo::client::ui {

// Runs the event loop until the condition holds; false once ms have passed.
bool Until(const std::function<bool()>& condition, int ms = 5000);

class WindowsFixture : public ::testing::Test {
 protected:
  // The settings blob the Doriradu returns: red banners, black text, no beep, 50 ms.
  static constexpr const char* kSaved =
      "Bob\x83\x86"
      "255\x86"
      "0\x86"
      "False\x86"
      "50\x86";

  WindowsFixture();
  ~WindowsFixture() override;
  // Builds the core and its windows from config.
  void Start();
  // Connects and is accepted as Alice; the user list is the test's own.
  void LogIn(const std::string& settings = kSaved, bool globalBeep = true);

  QTemporaryDir dir;
  platform::SettingsStore store{QDir(dir.path()).filePath("Tovalo2.conf")};
  testing::FakeClientHost host;
  ClientConfig config;
  std::unique_ptr<ClientCore> core;
  std::unique_ptr<ClientWindows> windows;

  std::vector<MessageBoxRequest> asked;
  int answer = kAnswerOk;
  std::vector<QString> warned;  // "caption|text"
  int exits = 0;
  std::vector<TimeRequest> timeRequests;
  TimeAnswer timeAnswer;
  std::vector<QString> inputs;  // "caption|prompt|text"
  QString typed = "*cancelled*";
  // frmLogin's password box and Change Password, answered by the test.
  std::vector<QString> passwordAsks;  // "name|reason"
  std::optional<std::pair<QString, QString>> passwordAnswer;
  int passwordChangeAsks = 0;
  std::optional<std::pair<QString, QString>> passwordChangeAnswer;
  std::deque<QString> typedInTurn;  // answers of the input box, before typed
  std::vector<QString> traced;      // the "--verbose" lines
};

}  // namespace tovalo::client::ui

/*
 * Starts the client's windows on a core over the fake host and steers them from a test. Start
 * fills each hook with a lambda that records the request in the fixture and returns the answer the
 * test has set, so no box waits for a user. LogIn then plays the server's side and needs Start to
 * have run. Until runs the event loop for whatever finishes later.
 */
#include "WindowsFixture.h"

#include <QApplication>
#include <QDeadlineTimer>

#include "client/ui/Dialogs.h"  // ClientWindows holds the reconnect dialog

namespace tovalo::client::ui {

using testing::Rec;

bool Until(const std::function<bool()>& condition, int ms) {
  QDeadlineTimer deadline(ms);
  // The condition is tested before the deadline, so one that already holds succeeds even with 0
  // ms.
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

WindowsFixture::WindowsFixture() {
  config.serverName = "office";
  config.loginName = "alice";
  config.workstationName = "PC1";
}

WindowsFixture::~WindowsFixture() {
  // The core is null in a test that did not call Start.
  if (core) core->setEvents(nullptr);
  windows.reset();
  core.reset();
}

void WindowsFixture::Start() {
  core = std::make_unique<ClientCore>(host, config, [] { return 0.0; });
  ClientWindows::Hooks hooks;
  hooks.ask = [this](const MessageBoxRequest& r) {
    asked.push_back(r);
    return answer;
  };
  hooks.warn = [this](const QString& text, const QString& caption) {
    warned.push_back(caption + "|" + text);
  };
  hooks.exitProgram = [this] { ++exits; };
  hooks.askTime = [this](const TimeRequest& r) {
    timeRequests.push_back(r);
    return timeAnswer;
  };
  hooks.askText = [this](const QString& prompt, const QString& caption, const QString& text) {
    inputs.push_back(caption + "|" + prompt + "|" + text);
    // Queued answers are used up first, in order; after that each question gets typed.
    if (typedInTurn.empty()) return typed;
    const QString answer = typedInTurn.front();
    typedInTurn.pop_front();
    return answer;
  };
  hooks.askPassword = [this](const QString& name, const QString& reason) {
    passwordAsks.push_back(name + "|" + reason);
    return passwordAnswer;
  };
  hooks.askPasswordChange = [this] {
    ++passwordChangeAsks;
    return passwordChangeAnswer;
  };
  hooks.trace = [this](const QString& line) { traced.push_back(line); };
  windows = std::make_unique<ClientWindows>(*core, store, std::move(hooks));
  // Attached before Start so that the windows hear what the core reports while starting.
  core->setEvents(windows.get());
  core->Start();
}

void WindowsFixture::LogIn(const std::string& settings, bool globalBeep) {
  host.state = SocketState::Connected;
  core->OnConnected();
  core->OnBytes(Rec("identify") +
                Rec("accepted", settings + "\xa4\xa4" + (globalBeep ? "True" : "False"), "Alice"));
}

}  // namespace tovalo::client::ui

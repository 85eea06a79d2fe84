/*
 * Builds a complete Manager for every test on a temporary folder, with a scripted set of dialogs
 * and a local server as its surroundings. A test usually calls LogIn first, which drives the real
 * login panel until the core is editing, then works the widgets by object name and inspects the
 * grid, the core's queue or the records that reached the server. SetUp reads the limits and the
 * dialog choice, so a derived fixture has to set them earlier, for instance in its constructor.
 */
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "FakeDialogs.h"
#include "FakeDoriradu.h"
#include "common/wire/ManagerMessages.h"
#include "manager/app/ManagerApp.h"

namespace tovalo::manager::testing {

// The whole Manager (core, socket, windows) against a fake Doriradu on 127.0.0.1, its
// questions answered by FakeDialogs.
class ManagerWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    AppEnvironment environment;
    environment.settingsFile = dir_.filePath("Tovalo2.conf");
    environment.optionsDumpPath = dir_.filePath("options.txt");
    environment.computerName = "ADMINPC";
    environment.openFile = [this](const QString& path) { opened_ = path; };
    environment.loginTimeLimitMs = loginTimeLimitMs_;
    environment.flushLimitMs = flushLimitMs_;
    app_ = std::make_unique<ManagerApp>(environment, realDialogs_ ? nullptr : &dialogs_);
    // Attached before Start, so an end during start-up is counted as well.
    ended_ = std::make_unique<QSignalSpy>(app_.get(), &ManagerApp::Ended);
    app_->Start();
  }

  // Users are login, alias and a flag, whereas connected holds aliases: "Alice" marks demo1.
  static wire::DirectoryDump SampleDump() {
    wire::DirectoryDump dump;
    dump.users = {{"demo1", "Alice", "No"}, {"demo2", "Bob", "Yes"}};
    dump.connected = {"Alice"};
    dump.workstations = {"WS-1"};
    dump.settings = wire::MakeDumpSettings(false, "5124", true);
    return dump;
  }

  template <typename T>
  T* Find(const char* name) {
    return app_->window().findChild<T*>(name);
  }

  void TypeLogin(const QString& password) {
    auto* port = Find<QLineEdit>("txtServerPort");
    port->setText(QString::number(doriradu_.port()));
    Find<QLineEdit>("txtServerName")->setText("127.0.0.1");
    Find<QLineEdit>("txtPassword")->setText(password);
  }

  // Connect, "accepted" with the dump, "done".
  void LogIn(const wire::DirectoryDump& dump = SampleDump()) {
    TypeLogin("pw");
    QTest::mouseClick(Find<QPushButton>("cmdConnect"), Qt::LeftButton);
    // Counts from the start of the test, so the login has to be the first record the fake
    // receives.
    ASSERT_TRUE(doriradu_.WaitForRecords(1));
    doriradu_.Send(wire::BuildManagerAccepted(dump) + wire::BuildDone());
    ASSERT_TRUE(QTest::qWaitFor([this] { return app_->core().phase() == Phase::Editing; },
                                FakeDoriradu::kWaitMs));
  }

  // A failed ASSERT only leaves this helper; the calling test goes on unless it checks for it.
  void Click(const char* name) {
    auto* button = Find<QPushButton>(name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // Finds a row by its key in column 0, or gives -1. Ask again after sorting or adding, since rows
  // move.
  int RowOf(QTableWidget* grid, const QString& key) {
    for (int row = 0; row < grid->rowCount(); ++row)
      if (grid->item(row, 0)->text() == key) return row;
    return -1;
  }

  // The setting lines of the n-th record (an upload).
  std::vector<wire::SettingLine> UploadLines(std::size_t n) {
    // Record 0 is the login, so a first upload is n = 1. A missing record throws instead of
    // reading past the end.
    return wire::SplitUploadLines(wire::CutUploadBody(doriradu_.records().at(n).raw));
  }

  // Set before SetUp by fixtures that want other limits or the real message boxes.
  int loginTimeLimitMs_ = 0;
  int flushLimitMs_ = ManagerConnection::kDefaultFlushLimitMs;
  bool realDialogs_ = false;

  QTemporaryDir dir_;
  FakeDialogs dialogs_;
  FakeDoriradu doriradu_;
  // Declared after the dialogs and the fake, so it is destroyed before them while its pointer to
  // dialogs_ is still valid.
  std::unique_ptr<ManagerApp> app_;
  std::unique_ptr<QSignalSpy> ended_;
  QString opened_;
};

}  // namespace tovalo::manager::testing

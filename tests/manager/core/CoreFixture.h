/*
 * Gives the Manager's core tests a ready session without a socket: the fixture plays the Doriradu
 * by feeding records to the core, and a fake host keeps what the core does in return. LogIn takes
 * the steps in their required order, connect, connected, accepted, done.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeHost.h"
#include "common/wire/ManagerMessages.h"
#include "common/wire/Record.h"
#include "manager/core/ManagerCore.h"

namespace tovalo::manager::testing {

inline constexpr char kPhrase[] = "0123456789012345678901234567890123";

// A core logged in to a fake Doriradu with the given directory, editing enabled.
class CoreFixture : public ::testing::Test {
 protected:
  static wire::DirectoryDump SampleDump() {
    wire::DirectoryDump dump;
    dump.users = {{"demo1", "Alice", "No"}, {"demo2", "Bob", "Yes"}, {"demo3", "Al", "No"}};
    dump.connected = {"alice"};
    dump.workstations = {"WS-1", "WS-2"};
    dump.settings = wire::MakeDumpSettings(true, "5124", false);
    return dump;
  }

  void LogIn(const wire::DirectoryDump& dump = SampleDump(), const std::string& password = "pw") {
    ASSERT_FALSE(core.Connect("127.0.0.1", "5127", password).has_value());
    core.OnConnected("127.0.0.1", "ADMINPC");
    core.OnBytes(wire::BuildManagerAccepted(dump));
    core.OnBytes(wire::BuildDone());
    ASSERT_EQ(core.phase(), Phase::Editing);
    // Drops the password record, so that sent holds only what the test itself causes.
    host.sent.clear();
  }

  // The lines of the last upload, each line's fields.
  std::vector<wire::SettingLine> LastUpload() const {
    // With nothing sent there is no upload; otherwise the last record must be one, as its kind is
    // not checked.
    if (host.sent.empty()) return {};
    std::string record = host.sent.back();
    record.pop_back();  // the terminator
    return wire::SplitUploadLines(wire::CutUploadBody(record));
  }

  // Declared before the core, which is constructed with it and calls it throughout.
  FakeHost host;
  ManagerCore core{host, kPhrase};
};

}  // namespace tovalo::manager::testing

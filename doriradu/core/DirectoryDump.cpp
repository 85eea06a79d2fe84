/*
 * Copies the directory, the connection table and three settings into one wire structure and has
 * the wire code turn it into text.
 */
#include "doriradu/core/DirectoryDump.h"

#include "common/wire/ManagerMessages.h"

namespace tovalo::doriradu {

std::string BuildDirectoryDump(const CoreState& state) {
  const UserDirectory& directory = state.config.directory();
  wire::DirectoryDump dump;
  dump.users.reserve(directory.users().size());
  for (const DirectoryUser& user : directory.users())
    dump.users.push_back({user.login, user.alias, user.sms ? "Yes" : "No"});
  // Rows are not filtered, so a connection adds its username whether or not its login was
  // accepted.
  for (const auto& row : state.table.rows()) dump.connected.push_back(row->username);
  dump.workstations = directory.workstations();
  dump.settings =
      wire::MakeDumpSettings(state.settings.workstationLimiting,
                             std::to_string(state.settings.clientPort), state.settings.beep);
  return wire::BuildDirectoryDump(dump);
}

}  // namespace tovalo::doriradu

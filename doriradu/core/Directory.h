#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovalo::doriradu {

struct DirectoryUser {
  std::string login;  // the section name as written
  std::string alias;  // empty when the section has none
  bool sms = false;   // "AllowSMS" exactly "Yes"
};

struct MobilePhone {
  std::string name;
  std::string number;
};

// The users, allowed workstations and mobile phones, in file order, as the last rebuild
// found them. Lookups ignore letter case and give the first match.
class UserDirectory {
 public:
  UserDirectory() = default;
  UserDirectory(std::vector<DirectoryUser> users, std::vector<std::string> workstations,
                std::vector<MobilePhone> mobiles);

  const std::vector<DirectoryUser>& users() const { return users_; }
  const std::vector<std::string>& workstations() const { return workstations_; }
  const std::vector<MobilePhone>& mobiles() const { return mobiles_; }

  const DirectoryUser* FindUser(std::string_view login) const;
  bool HasWorkstation(std::string_view name) const;
  const MobilePhone* FindMobile(std::string_view name) const;

  // Fields 2 and 3 of "userlist": every alias, then every phone name, each followed by
  // 0xDF. Built once per rebuild, since every login and broadcast sends them.
  const std::string& allUsersField() const { return allUsersField_; }
  const std::string& mobilesField() const { return mobilesField_; }

 private:
  std::vector<DirectoryUser> users_;
  std::vector<std::string> workstations_;
  std::vector<MobilePhone> mobiles_;
  std::unordered_map<std::string, std::size_t> userByName_, mobileByName_, workstationByName_;
  std::string allUsersField_, mobilesField_;
};

// "Workstations" of "#General": cut at every ",", empty pieces skipped.
std::vector<std::string> SplitWorkstations(std::string_view text);

}  // namespace tovalo::doriradu

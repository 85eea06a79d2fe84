#pragma once
#include <string>
#include <string_view>

namespace tovalo::manager {

enum class NameRole { Login, Alias, Workstation };

// Folds letter case as the Doriradu compares names: Windows-1252, the accented capitals too.
std::string FoldName(std::string_view name);
bool SameName(std::string_view a, std::string_view b);

// Why the Doriradu's directory cannot hold this name, as a message for the administrator;
// empty when it can. The empty name passes: whether a name may be empty is the caller's rule.
// The shared rule of names, plus "#General" (the general section), ";" and, for an alias,
// the Doriradu's own sender name.
std::string NameProblem(NameRole role, std::string_view name);

// Why a manager password cannot travel in an upload line; empty when it can.
std::string PasswordProblem(std::string_view password);

}  // namespace tovalo::manager

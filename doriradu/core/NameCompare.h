#pragma once
#include <string>
#include <string_view>

namespace tovalo::doriradu {

// Names (logins, aliases, workstations, phones) are compared without regard to letter
// case, in Windows-1252: the accented capitals fold to their small letters too.
char FoldCase(char c);
std::string FoldCase(std::string_view text);
bool SameName(std::string_view a, std::string_view b);

}  // namespace tovalo::doriradu

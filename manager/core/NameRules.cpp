/*
 * Decides whether a name or password may be used, and compares names without regard to letter
 * case. Names are treated byte by byte as Windows-1252 text, and folding turns one byte into
 * exactly one byte, so a folded name keeps its length. The two checks return a message to show, or
 * an empty string when the entry passes, and nothing is kept between calls.
 */
#include "manager/core/NameRules.h"

#include <cctype>

#include "common/text/FieldText.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/Separators.h"

namespace tovalo::manager {
namespace {

constexpr std::string_view kGeneralName = "#General";

// Most capitals sit 32 below their small letter: 0xC4 becomes 0xE4. 0xD7 lies inside the accented
// range but is the multiplication sign, so it stays. The pairs in the switch are a different
// distance apart.
char FoldByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 32);
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 32);
  switch (b) {
    case 0x8A:
      return '\x9A';
    case 0x8C:
      return '\x9C';
    case 0x8E:
      return '\x9E';
    case 0x9F:
      return '\xFF';
    default:
      return c;
  }
}

std::string_view RoleWord(NameRole role) {
  switch (role) {
    case NameRole::Login:
      return "user name";
    case NameRole::Alias:
      return "alias";
    case NameRole::Workstation:
      return "workstation name";
  }
  return "name";
}

}  // namespace

std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldByte(c);
  return folded;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && FoldName(a) == FoldName(b);
}

std::string NameProblem(NameRole role, std::string_view name) {
  const std::string subject = "The " + std::string(RoleWord(role)) + " that you entered";
  if (name.empty()) return {};
  if (SameName(name, kGeneralName))
    return "'#General' is a Tovalo2 reserved name and may not be used as a " +
           std::string(RoleWord(role)) + ".";
  // Only an alias is held against this name; a login or workstation name equal to it goes on to
  // the remaining checks.
  if (role == NameRole::Alias && SameName(name, wire::kOperatorSenderName))
    return "'" + std::string(wire::kOperatorSenderName) +
           "' is the Doriradu's own name and may not be used as an alias.";
  if (name.find(';') != std::string_view::npos) return subject + " may not contain \";\".";
  if (std::string problem = text::NameProblem(name); !problem.empty()) {
    problem.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(problem.front())));
    return subject + " cannot be used: " + problem + ".";  // "... cannot be used: the name ..."
  }
  return {};
}

// An empty password gives no problem, so a caller that requires one must test for that itself.
std::string PasswordProblem(std::string_view password) {
  for (char b : password) {
    if (text::IsForbidden(text::FieldKind::RecordField, b) || b == wire::kLineSeparator ||
        b == '\r' || b == '\n' || b == '\0')
      return "The new password may not contain line breaks, NUL or the record's own "
             "separator characters.";
  }
  return {};
}

}  // namespace tovalo::manager

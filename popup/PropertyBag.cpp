/*
 * Keeps named values in a list searched from the front by exact name; a write replaces in place or
 * appends, so a name occurs at most once.
 */
#include "popup/PropertyBag.h"

namespace tovalo::popup {

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
  for (const auto& [key, value] : entries_) {
    // A stored invalid QVariant reads as the default, though Contains still reports the name.
    if (key == name) return value.isValid() ? value : defaultValue;
  }
  return defaultValue;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value) {
  for (auto& entry : entries_) {
    if (entry.first == name) {
      entry.second = value;
      return;
    }
  }
  entries_.append({name, value});
}

bool PropertyBag::Contains(const QString& name) const {
  for (const auto& entry : entries_) {
    if (entry.first == name) return true;
  }
  return false;
}

QStringList PropertyBag::Names() const {
  QStringList names;
  for (const auto& entry : entries_) names.append(entry.first);
  return names;
}

}  // namespace tovalo::popup

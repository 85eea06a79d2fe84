/*
 * Builds the exceptions the control throws, keeping the text as UTF-8 in std::runtime_error so
 * that what() can be logged or turned back into a QString.
 */
#include "popup/PopUpError.h"

namespace tovalo::popup {

PopUpError::PopUpError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number) {}

PopUpError PopUpError::InvalidPropertyValue() {
  return PopUpError(kInvalidPropertyValue, QStringLiteral("Invalid property value"));
}

PopUpError PopUpError::ControlNotFound(const QString& name) {
  return PopUpError(kControlNotFound, QStringLiteral("Control '%1' not found").arg(name));
}

}  // namespace tovalo::popup

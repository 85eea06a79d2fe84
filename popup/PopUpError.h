#pragma once
#include <QString>
#include <stdexcept>

#include "popup/OrvoPopUpExport.h"

namespace tovalo::popup {

// The error numbers the control reports to its host.
inline constexpr int kOverflow = 6;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kInvalidPropertyValue = 380;
inline constexpr int kControlNotFound = 730;

// A failed property write or method call of the control, with its error number; the host's
// call throws it and the control stays as it was (or as the member says).
class ORVOPOPUP_EXPORT PopUpError : public std::runtime_error {
 public:
  PopUpError(int number, const QString& description);

  int Number() const { return number_; }
  QString Description() const { return QString::fromUtf8(what()); }

  static PopUpError InvalidPropertyValue();
  static PopUpError ControlNotFound(const QString& name);

 private:
  int number_;
};

}  // namespace tovalo::popup

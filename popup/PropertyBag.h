#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "popup/OrvoPopUpExport.h"

namespace tovalo::popup {

// The saved properties of a control: names with their values, kept in the order they were
// first written, so a saved control reads back the way it was written.
class ORVOPOPUP_EXPORT PropertyBag {
 public:
  // The stored value, or defaultValue when the name is missing or holds no value.
  QVariant ReadProperty(const QString& name, const QVariant& defaultValue = {}) const;
  // Stores the value; a name written again keeps its first place.
  void WriteProperty(const QString& name, const QVariant& value);

  bool Contains(const QString& name) const;
  // The names in the order they were first written.
  QStringList Names() const;

 private:
  QList<QPair<QString, QVariant>> entries_;
};

}  // namespace tovalo::popup

#pragma once
// The look the Manager's windows share: fonts and colours.
#include <QColor>
#include <QFont>

namespace tovalo::manager::ui {

// Arial's metric twin first, so the system's substitute never decides the metrics.
QFont SansFont(double points, bool bold = false);

inline const QColor kAboutBlue{200, 224, 255};

}  // namespace tovalo::manager::ui

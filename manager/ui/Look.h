#pragma once
// The look the Manager's windows share: fonts and colours.
#include <QColor>
#include <QFont>

class QLineEdit;

namespace tovalo::manager::ui {

// Arial's metric twin first, so the system's substitute never decides the metrics.
QFont SansFont(double points, bool bold = false);

// A password box that shows "*" for every character, whatever the desktop's style.
void ShowStars(QLineEdit* box);

inline const QColor kAboutBlue{200, 224, 255};

}  // namespace tovalo::manager::ui

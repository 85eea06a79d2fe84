#pragma once
class QWidget;

namespace tovalo::install::ui {

// Centres the window on the screen it will show on.
void CenterForm(QWidget& window);

}  // namespace tovalo::install::ui

#pragma once
// frmMain's look from the skin: the font and text colour of its controls, the list-choice
// buttons on the window's background, and the logo pattern running through the lists.
#include <QPixmap>

#include <vector>

class QAbstractScrollArea;
class QWidget;

namespace tovalo::client::ui {

// Every control of the window takes the skin's font (keeping its size and weight) and text
// colour; those inside skip (they draw their own colours) are left alone.
void ApplyControlLook(QWidget& window, const QWidget* skip);
// The option buttons show the window's background colour behind them.
void ApplyOptionButtonLook(QWidget& button);
// Each list shows, as its background, the piece of the window's painted background that
// lies under it, so the pattern seems to run through the lists.
void ApplyListBackgrounds(QWidget& window, const QPixmap& background,
                          const std::vector<QAbstractScrollArea*>& lists);

}  // namespace tovalo::client::ui

// Renders the drop-down offscreen to PNG files for review: popup-closed.png (the strip),
// popup-open.png (the strip with its pop-up showing a palette below it) and
// popup-disabled.png. Usage: popup-screenshots DIR
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <cstdio>

#include "popup/PopUp.h"

using tovalo::popup::PopUp;

namespace {

// A palette picture of colour cells, 50 x 96 pixels.
QPixmap PalettePicture() {
  QPixmap picture(50, 96);
  QPainter painter(&picture);
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 4; ++column) {
      // Cells sit on a 12-pixel grid and fill 11 pixels. The last one, row 7 and column 3, starts
      // at (37, 85) and gets hue 31 * 11 = 341, so the hues do not wrap here.
      painter.fillRect(column * 12 + 1, row * 12 + 1, 11, 11,
                       QColor::fromHsv((row * 4 + column) * 11 % 360, 200, 230));
    }
  }
  return picture;
}

bool Save(const QPixmap& pixmap, const QDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  if (!pixmap.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin while it is constructed. A
  // platform set by the caller wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: popup-screenshots DIR\n");
    return 2;
  }
  QDir dir(QString::fromLocal8Bit(argv[1]));
  // Also makes missing parent directories, and succeeds when the directory already exists.
  if (!dir.mkpath(".")) {
    std::fprintf(stderr, "cannot make %s\n", argv[1]);
    return 1;
  }

  QWidget form(nullptr, Qt::FramelessWindowHint);
  form.setGeometry(100, 100, 220, 160);
  form.setAutoFillBackground(true);
  auto* control = new PopUp(&form);
  control->setGeometry(20, 20, 140, PopUp::kHeight);
  control->setText("Background colour");
  auto* palette = new QLabel(&form);
  palette->setObjectName("Picture4");
  palette->setPixmap(PalettePicture());
  palette->setGeometry(0, 0, 50, 96);
  palette->hide();
  control->setCtrlName("Picture4");
  control->setPopWidth(50 * 15);
  control->setPopHeight(96 * 15);
  form.show();
  QCoreApplication::processEvents();

  bool ok = Save(form.grab(), dir, "popup-closed.png");

  control->ShowPopUp();
  QCoreApplication::processEvents();
  QPixmap open = form.grab();
  {
    // The pop-up is a window of its own, so grabbing the form does not include it. It is painted
    // in at its offset from the form: a pop-up at (120, 140) over the form at (100, 100) lands at
    // (20, 40). The block ends the painter before the picture is saved.
    QPainter painter(&open);
    QWidget* window = control->PopUpWindowHandle();
    painter.drawPixmap(window->geometry().topLeft() - form.geometry().topLeft(), window->grab());
  }
  // Save stands before && so that this picture is still written when an earlier one failed.
  ok = Save(open, dir, "popup-open.png") && ok;
  control->ClosePopUp();

  control->setEnabled(false);
  QCoreApplication::processEvents();
  ok = Save(form.grab(), dir, "popup-disabled.png") && ok;
  return ok ? 0 : 1;
}

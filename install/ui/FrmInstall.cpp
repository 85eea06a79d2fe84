/*
 * Builds the start window and decides how it may be closed. Two callbacks in actions_ do the
 * outside work: one runs the installation, the other asks about leaving. Cancel, the window's own
 * close button and a successful install all end in closeEvent, where installed_ decides whether
 * the question is put. A failed or cancelled install leaves the window open for another try.
 */
#include "install/ui/FrmInstall.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "install/core/InstallChoice.h"
#include "install/ui/CenterForm.h"

namespace tovalo::install::ui {
namespace {

// Plain text format keeps Qt from reading the text as markup. White suits the background, whose
// colours have only a blue part.
QLabel* WhiteLabel(const QString& text, int pointSize, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setFamilies({"Liberation Sans", "Arial"});
  font.setPointSize(pointSize);
  font.setBold(true);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(palette);
  return label;
}

QPushButton* Button(const QString& name, const QString& text, const QString& tip, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setToolTip(tip);
  return button;
}

}  // namespace

FrmInstall::FrmInstall(const QString& readmeText, Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  setObjectName("frmInstall");
  setWindowTitle("Tovalo2 Installation");
  txtReadMe = new QPlainTextEdit(this);
  txtReadMe->setObjectName("txtReadMe");
  txtReadMe->setReadOnly(true);
  txtReadMe->setPlainText(readmeText);
  QFont mono = txtReadMe->font();
  mono.setFamilies({"Liberation Mono", "Courier New", "monospace"});
  txtReadMe->setFont(mono);
  cmdReadme =
      Button("cmdReadme", "I've read Readme", "Click when you've read the ReadMe file!", this);
  cmdInstall = Button("cmdInstall", "Install now", "Click to Install Tovalo2", this);
  cmdInstall->setEnabled(false);
  cmdCancel = Button("cmdCancel", "Cancel", "Click to exit Install", this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(WhiteLabel("Tovalo2 Installation", 18, this));
  layout->addWidget(WhiteLabel("Readme.txt - please review before installing!", 10, this));
  // Stretch 1 gives the read-me all spare height; the labels and buttons keep theirs.
  layout->addWidget(txtReadMe, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdReadme);
  buttons->addStretch();
  buttons->addWidget(cmdInstall);
  buttons->addWidget(cmdCancel);
  layout->addLayout(buttons);

  // One way only: nothing enables the read-me button again, so one click holds for the window's
  // life.
  connect(cmdReadme, &QPushButton::clicked, this, [this] {
    cmdInstall->setEnabled(true);
    cmdReadme->setEnabled(false);
  });
  connect(cmdInstall, &QPushButton::clicked, this, &FrmInstall::InstallNow);
  connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
  resize(720, 520);
  CenterForm(*this);
}

void FrmInstall::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int h = height();
  // Each band takes its colour from its top row. The last may reach below the window, where the
  // painter clips it.
  for (int y = 0; y < h; y += kGradientBand)
    painter.fillRect(0, y, width(), kGradientBand, QColor(0, 0, GradientBlue(y, h)));
}

void FrmInstall::InstallNow() {
  installed_ = false;
  if (actions_.chooseAndInstall && actions_.chooseAndInstall(this)) {
    // Must be set before close(), which calls closeEvent at once and would otherwise ask about
    // leaving.
    installed_ = true;
    close();
  }
}

// Without a confirmLeave callback the window closes unasked. Ignoring the event keeps it open.
void FrmInstall::closeEvent(QCloseEvent* event) {
  // Install's own close after starting the setup program does not ask.
  if (installed_ || !actions_.confirmLeave || actions_.confirmLeave(this)) {
    event->accept();
  } else {
    event->ignore();
  }
}

// No is the default button, so pressing Enter straight away stays; any result but Yes gives false.
bool AskLeave(QWidget* parent) {
  return QMessageBox::question(parent, "Exit Tovalo2 Install",
                               "Do you really want to leave without installing Tovalo2?",
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace tovalo::install::ui

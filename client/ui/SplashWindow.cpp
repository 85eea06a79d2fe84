/*
 * Shows a small frameless window of text lines, two of which act as links. Lines made by Line let
 * the mouse through to the window, where a press closes it; the constructor takes that back for
 * the two links and routes their events to eventFilter. Hover sets the look of both links at once.
 */
#include "client/ui/SplashWindow.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

#include "client/ui/Look.h"
#include "common/platform/ProgramFileDate.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::client::ui {

QString VersionText() {
  // The length is passed along, so the text need not end in a zero byte.
  return QString::fromLatin1(build::kVersion.data(), build::kVersion.size());
}

namespace {

QLabel* Line(QWidget* parent, const QString& text, QRect place, const QFont& font) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setGeometry(place);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);  // a click closes the window
  return label;
}

}  // namespace

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("frmSplash");
  // Closing deletes the window, so it must be created with new, and a plain pointer to it is
  // invalid afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(380, 200);
  // Without tracking, moves would arrive only while a button is held down.
  setMouseTracking(true);
  PaintLogoBackground(*this, 10, 10);
  Line(this, "Tovalo2", QRect(20, 16, 340, 50), ArialFont(28, true));
  Line(this, "Version: " + VersionText(), QRect(20, 76, 340, 20), ArialFont(9));
  Line(this, "Build date: " + platform::ProgramFileDateText(), QRect(20, 98, 340, 20),
       ArialFont(9));
  web_ = Line(this, QString::fromUtf8(build::kWebPage), QRect(20, 140, 340, 18), ArialFont(9));
  mail_ = Line(this, QString::fromUtf8(build::kMailAddress), QRect(20, 162, 340, 18), ArialFont(9));
  for (QLabel* link : {web_, mail_}) {
    link->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    link->setMouseTracking(true);
    link->setCursor(Qt::PointingHandCursor);
    link->installEventFilter(this);
  }
  // Gives both links their plain look; it needs web_ and mail_ to be set already.
  Hover(nullptr);
  CenterForm(*this);
}

// The link under the pointer blue and underlined, every other one black.
void SplashWindow::Hover(QLabel* link) {
  for (QLabel* l : {web_, mail_}) {
    QFont f = l->font();
    f.setUnderline(l == link);
    l->setFont(f);
    l->setStyleSheet(l == link ? "color: rgb(0, 0, 255);" : "color: rgb(0, 0, 0);");
  }
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* link = qobject_cast<QLabel*>(watched);
  if (link && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)) Hover(link);
  if (link && event->type() == QEvent::MouseButtonPress) {
    // The window gives up its place on top first, or it could cover the browser or mail program
    // that opens.
    SetTopmost(*this, false);
    QDesktopServices::openUrl(link == web_ ? WebPage() : MailAddress());
    // Using up the press keeps it from the window's own handler, so a click on a link does not
    // close the window.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

QUrl SplashWindow::WebPage() { return QUrl(QString::fromUtf8(build::kWebPage)); }

QUrl SplashWindow::MailAddress() {
  return QUrl("mailto:" + QString::fromUtf8(build::kMailAddress));
}

void SplashWindow::mouseMoveEvent(QMouseEvent* event) {
  Hover(nullptr);
  QWidget::mouseMoveEvent(event);
}

void SplashWindow::mousePressEvent(QMouseEvent*) { close(); }

}  // namespace tovalo::client::ui

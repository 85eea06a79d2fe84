#pragma once
// frmSplash: the product name, version and build date, and two links opened with the shell.
#include <QWidget>

class QLabel;
class QUrl;

namespace tovalo::client::ui {

class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SplashWindow(QWidget* parent = nullptr);
  QLabel* webLink() const { return web_; }
  QLabel* mailLink() const { return mail_; }
  // What the links open: the build's web page and its mail address.
  static QUrl WebPage();
  static QUrl MailAddress();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void Hover(QLabel* link);

  QLabel* web_;
  QLabel* mail_;
};

// The project's version: major, minor and revision ("2.1.1").
QString VersionText();

}  // namespace tovalo::client::ui

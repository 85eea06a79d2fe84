#pragma once
// frmSplash: the product name, version and build date, and two links opened with the shell.
#include <QWidget>

class QLabel;

namespace tovalo::client::ui {

inline constexpr char kWebPage[] = "https://tovalo2.example.org/";
inline constexpr char kMailAddress[] = "mailto:support@tovalo2.example.org";

class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SplashWindow(QWidget* parent = nullptr);
  QLabel* webLink() const { return web_; }
  QLabel* mailLink() const { return mail_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void Hover(QLabel* link);

  QLabel* web_;
  QLabel* mail_;
};

// "2.1.1": major, minor and revision.
QString VersionText();

}  // namespace tovalo::client::ui

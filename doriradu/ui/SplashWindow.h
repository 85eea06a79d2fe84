#pragma once
#include <QTimer>
#include <QWidget>

namespace tovalo::doriradu::ui {

// The borderless start-up window, kept on top; it closes itself at the third second.
class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTicksShown = 3;

  // version as major.minor.revision, buildDate as the program file's date and time.
  SplashWindow(const QString& version, const QString& buildDate, QWidget* parent = nullptr);

  // One second has passed; the third closes the window.
  void Tick();
  int ticks() const { return ticks_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer seconds_;
  int ticks_ = 0;
};

}  // namespace tovalo::doriradu::ui

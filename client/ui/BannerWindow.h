#pragma once
// frmMessage: the strip of banner lines across the top of the screen. Here each new line
// scrolls in from the right edge and stays; the banner menus come with the banner display.
#include <QTimer>
#include <QWidget>

#include <vector>

class QLabel;

namespace tovalo::client::ui {

class BannerWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLineHeight = 20;
  static constexpr int kMostLines = 5;

  BannerWindow();
  // Parked just beyond the right edge of the screen, as wide as the screen.
  void Park();
  void AddBanner(const QString& text);
  // Background, text colour and the scrolling interval in ms.
  void ApplyOptions(const QColor& back, const QColor& text, int speedMs);
  const std::vector<QLabel*>& lines() const { return lines_; }

 private:
  void Tick();
  void Layout();

  std::vector<QLabel*> lines_;
  QTimer scroll_;
  QColor back_{0, 0, 196};
  QColor text_{255, 255, 255};
};

}  // namespace tovalo::client::ui

#pragma once
// frmMessage: renders the core's banners, one row per banner across the top of the screen,
// and forwards the clicks and the banner menu to them.
#include <QColor>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QScreen;

namespace tovalo::client {
class BannerDialogs;
class Banners;
}  // namespace tovalo::client

namespace tovalo::client::ui {

class BannerWindow : public QWidget {
  Q_OBJECT
 public:
  // screenName: the screen the banners go to ("Client"/"BannerScreen"); empty or unknown:
  // the primary screen.
  BannerWindow(Banners& banners, BannerDialogs& dialogs, std::function<std::string()> acceptedName,
               const QString& screenName = {});

  // AddBanner has run in the model: draw it and start scrolling.
  void OnBannerAdded();
  // Background, text colour (the banners on screen and later ones) and Timer1's interval.
  void ApplyOptions(const QColor& back, const QColor& text, int speedMs);
  // Draws the model: the window's place and height, one label per banner.
  void Render();
  // One tick of Timer1.
  void Tick();

  // The labels of the banners on screen, in element number order.
  std::vector<QLabel*> lines() const;
  QMenu* menu() const { return menu_; }
  QTimer& timer() { return timer1_; }
  QScreen* bannerScreen() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void ChooseScreen(const QString& name);
  void Refresh();
  void Place(QLabel* label, int left, int top);
  void Menu(const std::function<void()>& item);

  Banners& banners_;
  BannerDialogs& dialogs_;
  std::function<std::string()> acceptedName_;
  QScreen* screen_ = nullptr;
  std::map<int, QLabel*> labels_;  // element number -> label
  QMenu* menu_;
  QTimer timer1_;
  QColor text_{255, 255, 192};
  int rowPixels_ = 15;
};

}  // namespace tovalo::client::ui

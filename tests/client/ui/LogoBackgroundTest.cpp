// The logo pattern painted from the skin: the background colour with pale characters whose
// colour parts stay within their ranges.
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include "client/ui/Look.h"

namespace tovalo::client::ui {
namespace {

struct Painted {
  bool withinRange = true;
  int exact = 0;  // pixels in exactly the logo colour
  int background = 0;
};

// Every pixel is the background, the logo colour, or a blend of the two (the edges of the
// characters), so each part lies between the logo's range and the background's.
Painted Paint(const Appearance& skin, const QColor& logo) {
  SetAppearance(skin);
  QWidget window;
  window.resize(300, 200);
  const QImage image = PaintLogoBackground(window, 15, 50).toImage();
  SetAppearance(Appearance{});
  const QColor back = ToColor(skin.back);
  Painted p;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c == back) ++p.background;
      if (c == logo) ++p.exact;
      for (auto [part, low, high] : {std::tuple{c.red(), logo.red(), back.red()},
                                     std::tuple{c.green(), logo.green(), back.green()},
                                     std::tuple{c.blue(), logo.blue(), back.blue()}})
        if (part < std::min(low, high) || part > std::max(low, high)) p.withinRange = false;
    }
  }
  return p;
}

TEST(LogoBackgroundTest, WithoutASkinTheWindowIsWhiteWithPaleBlueLogos) {
  SetAppearance(Appearance{});
  QWidget window;
  window.resize(300, 200);
  const QImage image = PaintLogoBackground(window, 15, 50).toImage();
  int white = 0, logo = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      ASSERT_EQ(c.blue(), 255) << x << "," << y;
      ASSERT_GE(c.red(), 200) << x << "," << y;
      ASSERT_GE(c.green(), 200) << x << "," << y;
      ++(c == QColor(Qt::white) ? white : logo);
    }
  }
  EXPECT_GT(white, 0);
  EXPECT_GT(logo, 0);
}

TEST(LogoBackgroundTest, EqualMaxAndMinGiveEveryLogoExactlyThatPart) {
  Appearance skin;
  skin.back = {10, 10, 10};
  skin.logoRedMax = skin.logoRedMin = 220;
  skin.logoGreenMax = skin.logoGreenMin = 100;
  skin.logoBlueMax = skin.logoBlueMin = 0;
  const Painted p = Paint(skin, QColor(220, 100, 0));
  EXPECT_TRUE(p.withinRange);
  EXPECT_GT(p.exact, 0);
}

}  // namespace
}  // namespace tovalo::client::ui

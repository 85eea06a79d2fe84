/*
 * Builds the windows' sans-serif font and masks password boxes with "*", through a small proxy
 * style that answers one style hint itself and passes the others on.
 */
#include "manager/ui/Look.h"

#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>

namespace tovalo::manager::ui {

QFont SansFont(double points, bool bold) {
  QFont font;
  font.setFamilies({"Liberation Sans", "Arial", "Helvetica"});
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

namespace {

class StarStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

void ShowStars(QLineEdit* box) {
  // setStyle() takes no ownership, so one instance, made on the first call, serves every box.
  static QProxyStyle* style = [] {
    auto* made = new StarStyle;
    made->setParent(qApp);  // lives as long as the application
    return made;
  }();
  box->setEchoMode(QLineEdit::Password);
  box->setStyle(style);
}

}  // namespace tovalo::manager::ui

#include "manager/ui/Look.h"

namespace tovalo::manager::ui {

QFont SansFont(double points, bool bold) {
  QFont font;
  font.setFamilies({"Liberation Sans", "Arial", "Helvetica"});
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

}  // namespace tovalo::manager::ui

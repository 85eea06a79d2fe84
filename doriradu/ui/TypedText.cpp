#include "doriradu/ui/TypedText.h"

#include <QList>
#include <QStringList>

#include "common/text/UiText.h"

namespace tovalo::doriradu::ui {

QString NotCarriedMessage(const QString& typed) {
  const QString outside = text::CharactersOutside1252(typed);
  if (outside.isEmpty()) return {};
  QStringList each;
  for (char32_t codePoint : outside.toUcs4())
    each << "\"" + QString::fromUcs4(&codePoint, 1) + "\"";
  return "Tovalo2 cannot carry " + each.join(", ") + ". Please type the text again without " +
         (each.size() == 1 ? "it." : "them.");
}

}  // namespace tovalo::doriradu::ui

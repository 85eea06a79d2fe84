/*
 * Hands the typed text unchanged to the shared text check.
 */
#include "doriradu/ui/TypedText.h"

#include "common/text/UiText.h"

namespace tovalo::doriradu::ui {

QString NotCarriedMessage(const QString& typed) { return text::NotCarriedMessage(typed); }

}  // namespace tovalo::doriradu::ui

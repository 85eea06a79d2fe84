#pragma once
// Text the operator types goes out in Windows-1252: what that cannot carry is refused with
// a message naming the characters, never sent as "?".
#include <QString>

namespace tovalo::doriradu::ui {

// Empty when the whole of typed can be carried; otherwise the message that says which
// characters cannot, for a message box or a dialog's note.
QString NotCarriedMessage(const QString& typed);

}  // namespace tovalo::doriradu::ui

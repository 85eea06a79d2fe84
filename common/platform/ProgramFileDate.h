#pragma once
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tovalo::platform {

// When the file last changed; invalid when it does not exist.
QDateTime FileDateTime(const QString& path);

// That date and time in the locale's short date and time format; empty when the file does
// not exist.
QString FileDateText(const QString& path, const QLocale& locale = QLocale::system());

// The same for the running program's file, as the version lines show it. Needs the
// QCoreApplication.
QString ProgramFileDateText();

}  // namespace tovalo::platform

#pragma once
#include <QString>
#include <QStringList>
#include <ostream>

// Qt texts in test failure messages.
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QStringList& texts, std::ostream* out);

// One QApplication for every test of the binary, created before the first test.
class QApplication;

namespace tovalo::popup::testing {

QApplication& TestApplication();

// Runs the deletions the control left for later (its closed pop-up windows).
void RunDeferredDeletes();

}  // namespace tovalo::popup::testing

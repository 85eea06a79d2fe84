#pragma once
// One QApplication for every test of the binary, created before the first test.
class QApplication;

namespace tovalo::doriradu::testing {

QApplication& TestApplication();

}  // namespace tovalo::doriradu::testing

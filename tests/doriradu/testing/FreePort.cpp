#include "FreePort.h"

#include <QRandomGenerator>
#include <QTcpServer>

namespace tovalo::doriradu::testing {

// Below the range the system hands out for port 0, so one is looked for at random in the
// upper part of the Doriradu's range.
quint16 FreePort() {
  constexpr int kLowest = 20'000, kHighest = 32'767;
  for (int attempt = 0; attempt < 1'000; ++attempt) {
    const auto port =
        static_cast<quint16>(QRandomGenerator::global()->bounded(kLowest, kHighest + 1));
    QTcpServer probe;
    if (probe.listen(QHostAddress(QHostAddress::LocalHost), port)) return port;
  }
  return 0;
}

}  // namespace tovalo::doriradu::testing

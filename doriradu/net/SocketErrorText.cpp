#include "doriradu/net/SocketErrorText.h"

#include "common/platform/SocketErrors.h"

namespace tovalo::doriradu {

std::string SocketErrorText(QAbstractSocket::SocketError error) {
  std::string text = platform::SocketErrorDescription(error).toStdString();
  const int number = platform::SocketErrorNumber(error);
  if (number != platform::kUnknownSocketErrorNumber) text += " (" + std::to_string(number) + ")";
  return text;
}

}  // namespace tovalo::doriradu

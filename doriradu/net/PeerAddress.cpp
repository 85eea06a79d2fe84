/*
 * Formats an address as text by way of Qt's IPv4 conversion.
 */
#include "doriradu/net/PeerAddress.h"

namespace tovalo::doriradu {

std::string PlainAddressText(const QHostAddress& address) {
  bool isIpv4 = false;
  const quint32 ipv4 = address.toIPv4Address(&isIpv4);
  // When conversion fails, ipv4 is 0 and unusable, so the original address is kept.
  const QHostAddress plain = isIpv4 ? QHostAddress(ipv4) : address;
  return plain.toString().toStdString();
}

}  // namespace tovalo::doriradu

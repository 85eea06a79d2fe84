#pragma once
#include <QHostAddress>

#include <string>

namespace tovalo::doriradu {

// The address as people write it: an IPv4 peer that reached a dual-stack listener as
// dotted decimal (127.0.0.1), never as the mapped form ::ffff:127.0.0.1.
std::string PlainAddressText(const QHostAddress& address);

}  // namespace tovalo::doriradu

/*
 * Checks a typed address and port and hands back trimmed, normalised text. CheckAddress stops at
 * an empty address, so the port is judged, through NormalisePort, only once there is an address.
 */
#include "install/core/AddressCheck.h"
#include "install/core/AsciiText.h"

namespace tovalo::install {
namespace {

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> NormalisePort(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > kHighestPort) return std::nullopt;  // also keeps long digit runs from overflowing
  }
  // Zeros alone arrive here as 0 and are refused; "0080" arrives as 80 and is returned as "80".
  if (value < kLowestPort) return std::nullopt;
  return std::to_string(value);
}

AddressCheck CheckAddress(std::string_view address, std::string_view port) {
  AddressCheck check;
  address = Trim(address);
  if (address.empty()) {
    check.fault = AddressCheck::Fault::Address;
    return check;
  }
  check.address = std::string(address);
  if (auto normalised = NormalisePort(port)) {
    check.port = std::move(*normalised);
  } else {
    check.fault = AddressCheck::Fault::Port;
  }
  return check;
}

}  // namespace tovalo::install

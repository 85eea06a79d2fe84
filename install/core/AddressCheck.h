#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tovalo::install {

// The Doriradu's port range.
inline constexpr int kLowestPort = 1;
inline constexpr int kHighestPort = 32767;

// A port as the address window takes it: a whole decimal number from 1 to 32767, blanks
// around it allowed, written back without leading zeros. Nothing for anything else.
std::optional<std::string> NormalisePort(std::string_view text);

// What "OK" of the address window decides.
struct AddressCheck {
  enum class Fault { None, Address, Port };
  Fault fault = Fault::None;
  std::string address;  // taken when not empty, even if the port is refused
  std::string port;     // the normalised port when fault is None
};

// An address of blanks only counts as empty; blanks around an address are dropped.
AddressCheck CheckAddress(std::string_view address, std::string_view port);

}  // namespace tovalo::install

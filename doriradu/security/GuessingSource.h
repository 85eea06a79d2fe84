#pragma once
#include <string>
#include <string_view>

namespace tovalo::doriradu {

// The source that wrong manager passwords are counted for: an IPv4 address as it is, an
// IPv4 peer that reached a dual-stack listener (::ffff:a.b.c.d) as that IPv4 address, and
// an IPv6 address by its /64 prefix, since one machine is given a whole /64 and may pick
// any address in it. Text that is no address counts as itself.
std::string GuessingSource(std::string_view address);

}  // namespace tovalo::doriradu

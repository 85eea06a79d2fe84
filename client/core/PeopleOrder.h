#pragma once
// The order in which a list of people is shown, sorted by name: Send walks the list in this
// order and the windows draw it in this order, so both agree.
#include <string_view>
#include <vector>

#include "client/core/RecipientList.h"

namespace tovalo::client {

// Names without regard to letter case, then byte by byte, so the order is total.
bool ShownBefore(std::string_view a, std::string_view b);

// The entries of the list in the order they are shown.
std::vector<const Recipient*> ShownOrder(const RecipientList& list);

}  // namespace tovalo::client

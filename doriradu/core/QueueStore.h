#pragma once
// The queued-message list and the mobile queue kept across restarts, in a file of their
// own in the data folder (config.tvl is read by the Manager and older programs).
#include <string>
#include <string_view>

#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

inline constexpr std::string_view kQueueFileName = "QueuedMessages.dat";
inline constexpr std::string_view kUnreadableSuffix = ".unreadable";

// Both lists as the file holds them: each shared text once.
std::string EncodeQueues(const QueuedMessages& queued, const MobileQueue& mobiles);
// Fills the (empty) lists from the file's bytes, within their bounds; false with a reason
// when the bytes are not such a file (the lists are then emptied again).
bool DecodeQueues(std::string_view bytes, QueuedMessages& queued, MobileQueue& mobiles,
                  std::string& reason);

// At start, before the listeners open. An unreadable file is renamed aside with a log line
// and the lists stay empty.
void LoadQueues(CoreState& state);
// Written through the durable save when either list changed since the last save; a
// routine save logs nothing, a failure does.
void SaveQueuesIfChanged(CoreState& state);

}  // namespace tovalo::doriradu

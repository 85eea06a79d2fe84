/*
 * Keeps just the command word and the current name of field 1, and drops the bytes of later
 * fields.
 */
#include "RecordScanner.h"

#include "common/wire/ClientMessages.h"
#include "common/wire/Separators.h"

namespace tovalo::loadgen {

void RecordScanner::Take(char byte) {
  if (byte == wire::kFieldSeparator) {
    ++field_;
  } else if (field_ == 0 && current_.command.size() < kMaxCommand) {
    current_.command.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte);
  } else if (field_ == 1 && byte == wire::kUserListMark) {
    EndName();
  } else if (field_ == 1 && name_.size() < kMaxName) {
    name_.push_back(byte);
  }
}

void RecordScanner::EndName() {
  // A name counts once its mark arrives, so text after the last mark isn't counted.
  ++current_.field1Marks;
  if (name_ == wire::kAwaitingVerification) ++current_.field1Awaiting;
  name_.clear();
}

}  // namespace tovalo::loadgen

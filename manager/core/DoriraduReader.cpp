#include "manager/core/DoriraduReader.h"

#include <algorithm>

namespace tovalo::manager {

DoriraduReader::DoriraduReader(std::size_t loginLimit, std::size_t recordLimit)
    : loginLimit_(loginLimit), recordLimit_(recordLimit) {}

void DoriraduReader::Restart() {
  records_.Clear();
  loginBytes_ = 0;
  current_ = 0;
  inSession_ = false;
  overflow_ = Overflow::None;
  ++restarts_;
}

// The record being received starts like "accepted" and its field separator, as far as it
// has come; with whole is true only once that first field is complete.
bool DoriraduReader::StartsLikeAccepted(bool whole) const {
  constexpr std::string_view kStart = "accepted\xDE";
  static_assert(kStart.size() == kPrefixSize);
  if (whole && current_ < kPrefixSize) return false;
  for (std::size_t i = 0; i < std::min(current_, kPrefixSize); ++i) {
    char c = prefix_[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != kStart[i]) return false;
  }
  return true;
}

bool DoriraduReader::Count(std::string_view part, bool ends) {
  if (current_ < kPrefixSize) {
    const std::size_t take = std::min(kPrefixSize - current_, part.size());
    std::copy_n(part.begin(), take, prefix_.begin() + static_cast<std::ptrdiff_t>(current_));
  }
  current_ += part.size();
  // Until its first field is whole, a record may still prove to be "accepted".
  if (inSession_ || StartsLikeAccepted(ends)) {
    if (current_ > recordLimit_) overflow_ = Overflow::Record;
  } else if (loginBytes_ + current_ + (ends ? 1 : 0) > loginLimit_) {
    // The terminator counts too: a flood of empty records is bytes like any other.
    overflow_ = Overflow::BeforeLogin;
  }
  return overflow_ == Overflow::None;
}

void DoriraduReader::EndRecord() {
  if (!inSession_ && !StartsLikeAccepted(true)) loginBytes_ += current_ + 1;
  current_ = 0;
}

}  // namespace tovalo::manager

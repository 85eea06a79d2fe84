/*
 * Keeps running byte counts, so a bound is tested without walking the entries: the Fits tests
 * change nothing, Take books an entry, and Give with the same name and text undoes it.
 */
#include "doriradu/core/TextBudget.h"

namespace tovalo::doriradu {

bool TextBudget::FitsName(const std::string& foldedName, const SharedText& text) const {
  return bytesFor(foldedName) + text.size() <= perName_;
}

bool TextBudget::FitsTotal(const SharedText& text) const {
  if (holders_.count(text.identity()) != 0) return true;  // counted already
  return totalBytes_ + text.size() <= total_;
}

void TextBudget::Take(const std::string& foldedName, const SharedText& text) {
  byName_[foldedName] += text.size();
  // Two names holding one 10-byte copy add 10 each to byName_, yet totalBytes_ grows by 10 once;
  // the last Give takes it off.
  if (holders_[text.identity()]++ == 0) totalBytes_ += text.size();
}

void TextBudget::Give(const std::string& foldedName, const SharedText& text) {
  if (const auto it = byName_.find(foldedName); it != byName_.end()) {
    it->second -= text.size();
    if (it->second == 0) byName_.erase(it);
  }
  if (const auto it = holders_.find(text.identity()); it != holders_.end() && --it->second == 0) {
    holders_.erase(it);
    totalBytes_ -= text.size();
  }
}

void TextBudget::Clear() {
  totalBytes_ = 0;
  byName_.clear();
  holders_.clear();
}

std::size_t TextBudget::bytesFor(const std::string& foldedName) const {
  const auto it = byName_.find(foldedName);
  return it == byName_.end() ? 0 : it->second;
}

}  // namespace tovalo::doriradu

#pragma once
// The fuzzer's bytes read as a sequence of choices; past the end every read gives zeros.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tovalo::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  bool Bool() { return Byte() & 1; }
  // A number from 0 to most.
  std::size_t Size(std::size_t most) {
    const std::size_t v = (std::size_t{Byte()} << 8) | Byte();
    return most == 0 ? 0 : v % (most + 1);
  }
  // The next n bytes as they are (fewer at the end).
  std::string Bytes(std::size_t n) {
    n = std::min(n, size_ - std::min(at_, size_));
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace tovalo::fuzz

#include "image/program_segment.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "image/text_bytes.h"

namespace selfview {

std::uint8_t InputField::max() const {
  return segment_->byte(address_);
}

std::uint8_t InputField::content(int i) const {
  return segment_->byte(static_cast<Address>(content_address() + i));
}

void InputField::set_content(int i, std::uint8_t value) {
  segment_->set_byte(static_cast<Address>(content_address() + i), value);
}

int InputField::text_length() const {
  int n = 0;
  while (n < max() && content(n) != 0)
    ++n;
  return n;
}

ProgramSegment::ProgramSegment(std::span<const std::uint8_t> image) {
  assert(image.size() <= kSize - image_map::kImageBase);
  const auto at = bytes_.begin() + image_map::kImageBase;
  std::fill(bytes_.begin(), at, 0);
  std::fill(std::copy(image.begin(), image.end(), at), bytes_.end(), 0);
}

void ProgramSegment::load_image(std::span<const std::uint8_t> image) {
  assert(image.size() <= kSize - image_map::kImageBase);
  std::copy(image.begin(), image.end(), bytes_.begin() + image_map::kImageBase);
}

namespace {
using text_bytes::kCr;
using text_bytes::kLf;
}  // namespace

Address ProgramSegment::draw_line_end(int i) const {
  Address a = line_start(i);
  const Address end = text_end();
  while (a < end && bytes_[a] != kCr && bytes_[a] != kLf)
    ++a;
  return a;
}

Address ProgramSegment::search_line_end(int i) const {
  const Address a = line_start(i);
  const Address end = text_end();
  if (a >= end) return a;
  const void* cr = std::memchr(bytes_.data() + a, kCr, static_cast<std::size_t>(end - a));
  return cr ? static_cast<Address>(static_cast<const std::uint8_t*>(cr) - bytes_.data()) : end;
}

}  // namespace selfview

#include "terminal/capability_cost.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "terminal/terminfo.h"

namespace selfview {
namespace {

std::size_t digits(long value) {
  std::size_t n = value < 0 ? 2 : 1;  // a minus sign
  for (value = value < 0 ? -value : value; value >= 10; value /= 10)
    ++n;
  return n;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

CapabilityCost::CapabilityCost(std::string capability) : capability_(std::move(capability)) {
  modelled_ = read_form();
  if (!modelled_) printed_count_ = 0;
}

// Reads the string as the terminfo library runs it, keeping on a stack what each entry holds:
// a constant, or parameter 1 or 2 with an offset. Whatever else the string does (conditions,
// variables, other arithmetic) leaves it to be formatted: false.
bool CapabilityCost::read_form() {
  struct Entry {
    std::uint8_t parameter;  // 0: a constant
    int value;               // the constant, or the offset added to the parameter
  };
  std::vector<Entry> stack;
  int increment = 0;  // 1 once %i has added 1 to both parameters (it does so only once)
  const std::string& s = capability_;
  const auto pop = [&](Entry& e) {
    if (stack.empty()) return false;
    e = stack.back();
    stack.pop_back();
    return true;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      ++fixed_;
      continue;
    }
    if (++i == s.size()) return false;
    const char c = s[i];
    if (c == '%') {
      ++fixed_;
    } else if (c == 'i') {
      increment = 1;
    } else if (c == 'p' && i + 1 < s.size() && (s[i + 1] == '1' || s[i + 1] == '2')) {
      stack.push_back({static_cast<std::uint8_t>(s[++i] - '0'), increment});
    } else if (c == '{') {
      const std::size_t end = s.find('}', i);
      if (end == std::string::npos || end == i + 1 ||
          !std::all_of(s.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                       s.begin() + static_cast<std::ptrdiff_t>(end), is_digit)) {
        return false;
      }
      stack.push_back({0, std::stoi(s.substr(i + 1, end - i - 1))});
      i = end;
    } else if (c == '\'' && i + 2 < s.size() && s[i + 2] == '\'') {
      stack.push_back({0, static_cast<unsigned char>(s[i + 1])});
      i += 2;
    } else if (c == '+' || c == '-') {
      Entry b{};
      Entry a{};
      if (!pop(b) || !pop(a) || (a.parameter != 0 && b.parameter != 0)) return false;
      if (c == '-' && b.parameter != 0) return false;
      const int sign = c == '+' ? 1 : -1;
      stack.push_back(b.parameter != 0 ? Entry{b.parameter, b.value + a.value}
                                       : Entry{a.parameter, a.value + sign * b.value});
    } else if (c == 'c') {
      Entry e{};
      if (!pop(e)) return false;
      ++fixed_;  // one byte whatever the value: the library sends a zero as 0x80
    } else {
      // %d, %2d, %03d and the like.
      std::size_t j = i;
      while (j < s.size() && is_digit(s[j]))
        ++j;
      Entry e{};
      if (j == s.size() || s[j] != 'd' || j - i > 2 || !pop(e)) return false;
      const auto width = static_cast<std::uint8_t>(j == i ? 0 : std::stoi(s.substr(i, j - i)));
      if (e.parameter == 0) {
        fixed_ += std::max<std::size_t>(width, digits(e.value));
      } else {
        if (printed_count_ == kMostPrinted) return false;
        printed_[printed_count_++] = {e.parameter, width, e.value};
      }
      i = j;
    }
  }
  return true;
}

std::size_t CapabilityCost::operator()(int a, int b) const {
  if (!modelled_) return terminfo_parameters(capability_, a, b).size();
  std::size_t cost = fixed_;
  for (std::size_t k = 0; k < printed_count_; ++k) {
    const Printed& p = printed_[k];
    const long value = static_cast<long>(p.parameter == 1 ? a : b) + p.offset;
    cost += std::max<std::size_t>(p.width, digits(value));
  }
  return cost;
}

}  // namespace selfview

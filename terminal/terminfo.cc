#include "terminal/terminfo.h"

#include <term.h>

#include <algorithm>
#include <string_view>

namespace selfview {
namespace {

// s without its padding: "$<5>", "$<2*/>" and the like ask for a delay that only a terminal on
// a slow serial line needs; sent as they stand, they would show as text.
std::string without_padding(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.substr(i, 2) == "$<") {
      const std::size_t end = s.find('>', i);
      if (end != std::string_view::npos && s.find_first_not_of("0123456789.*/", i + 2) == end &&
          end > i + 2) {
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// A terminfo string, or empty where the terminal has none (absent, or cancelled).
std::string capability(const char* s) {
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return without_padding(s);
}

// The capabilities are read from the entry by their variable names of term.h (cursor_address is
// cup), which index its tables directly, rather than through tigetstr("cup"), which searches
// every name for each: a few hundred instructions each, at every start.
TerminalCapabilities read_capabilities() {
  TerminalCapabilities c;
  c.cup = capability(cursor_address);
  c.csr = capability(change_scroll_region);
  c.clear = capability(clear_screen);
  c.el = capability(clr_eol);
  c.ech = capability(erase_chars);
  c.rep = capability(repeat_char);
  c.ind = capability(scroll_forward);
  c.ri = capability(scroll_reverse);
  c.cr = capability(carriage_return);
  c.cuu1 = capability(cursor_up);
  c.cud1 = capability(cursor_down);
  c.cuf1 = capability(cursor_right);
  c.cuf = capability(parm_right_cursor);
  c.cub1 = capability(cursor_left);
  c.cub = capability(parm_left_cursor);
  c.hpa = capability(column_address);
  c.vpa = capability(row_address);
  c.ht = capability(tab);
  c.sgr0 = capability(exit_attribute_mode);
  c.setaf = capability(set_a_foreground);
  c.setab = capability(set_a_background);
  c.bold = capability(enter_bold_mode);
  c.blink = capability(enter_blink_mode);
  c.rev = capability(enter_reverse_mode);
  c.smacs = capability(enter_alt_charset_mode);
  c.rmacs = capability(exit_alt_charset_mode);
  c.smcup = capability(enter_ca_mode);
  c.rmcup = capability(exit_ca_mode);
  c.cnorm = capability(cursor_normal);
  c.rmam = capability(exit_am_mode);
  c.smam = capability(enter_am_mode);
  // Absent and cancelled numbers are negative, flags not positive.
  c.colors = std::max<int>(0, max_colors);
  c.it = std::max<int>(0, init_tabs);
  c.bce = back_color_erase > 0;
  c.am = auto_right_margin > 0;
  c.xenl = eat_newline_glitch > 0;
  if (c.smam.empty()) c.rmam.clear();  // never turned off without a way back
  return c;
}

}  // namespace

std::optional<TerminfoEntry> load_terminfo(int fd, const char* type) {
  int error = 0;
  if (setupterm(type, fd, &error) != 0) {
    // ncurses keeps the entry it read for a terminal it then refuses (a hard-copy or generic
    // one); it is of no use, so it is not kept.
    release_terminfo();
    return std::nullopt;
  }
  TerminfoEntry entry;
  entry.capabilities = read_capabilities();
  entry.acsc = capability(acs_chars);
  entry.height = std::max<int>(0, lines);
  entry.width = std::max<int>(0, columns);
  return entry;
}

void release_terminfo() {
  del_curterm(cur_term);
}

std::string terminfo_parameters(const std::string& capability, int a, int b) {
  if (capability.empty()) return {};
  const char* s = tiparm(capability.c_str(), a, b);
  return s == nullptr ? std::string() : without_padding(s);
}

}  // namespace selfview

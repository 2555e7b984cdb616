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

// A terminfo string, or empty where the terminal has none.
std::string capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return without_padding(s);
}

TerminalCapabilities read_capabilities() {
  TerminalCapabilities c;
  c.cup = capability("cup");
  c.csr = capability("csr");
  c.clear = capability("clear");
  c.el = capability("el");
  c.ech = capability("ech");
  c.rep = capability("rep");
  c.ind = capability("ind");
  c.ri = capability("ri");
  c.cr = capability("cr");
  c.cuu1 = capability("cuu1");
  c.cud1 = capability("cud1");
  c.cuf1 = capability("cuf1");
  c.cuf = capability("cuf");
  c.cub1 = capability("cub1");
  c.cub = capability("cub");
  c.hpa = capability("hpa");
  c.vpa = capability("vpa");
  c.ht = capability("ht");
  c.sgr0 = capability("sgr0");
  c.setaf = capability("setaf");
  c.setab = capability("setab");
  c.bold = capability("bold");
  c.blink = capability("blink");
  c.rev = capability("rev");
  c.smacs = capability("smacs");
  c.rmacs = capability("rmacs");
  c.smcup = capability("smcup");
  c.rmcup = capability("rmcup");
  c.cnorm = capability("cnorm");
  c.rmam = capability("rmam");
  c.smam = capability("smam");
  c.colors = std::max(0, tigetnum("colors"));
  c.it = std::max(0, tigetnum("it"));
  c.bce = tigetflag("bce") > 0;
  c.am = tigetflag("am") > 0;
  c.xenl = tigetflag("xenl") > 0;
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
  entry.acsc = capability("acsc");
  entry.height = std::max(0, tigetnum("lines"));
  entry.width = std::max(0, tigetnum("cols"));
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

// Measures the 8086 viewer: the bytes of the code region it uses, the deepest stack it reaches
// on the test corpus and the code that the corpus never runs, and the instructions it executes
// for a full redraw of a dense page, a Down and a failed search on the large documents. BIOS
// and DOS calls count as their INT instruction alone, since the machine serves them. The
// emulator counts a REP string instruction as one instruction; each figure is also given with
// every repetition weighed as an instruction. It ends with the 8086 rows of the speed table.
//
//   selfview_emu_measure
#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_document.h"
#include "dos/code_region.h"
#include "emu/corpus.h"
#include "emu/differential.h"
#include "image/image_map.h"

namespace {

using namespace selfview;
using namespace selfview::emu;

constexpr int kScreenCells = kScreenRows * kScreenColumns;

/// Bytes from first up to the last non-zero byte before end: the code of one piece of the
/// region, without the zero fill that pads it up to the next pinned address.
std::size_t used_bytes(Address first, Address end) {
  const auto code = viewer_code_region();
  std::size_t last = first;
  for (Address a = first; a < end; ++a) {
    if (code[a - image_map::code_region.address] != 0) last = a + 1u;
  }
  return last - first;
}

/// The routines and loop entries of the 8086 viewer, by the names the C++ core uses too.
constexpr const char* kRoutines[] = {
    "viewer_loop",
    "home_entry",
    "full_redraw",
    "status_redraw",
    "key_wait",
    "read_command_key",
    "exit_viewer",
    "shift_left",
    "shift_right",
    "go_home",
    "go_end",
    "page_up",
    "page_down",
    "line_down",
    "line_up",
    "clamp_top_line",
    "scroll_text_area_up",
    "scroll_text_area_down",
    "draw_frame",
    "draw_status",
    "draw_line",
    "draw_page",
    "draw_page_line",
    "parse_colour_code",
    "write_digits",
    "find_text",
    "find_next",
    "search_lines",
    "match_in_line",
    "go_to_line",
    "parse_line_number",
    "jump_to_bookmark",
    "scan_bookmark",
    "edit_field",
    "draw_field",
    "clear_field",
    "write_document",
    // Helpers of the 8086 viewer that the C++ core has no name for; a name that is not there
    // is passed over.
    "set_cursor",
    "put_cell",
    "write_cell",
    "print_asciiz_teletype",
    "line_start",
    "hex_value",
    "fold_case",
    "draw_frame_row",
};

/// "draw_line + 12": the nearest routine at or before a.
std::string routine_at(Address a) {
  std::string best = "the code region";
  Address best_at = image_map::code_region.address;
  for (const char* name : kRoutines) {
    const auto at = viewer_symbol(name);
    if (at && *at <= a && *at >= best_at) {
      best = name;
      best_at = *at;
    }
  }
  return best + " + " + std::to_string(a - best_at);
}

/// What a piece of work cost the 8086 viewer: instructions as the emulator counts them, and
/// with every repetition of a REP string instruction counted as an instruction.
struct Cost {
  std::uint64_t instructions = 0;
  std::uint64_t weighed = 0;

  Cost operator-(const Cost& other) const {
    return {instructions - other.instructions, weighed - other.weighed};
  }
};

/// What the viewer executes between reading the last key of `before` + `key` and its next key
/// wait, on text; both viewers must agree on the way there.
Cost cost_of(const std::string& what, const std::string& text, const std::string& before,
             const std::string& key) {
  const std::vector<Keystroke> lead = keys(before);
  std::vector<Keystroke> all = lead;
  for (const Keystroke k : keys(key + " Esc"))
    all.push_back(k);
  RunStats stats;
  if (const auto difference = compare_viewers({what, text, all}, kScenarioBudget, &stats)) {
    std::cerr << *difference;
    std::exit(1);
  }
  const std::size_t wait = lead.size() + keys(key).size() - 1;
  const auto at = [&](std::size_t i) {
    return Cost{stats.key_waits.at(i), stats.key_waits.at(i) + stats.repeats_at_key_waits.at(i)};
  };
  return at(wait + 1) - at(wait);
}

/// "50,288": a count with its thousands marked, as the speed table writes them.
std::string grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3)
    digits.insert(at - 3, 1, ',');  // a char, not ",": GCC 12 at -O3 falsely flags that copy
  return digits;
}

/// 100 lines of 120 shown characters each, a colour code every 20: every cell of the text area
/// is written on every page.
std::string dense_document() {
  std::string text;
  for (int line = 0; line < 100; ++line) {
    for (int run = 0; run < 6; ++run) {
      text += '~';
      text += "1234567"[(line + run) % 7];
      text += 'f';
      text += std::string(20, static_cast<char>('a' + (line + run) % 26));
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace

int main() {
  using namespace image_map;
  const std::size_t piece1 = used_bytes(code_region.address, dispatch_table.address);
  const std::size_t piece2 = used_bytes(dispatch_table.end(), insert_mode.address);
  const std::size_t piece3 = used_bytes(insert_mode.end(), code_region.end());
  const std::size_t used = piece1 + dispatch_table.size + piece2 + 1 + piece3;
  std::printf(
      "code region: %zu of %u bytes used (loop and drawing %zu, dispatch table %u, "
      "search and jumps %zu, insert_mode 1, editor and write %zu)\n",
      used, code_region.size, piece1, dispatch_table.size, piece2, piece3);

  std::uint16_t deepest = 0;
  std::string deepest_in;
  Address deepest_at = 0;
  std::bitset<0x10000> executed;
  std::vector<Scenario> scenarios;
  for (const Document& document : corpus_documents()) {
    for (const Script& script : corpus_scripts()) {
      scenarios.push_back({document.name + ", " + script.name, document.text, keys(script.keys)});
    }
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
      scenarios.push_back({document.name + ", seed " + std::to_string(seed), document.text,
                           random_keys(seed, 200)});
    }
  }
  for (const Scenario& scenario : scenarios) {
    RunStats stats;
    if (const auto difference = compare_viewers(scenario, kScenarioBudget, &stats)) {
      std::cerr << *difference;
      return 1;
    }
    if (stats.deepest_stack > deepest) {
      deepest = stats.deepest_stack;
      deepest_in = scenario.name;
      deepest_at = stats.deepest_stack_at;
    }
    executed |= stats.executed;
  }
  std::printf(
      "deepest stack on %zu scenarios: %u bytes below 0xFFFE (allowance %u), at 0x%04X "
      "(%s) in \"%s\"\n",
      scenarios.size(), deepest, kViewerStackAllowance, deepest_at, routine_at(deepest_at).c_str(),
      deepest_in.c_str());

  // The code that those scenarios never ran, outside the pinned data and the zero fill.
  const auto code = viewer_code_region();
  const auto is_code = [&](std::uint32_t a) {
    const auto at = static_cast<Address>(a);
    const bool pinned =
        (at >= dispatch_table.address && at < dispatch_table.end()) || at == insert_mode.address;
    return !pinned && (code[a - code_region.address] != 0 || executed.test(at));
  };
  std::size_t code_bytes = 0;
  std::size_t reached = 0;
  std::string unreached;
  for (std::uint32_t a = code_region.address; a < code_region.end();) {
    if (!is_code(a) || executed.test(static_cast<Address>(a))) {
      code_bytes += is_code(a);
      reached += is_code(a);
      ++a;
      continue;
    }
    std::uint32_t end = a;
    while (end < code_region.end() && is_code(end) && !executed.test(static_cast<Address>(end))) {
      ++end;
    }
    code_bytes += end - a;
    unreached +=
        "  " + std::to_string(end - a) + " bytes at " + routine_at(static_cast<Address>(a)) + "\n";
    a = end;
  }
  std::printf("code run by those scenarios: %zu of %zu bytes%s\n%s", reached, code_bytes,
              unreached.empty() ? "" : "; never run:", unreached.c_str());

  const std::string dense = dense_document();
  const Cost redraw = cost_of("dense redraw", dense, "", "Left");
  const Cost down = cost_of("dense down", dense, "", "Down");
  std::printf(
      "full redraw of a dense page (Left at column 0): %llu instructions, %.1f a cell "
      "(%llu with every string repetition)\n",
      static_cast<unsigned long long>(redraw.instructions),
      static_cast<double>(redraw.instructions) / kScreenCells,
      static_cast<unsigned long long>(redraw.weighed));
  std::printf("Down on a dense page: %llu instructions (%llu with every string repetition)\n",
              static_cast<unsigned long long>(down.instructions),
              static_cast<unsigned long long>(down.weighed));

  // The benchmark document comes first: its search is the one of the speed table.
  const std::pair<const char*, std::string> large_documents[] = {
      {"benchmark", bench::bench_document()}, {"largest", largest_document().text}};
  std::vector<std::pair<double, double>> search_per_byte;  // as counted, and weighed
  for (const auto& [name, text] : large_documents) {
    const Cost redraw_here = cost_of("redraw", text, "", "Left");
    const Cost search = cost_of("failed search", text, "F q z j x", "Enter") - redraw_here;
    const auto bytes = static_cast<double>(text.size());
    search_per_byte.emplace_back(static_cast<double>(search.instructions) / bytes,
                                 static_cast<double>(search.weighed) / bytes);
    std::printf(
        "failed search on the %zu-byte %s document, without the full redraw that follows it: "
        "%llu instructions, %.2f a byte (%llu, %.2f a byte, with every string repetition)\n",
        text.size(), name, static_cast<unsigned long long>(search.instructions),
        search_per_byte.back().first, static_cast<unsigned long long>(search.weighed),
        search_per_byte.back().second);
  }

  std::printf(
      "\n| | instructions | with every string repetition |\n|---|---|---|\n"
      "| 8086 full redraw | %s, %.1f per cell | %s, %.1f per cell |\n"
      "| 8086 Down / failed search | %s / %.1f per byte | %s / %.1f per byte |\n"
      "| 8086 code region, stack | %zu of %u bytes, %u of %u bytes | |\n",
      grouped(redraw.instructions).c_str(), static_cast<double>(redraw.instructions) / kScreenCells,
      grouped(redraw.weighed).c_str(), static_cast<double>(redraw.weighed) / kScreenCells,
      grouped(down.instructions).c_str(), search_per_byte.front().first,
      grouped(down.weighed).c_str(), search_per_byte.front().second, used, code_region.size,
      deepest, kViewerStackAllowance);
  return 0;
}

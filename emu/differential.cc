#include "emu/differential.h"

#include <algorithm>
#include <array>
#include <memory>
#include <sstream>
#include <string_view>

#include "console/bios_screen.h"
#include "console/keyboard.h"
#include "core/memory_viewer.h"
#include "dos/code_region.h"
#include "image/document_image.h"
#include "image/hex.h"
#include "image/image_map.h"
#include "image/program_segment.h"
#include "viewer/viewer_loop.h"

namespace selfview::emu {
namespace {

namespace kb = keyboard;

constexpr std::string_view kTitle = "Both viewers, one document";
constexpr std::size_t kTitleColumn = 16;

// What both DOS services hold before the run: a printer, a file that can only be opened (DOS
// refuses to empty it) and one that can be neither created nor opened.
constexpr std::string_view kPrinter = "LPT1";
constexpr std::string_view kOpenOnlyFile = "OLD.TXT";
constexpr std::string_view kLockedFile = "LOCKED";
constexpr std::string_view kOpenOnlyContent = "the old content of a longer file that stays\r\n";

std::array<std::uint8_t, kTitleRowSize> title_row() {
  std::array<std::uint8_t, kTitleRowSize> row{};
  std::copy(kTitle.begin(), kTitle.end(), row.begin() + kTitleColumn);
  return row;
}

/// One viewer's world, with what both DOS services hold before the run.
struct Side : MemoryViewer {
  Side(std::span<const std::uint8_t> image, const std::vector<Keystroke>& keys) {
    segment->load_image(image);
    console.push_keys(keys);
    console.record_snapshots(true);
    dos.add_device(kPrinter);
    dos.add_file(kOpenOnlyFile, {kOpenOnlyContent.begin(), kOpenOnlyContent.end()},
                 FileAccess::open_only);
    dos.add_file(kLockedFile, {}, FileAccess::neither);
  }

  /// How the run ended when it did not end through Esc.
  std::optional<std::string> failure;
};

/// The names that the DOS calls reached, taken from the call records `create_file "NAME" ...`
/// and `open_file "NAME" ...`.
std::vector<std::string> names_reached(const std::vector<std::string>& calls) {
  std::vector<std::string> names;
  for (const std::string& call : calls) {
    for (std::string_view prefix : {"create_file \"", "open_file \""}) {
      if (call.rfind(prefix, 0) != 0) continue;
      std::string name;
      for (std::size_t i = prefix.size(); i < call.size() && call[i] != '"'; ++i) {
        if (call[i] == '\\' && i + 1 < call.size()) ++i;
        name += call[i];
      }
      names.push_back(name);
    }
  }
  names.insert(names.end(), {std::string(kPrinter), std::string(kOpenOnlyFile)});
  return names;
}

/// The name of the smallest region of the image map holding a, or of the part of the image
/// after the fixed part.
std::string place_of(Address a, const ProgramSegment& segment) {
  const image_map::Region* best = nullptr;
  for (const image_map::Region& r : image_map::kRegions) {
    if (a >= r.address && a < r.end() && (best == nullptr || r.size < best->size)) best = &r;
  }
  if (best != nullptr) return best->name + std::string(" + ") + std::to_string(a - best->address);
  if (a < segment.line_table()) return "the text + " + std::to_string(a - image_map::kTextStart);
  return "the LineTable + " + std::to_string(a - segment.line_table());
}

class Report {
 public:
  Report(const Scenario& scenario) : scenario_(scenario) {}

  /// The scenario, what differed, the keys up to key wait `wait` (all keys when none).
  std::string make(const std::string& what, std::optional<std::size_t> wait) const {
    std::ostringstream out;
    out << "scenario \"" << scenario_.name << "\": " << what << "\n";
    const std::size_t shown = wait ? std::min(*wait, scenario_.keys.size()) : scenario_.keys.size();
    out << "keys" << (wait ? " before this wait" : "") << ":";
    for (std::size_t i = 0; i < shown; ++i)
      out << ' ' << kb::key_name(scenario_.keys[i]);
    out << "\n";
    return out.str();
  }

 private:
  const Scenario& scenario_;
};

std::string screens(const BiosScreen& core, const BiosScreen& machine) {
  return side_by_side("C++ core", describe_screen(core), "8086 viewer", describe_screen(machine));
}

}  // namespace

std::string side_by_side(const std::string& left_title, const std::string& left,
                         const std::string& right_title, const std::string& right) {
  const auto split = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  };
  // Columns on screen: a UTF-8 glyph is one column, whatever its bytes.
  const auto width = [](const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  std::vector<std::string> a = split(left);
  std::vector<std::string> b = split(right);
  a.insert(a.begin(), left_title);
  b.insert(b.begin(), right_title);
  std::size_t column = 0;
  for (const std::string& line : a)
    column = std::max(column, width(line));
  std::string out;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string l = i < a.size() ? a[i] : "";
    const std::string r = i < b.size() ? b[i] : "";
    out += l + std::string(column - width(l), ' ') + " | " + r + "\n";
  }
  return out;
}

std::optional<std::string> compare_viewers(const Scenario& scenario,
                                           std::uint64_t instruction_budget, RunStats* measured) {
  return compare_viewers(scenario, viewer_code_region(), instruction_budget, measured);
}

std::optional<std::string> compare_viewers(const Scenario& scenario,
                                           std::span<const std::uint8_t, kCodeRegionSize> code,
                                           std::uint64_t instruction_budget, RunStats* measured) {
  const Report report(scenario);
  const std::vector<std::uint8_t> text(scenario.text.begin(), scenario.text.end());
  if (const auto problem = check_text(text)) {
    return report.make("the document is not valid: " + problem->message, std::nullopt);
  }
  return compare_viewers_on_image(scenario, build_image(text, code, title_row()),
                                  instruction_budget, measured, nullptr);
}

std::optional<std::string> compare_viewers_on_image(const Scenario& scenario,
                                                    std::span<const std::uint8_t> image,
                                                    std::uint64_t instruction_budget,
                                                    RunStats* measured, BiosScreen* final_screen) {
  const Report report(scenario);
  Side core(image, scenario.keys);
  try {
    viewer_loop(core.viewer);
  } catch (const NoKeyLeft& e) {
    core.failure = e.what();
  }

  Side machine(image, scenario.keys);
  try {
    const RunStats stats = run_program(*machine.segment, machine.console, machine.dos,
                                       WriteMap::for_viewer(*machine.segment), instruction_budget);
    if (measured != nullptr) *measured = stats;
  } catch (const NoKeyLeft& e) {
    machine.failure = e.what();
  } catch (const EmulationError& e) {
    machine.failure = std::string("the 8086 run failed: ") + e.what();
  }

  // Screens at each key wait, first to last, then the one left at the end.
  const auto& a = core.console.snapshots();
  const auto& b = machine.console.snapshots();
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) {
      return report.make("the screens differ at key wait " + std::to_string(i), i) +
             screens(a[i], b[i]);
    }
  }
  if (core.failure != machine.failure || a.size() != b.size()) {
    const auto ended = [](const Side& side, std::size_t waits) {
      return std::to_string(waits) + " key waits, then " +
             side.failure.value_or("the viewer returned");
    };
    return report.make("the runs end differently: C++ core: " + ended(core, a.size()) +
                           "; 8086 viewer: " + ended(machine, b.size()),
                       std::min(a.size(), b.size())) +
           screens(core.console.screen(), machine.console.screen());
  }
  if (core.failure)
    return report.make("the key script does not end the viewer: " + *core.failure, std::nullopt);
  if (final_screen != nullptr) *final_screen = core.console.screen();
  if (core.console.screen() != machine.console.screen()) {
    return report.make("the screens differ after the viewer ended", std::nullopt) +
           screens(core.console.screen(), machine.console.screen());
  }

  // Every byte of the image: the variables must agree, and nothing else may have changed.
  const std::uint32_t image_end = image_map::kImageBase + static_cast<std::uint32_t>(image.size());
  for (std::uint32_t address = image_map::kImageBase; address < image_end; ++address) {
    const auto at = static_cast<Address>(address);
    const std::uint8_t x = core.segment->byte(at);
    const std::uint8_t y = machine.segment->byte(at);
    if (x != y) {
      return report.make("the image differs at " + hex(at, 4) + " (" + place_of(at, *core.segment) +
                             "): C++ core " + hex(x, 2) + ", 8086 viewer " + hex(y, 2),
                         std::nullopt);
    }
  }

  if (core.dos.calls() != machine.dos.calls()) {
    std::string calls;
    for (const auto* side : {&core, &machine}) {
      calls += side == &core ? "C++ core:\n" : "8086 viewer:\n";
      for (const std::string& call : side->dos.calls())
        calls += "  " + call + "\n";
    }
    return report.make("the DOS calls differ", std::nullopt) + calls;
  }
  for (const std::string& name : names_reached(core.dos.calls())) {
    if (core.dos.contents(name) != machine.dos.contents(name)) {
      return report.make("the file \"" + name + "\" differs", std::nullopt);
    }
  }
  return std::nullopt;
}

}  // namespace selfview::emu

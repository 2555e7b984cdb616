// Runs one document and one key script on the C++ viewer core and on the 8086 viewer of the
// code region, each on its own in-memory console and DOS services, and says where they part.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/bios_screen.h"
#include "console/console.h"
#include "emu/dos_machine.h"
#include "image/document_image.h"

namespace selfview::emu {

/// A document text (lines ended by CR LF) and the keys typed at it. The keys must end the
/// viewer: a run that waits for one more key is reported as a difference of its own.
struct Scenario {
  std::string name;
  std::string text;
  std::vector<Keystroke> keys;
};

/// The stack the viewer may use below kStackTop: its return addresses, saved registers and the
/// frame of one BIOS call. The rest of the room above the image is for the BIOS, DOS and the
/// interrupt handlers that run on the same stack.
inline constexpr std::uint16_t kViewerStackAllowance = 38;

/// Enough for any scenario of a few hundred keys on the largest document; a viewer caught in a
/// loop uses it up in a few seconds.
inline constexpr std::uint64_t kScenarioBudget = 400'000'000;

/// The outcome of a comparison: nothing when both viewers showed the same screen (all 2000
/// cells and the cursor) at every key wait, left the same screen and the same keys unread,
/// left the same bytes in the whole image and made the same DOS calls with the same files;
/// otherwise a report that names the scenario, the first thing that differed, the keys typed up
/// to there and, for a screen, both screens side by side. measured, when given, receives what
/// the 8086 run measured.
std::optional<std::string> compare_viewers(const Scenario& scenario,
                                           std::uint64_t instruction_budget = kScenarioBudget,
                                           RunStats* measured = nullptr);

/// As above, with this code region in the image in place of the assembled viewer: for testing
/// the comparison itself on a viewer known to be wrong.
std::optional<std::string> compare_viewers(const Scenario& scenario,
                                           std::span<const std::uint8_t, kCodeRegionSize> code,
                                           std::uint64_t instruction_budget = kScenarioBudget,
                                           RunStats* measured = nullptr);

/// As above, on an image as it stands (a packaged document's, say); the scenario's text is not
/// looked at. final_screen, when given, receives the screen that the C++ core left.
std::optional<std::string> compare_viewers_on_image(const Scenario& scenario,
                                                    std::span<const std::uint8_t> image,
                                                    std::uint64_t instruction_budget,
                                                    RunStats* measured, BiosScreen* final_screen);

/// Two multi-line texts side by side, each line of the left one padded to the same width.
std::string side_by_side(const std::string& left_title, const std::string& left,
                         const std::string& right_title, const std::string& right);

}  // namespace selfview::emu

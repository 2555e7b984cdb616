// The PC keyboard as the BIOS keyboard service reports it: the scan codes (in AH) and the
// character codes (in AL) that the viewer looks at. The command key table of every image holds
// some of the scan codes, and the 8086 viewer compares keys with others; the 8086 sources
// receive them through the include file generated from the image map.
#pragma once

#include <cstdint>

namespace selfview::keyboard {

// The keys without a character, the letters of the commands, and the keys the line editor and
// its tests use.
inline constexpr std::uint8_t kScanEsc = 0x01;
inline constexpr std::uint8_t kScanBackspace = 0x0E;
inline constexpr std::uint8_t kScanTab = 0x0F;
inline constexpr std::uint8_t kScanT = 0x14;
inline constexpr std::uint8_t kScanEnter = 0x1C;
inline constexpr std::uint8_t kScanF = 0x21;
inline constexpr std::uint8_t kScanC = 0x2E;
inline constexpr std::uint8_t kScanN = 0x31;
inline constexpr std::uint8_t kScanSpace = 0x39;
inline constexpr std::uint8_t kScanF1 = 0x3B;
inline constexpr std::uint8_t kScanF10 = 0x44;
inline constexpr std::uint8_t kScanHome = 0x47;
inline constexpr std::uint8_t kScanUp = 0x48;
inline constexpr std::uint8_t kScanPgUp = 0x49;
inline constexpr std::uint8_t kScanLeft = 0x4B;
inline constexpr std::uint8_t kScanRight = 0x4D;
inline constexpr std::uint8_t kScanEnd = 0x4F;
inline constexpr std::uint8_t kScanDown = 0x50;
inline constexpr std::uint8_t kScanPgDn = 0x51;
inline constexpr std::uint8_t kScanIns = 0x52;
inline constexpr std::uint8_t kScanDel = 0x53;
inline constexpr std::uint8_t kScanShiftF1 = 0x54;
inline constexpr std::uint8_t kScanCtrlF1 = 0x5E;
inline constexpr std::uint8_t kScanAltF1 = 0x68;
// Ctrl with PgDn and PgUp: no command of the viewer, but the keys that move through a series of
// documents in the terminal viewer.
inline constexpr std::uint8_t kScanCtrlPgDn = 0x76;
inline constexpr std::uint8_t kScanCtrlPgUp = 0x84;

// The character codes by which the line editor knows Esc, Enter and Backspace, and the ones it
// types.
inline constexpr std::uint8_t kCharEsc = 0x1B;
inline constexpr std::uint8_t kCharEnter = 0x0D;
inline constexpr std::uint8_t kCharBackspace = 0x08;
inline constexpr std::uint8_t kFirstTypedChar = 0x1C;
inline constexpr std::uint8_t kLastTypedChar = 0x7F;

}  // namespace selfview::keyboard

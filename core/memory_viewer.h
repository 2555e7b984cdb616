// A viewer's whole world in memory: the program segment, an in-memory console and in-memory DOS
// services, tied together as the Viewer that the core's routines take. Tests, benchmarks and the
// comparison of the C++ and 8086 viewers each run a viewer on one.
#pragma once

#include <memory>

#include "console/memory_console.h"
#include "console/memory_dos_services.h"
#include "core/viewer.h"
#include "image/program_segment.h"

namespace selfview {

struct MemoryViewer {
  MemoryViewer() = default;
  MemoryViewer(const MemoryViewer&) = delete;
  MemoryViewer& operator=(const MemoryViewer&) = delete;

  /// On the heap: the segment is the whole 64 KiB of the program's memory.
  std::unique_ptr<ProgramSegment> segment = std::make_unique<ProgramSegment>();
  MemoryConsole console;
  /// display_string shows its text on `console`, as DOS shows it on the BIOS screen.
  MemoryDosServices dos{console};
  Viewer viewer{*segment, console, dos};
};

}  // namespace selfview

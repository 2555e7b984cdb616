/*
 * Runs SharedLibrary against the system's own loader: a library that opens, then a lookup in it
 * that fails, then a library that does not open. The order counts, since the failed lookup fills
 * missing() for good.
 */
#include "loading/shared_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

namespace selfview {
namespace {

TEST(SharedLibrary, CallsItsFunctionsOrSaysWhatIsMissingAndWhatToInstall) {
  // The C library is there in every process.
  SharedLibrary c({"the C library", "libc.so.6", "libc6", "measures strings"});
  const decltype(&::strlen) length = c.function("strlen");
  EXPECT_EQ(c.missing(), std::nullopt);
  EXPECT_EQ(length("four"), 4U);

  EXPECT_EQ(decltype(&::strlen){c.function("selfview_no_such_function")}, nullptr);
  // The loader names the library by the file it was found in.
  Dl_info found{};
  // Maps the address of strlen back to the file that holds it, so the expected message needs no
  // fixed path.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(length), &found), 0);
  EXPECT_EQ(c.missing().value_or(""),
            "the C library, which measures strings, could not be loaded (" +
                std::string(found.dli_fname) +
                ": undefined symbol: selfview_no_such_function); install libc6");

  SharedLibrary missing(
      {"libnothing", "libselfview-nothing.so.0", "libnothing0", "stands for one not installed"});
  // Without a handle, function() returns before dlsym, so the message stays that of the failed
  // open.
  EXPECT_EQ(decltype(&::strlen){missing.function("strlen")}, nullptr);
  EXPECT_EQ(missing.missing().value_or(""),
            "libnothing, which stands for one not installed, could not be loaded "
            "(libselfview-nothing.so.0: cannot open shared object file: No such file or "
            "directory); install libnothing0");
}

}  // namespace
}  // namespace selfview

// A shared library that the program opens when a command first needs it rather than at its start:
// each one linked would be found, mapped and relocated before every first frame, though most
// runs never call it.
#pragma once

#include <optional>
#include <string>
#include <type_traits>

namespace selfview {

/// What names a library to load, for the loader and for the message when it is missing.
struct LibraryName {
  const char* name;     // as users know it: "zlib"
  const char* soname;   // the file it is opened by, which the build read from the library found
  const char* package;  // the Debian package that installs it, for the message
  const char* purpose;  // what it does for the program: "reads gzip texts"
};

/// The address of a library's function, or nullptr; it converts to the type of function pointer
/// it initialises, which the library's header gives: decltype(&::inflate).
class FunctionAddress {
 public:
  explicit FunctionAddress(void* address) : address_(address) {}

  template <typename F, typename = std::enable_if_t<std::is_function_v<std::remove_pointer_t<F>>>>
  operator F() const {
    return reinterpret_cast<F>(address_);
  }

 private:
  void* address_;
};

/// A library opened by its soname (dlopen, its symbols local to it) and kept open for the rest
/// of the program. Its functions are looked up by name, each into a pointer of the type that
/// the library's header gives it; when the library or one of them is missing, missing() says so.
///
///   struct Zlib {
///     SharedLibrary library{{"zlib", "libz.so.1", "zlib1g", "reads gzip files"}};
///     decltype(&::inflate) inflate = library.function("inflate");
///   };
class SharedLibrary {
 public:
  explicit SharedLibrary(const LibraryName& name);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  /// Nothing when the library and every function looked up in it were found; else the sentence
  /// that says which was not, why, and the package to install. The functions are called only
  /// when it is empty.
  const std::optional<std::string>& missing() const { return missing_; }

  /// The function `symbol`, or nullptr (and missing() says so).
  FunctionAddress function(const char* symbol);

 private:
  LibraryName name_;
  void* handle_;
  std::optional<std::string> missing_;
};

}  // namespace selfview

/*
 * Opens a library in the constructor and looks its functions up on request. The first failure, of
 * either kind, becomes the sentence in missing_; later ones leave it as it is.
 */
#include "loading/shared_library.h"

#include <dlfcn.h>

namespace selfview {
namespace {

std::string missing_message(const LibraryName& name, const char* why) {
  return std::string(name.name) + ", which " + name.purpose + ", could not be loaded (" +
         (why ? why : name.soname) + "); install " + name.package;
}

}  // namespace

SharedLibrary::SharedLibrary(const LibraryName& name)
    : name_(name), handle_(dlopen(name.soname, RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) missing_ = missing_message(name_, dlerror());
}

FunctionAddress SharedLibrary::function(const char* symbol) {
  if (handle_ == nullptr) return FunctionAddress(nullptr);
  // Clears any older error, so that dlerror() after a failed lookup tells of this one.
  dlerror();
  void* found = dlsym(handle_, symbol);
  if (found == nullptr && !missing_) missing_ = missing_message(name_, dlerror());
  return FunctionAddress(found);
}

}  // namespace selfview

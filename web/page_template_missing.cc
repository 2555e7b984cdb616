// The stand-in for the web page in a build that could not make it (web/CMakeLists.txt).
#include "web/page_template.h"

namespace selfview::web {

std::optional<std::string_view> page_template() {
  return std::nullopt;
}

std::string_view page_missing() {
  return SELFVIEW_WEB_MISSING;
}

}  // namespace selfview::web

#include "support/Reliability.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace reliability {

Plan PlanFor(const char* var, int64_t small, int64_t large) {
  Plan p;
  const char* mode = std::getenv("ML_RELIABILITY");
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer build runs every part too, at a fifth of the count, so that CI stays short.
  small = std::max<int64_t>(1, small / 5);
#endif
  p.count = mode && std::string(mode) == "large" ? large : small;
  if (const char* n = std::getenv(var); n && *n) p.count = std::strtoll(n, nullptr, 10);
  if (const char* s = std::getenv("ML_RELIABILITY_SEED"); s && *s) p.seed = std::strtoull(s, nullptr, 10);
  std::cout << "[ plan     ] " << var << "=" << p.count << " ML_RELIABILITY_SEED=" << p.seed << std::endl;
  return p;
}

std::string TempFolder(const std::string& tag) {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / ("ml-" + tag + "-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) return {};
  return tmpl;
}

}  // namespace reliability

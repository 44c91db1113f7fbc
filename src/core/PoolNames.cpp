/*
 * Builds both name tables once, during static initialisation, so static initialisers in other
 * source files must not rely on them being filled.
 */
#include "core/PoolNames.h"

namespace {
template <class F>
std::array<std::string, 50> Make(F name) {
  std::array<std::string, 50> a;
  for (int i = 0; i < 50; ++i) a[static_cast<size_t>(i)] = name(i + 1);
  return a;
}
}  // namespace

const std::array<std::string, 50> PoolNames::Bullet =
    Make([](int level) { return "t" + std::to_string(level) + "Bullet"; });
const std::array<std::string, 50> PoolNames::Tower =
    Make([](int level) { return "T (" + std::to_string(level) + ")"; });

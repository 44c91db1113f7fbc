/*
 * Keeps the single pending request in a function-local static, created on first use.
 */
#include "core/SceneLoader.h"

namespace {
struct Pending {
  // A separate flag, so that even an empty name counts as a request.
  bool has = false;
  std::string name;
};
Pending& State() {
  static Pending p;
  return p;
}
}  // namespace

void SceneLoader::RequestLoad(std::string_view name) {
  State().has = true;
  State().name.assign(name.data(), name.size());
}

bool SceneLoader::TakeRequest(std::string& name) {
  Pending& p = State();
  if (!p.has) return false;
  p.has = false;
  name = std::move(p.name);
  // A moved-from string has unspecified content, so it is emptied explicitly.
  p.name.clear();
  return true;
}

bool SceneLoader::HasRequest() { return State().has; }

void SceneLoader::Clear() {
  State().has = false;
  State().name.clear();
}

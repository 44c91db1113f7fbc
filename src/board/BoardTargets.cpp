/*
 * Turns the name of a target into a point to touch, in the world or on the screen. WorldPoint
 * tries the name against a table of tags, then against prefixes followed by numbers. ScreenPoint
 * answers "guide" and "screen:" itself and sends other names through WorldPoint and then Project.
 * Both report why they failed through Fail, and the object lists behind the tags are kept between
 * calls by Tagged.
 */
#include "board/BoardTargets.h"

#include <charconv>
#include <string>
#include <vector>
#include <cmath>

#include "board/DizuoParent.h"
#include "board/HebingParent.h"
#include "board/HebingRect.h"
#include "core/UITarget.h"
#include "engine/physics.h"
#include "engine/render.h"

namespace {

bool ParseInt(std::string_view s, int& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must use up the whole text: "3" passes, while "3x", "+3" and an empty string fail.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseFloat(std::string_view s, float& v) {
  if (s.empty()) return false;
  // strtof reads up to a terminating zero, which a string_view need not have, hence the copy.
  std::string tmp(s);
  char* end = nullptr;
  v = std::strtof(tmp.c_str(), &end);
  // The finite check refuses "inf" and "nan", which strtof accepts, and overflow such as "1e99".
  return end == tmp.c_str() + tmp.size() && std::isfinite(v);
}

bool ParsePair(std::string_view s, float& a, float& b) {
  const size_t comma = s.find(',');
  if (comma == std::string_view::npos) return false;
  return ParseFloat(s.substr(0, comma), a) && ParseFloat(s.substr(comma + 1), b);
}

/// The objects of `world` tagged `tag`, in creation order. Every object (pools hold thousands) is
/// scanned again only when objects came or went since the last scan: tags are given when an object
/// is built and never change after, so the list holds while the set of objects does.
const std::vector<GameObject*>& Tagged(World& world, std::string_view tag) {
  struct Entry {
    const World* world = nullptr;
    uint64_t version = 0;
    std::string tag;
    std::vector<GameObject*> objects;
  };
  // Shared by all calls, one entry per tag. Use the returned reference before calling again: a new
  // tag may move the entries, and a changed world refills the list.
  static std::vector<Entry> entries;
  Entry* e = nullptr;
  for (Entry& x : entries)
    if (x.tag == tag) e = &x;
  if (!e) {
    entries.push_back(Entry{nullptr, 0, std::string(tag), {}});
    e = &entries.back();
  }
  // The world is compared as well as its version, since two worlds can have equal version numbers.
  if (e->world != &world || e->version != world.objectsVersion()) {
    e->world = &world;
    e->version = world.objectsVersion();
    e->objects.clear();
    world.ForEachObject([&](GameObject* o) {
      if (o->CompareTag(tag)) e->objects.push_back(o);
    });
  }
  return e->objects;
}

/// Top middle of the first active collider on an object with the tag (the object or its children).
bool TopOfTagged(World& world, std::string_view tag, Vector3& out) {
  Collider* c = nullptr;
  GameObject* g = nullptr;
  for (GameObject* o : Tagged(world, tag)) {
    if (!o->CompareTag(tag) || !o->activeInHierarchy()) continue;
    c = o->GetComponentInChildren<Collider>();
    if (c) {
      g = o;
      break;
    }
  }
  if (!g) return false;
  Vector3 mn, mx;
  c->GetBounds(mn, mx);
  if (mx == mn) {
    // Not yet in the simulation (before the first step): fall back to the object's position.
    out = g->transform()->position();
  } else {
    // Bounds from (-1, 0, 2) to (3, 2, 4) give (1, 2, 3): centred in x and z, at the top in y.
    out = Vector3((mn.x + mx.x) * 0.5f, mx.y, (mn.z + mx.z) * 0.5f);
  }
  return true;
}

bool TopOfPlace(HebingRect* place, Vector3& out) {
  if (!place) return false;
  out = place->transform->position() + Vector3(0.0f, 0.3f, 0.0f);
  return true;
}

bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

}  // namespace

HebingRect* BoardTargets::Slot(int i) { return HebingParent::_instance ? HebingParent::_instance->Slot(i) : nullptr; }
HebingRect* BoardTargets::Base(int i) { return DizuoParent::_instance ? DizuoParent::_instance->Base(i) : nullptr; }

int BoardTargets::Content(const HebingRect* place) {
  if (!place || !place->tranInTower) return 0;
  const GameObject* g = place->tranInTower;
  if (g->CompareTag("TowerBox2") || g->CompareTag("TowerBox4")) return -1;
  return place->nTowerLevel;
}

bool BoardTargets::WorldPoint(World& world, std::string_view target, Vector3& out, std::string* error) {
  struct Tagged {
    std::string_view name, tag;
  };
  static constexpr Tagged kTagged[] = {
      {"buy", "BtnBuyTower"},       {"menu", "ShowMenuUI"},          {"bin", "DelTower"},
      {"bar:power", "DoublePower"}, {"bar:speed", "DoubleSpeedPrg"}, {"boxbutton", "RandomBoxPrg"}};
  for (const Tagged& t : kTagged) {
    if (target != t.name) continue;
    // A name found in the table ends the search either way, so a missing object is reported as
    // such and not as an unknown target.
    if (TopOfTagged(world, t.tag, out)) return true;
    return Fail(error, "the scene has no object tagged \"" + std::string(t.tag) + "\"");
  }
  int n = 0;
  if (target.starts_with("slot:")) {
    if (!ParseInt(target.substr(5), n)) return Fail(error, "slot wants a number, e.g. slot:3");
    if (!TopOfPlace(Slot(n), out)) return Fail(error, "there is no merge slot " + std::to_string(n) + " (0..9)");
    return true;
  }
  if (target.starts_with("base:")) {
    if (!ParseInt(target.substr(5), n)) return Fail(error, "base wants a number, e.g. base:2");
    if (!TopOfPlace(Base(n), out)) return Fail(error, "there is no firing base " + std::to_string(n) + " (0..4)");
    return true;
  }
  if (target.starts_with("aim:")) {
    float x = 0, z = 0;
    if (!ParsePair(target.substr(4), x, z)) return Fail(error, "aim wants X,Z, e.g. aim:0,30");
    Vector3 top;
    if (!TopOfTagged(world, "ShootDirection", top)) return Fail(error, "the scene has no aiming surface");
    // Only the height comes from the surface; x and z are taken as given. With its top at y = 1,
    // "aim:0,30" gives (0, 1, 30).
    out = Vector3(x, top.y, z);
    return true;
  }
  return Fail(error, "unknown target \"" + std::string(target) + "\"");
}

bool BoardTargets::Project(World& world, const Camera* camera, const Vector3& p, Vector2& out) {
  if (!camera) return false;
  const Vector3 s = camera->WorldToScreenPoint(p);
  // Depth is tested first, because a point behind the camera can still yield x and y that look on
  // screen.
  if (s.z <= 0.0f) return false;
  // The far edges are exclusive: on a screen 1080 wide, x = 1079.5 passes and x = 1080 does not.
  if (s.x < 0.0f || s.y < 0.0f || s.x >= static_cast<float>(world.screenWidth()) ||
      s.y >= static_cast<float>(world.screenHeight()))
    return false;
  out = Vector2(s.x, s.y);
  return true;
}

bool BoardTargets::ScreenPoint(World& world, const Camera* camera, std::string_view target, Vector2& out,
                               std::string* error) {
  // This name and "screen:" must be caught before WorldPoint, which would call them unknown;
  // neither needs the camera.
  if (target == "guide") {
    const UITarget::Place p = UITarget::Locate("guide");
    if (p.where == UITarget::Where::Covered)
      return Fail(error, "the tutorial's buy button is covered by " + p.CoverName());
    if (p.where != UITarget::Where::Visible)
      return Fail(error, "the tutorial's buy button is not shown (the tutorial is done or past its first step)");
    out = p.screen;
    return true;
  }
  if (target.starts_with("screen:")) {
    float x = 0, y = 0;
    if (!ParsePair(target.substr(7), x, y)) return Fail(error, "screen wants X,Y pixels, e.g. screen:540,960");
    out = Vector2(x, y);
    return true;
  }
  Vector3 p;
  // WorldPoint has already filled in the reason. Asking it before the camera check means a bad
  // name is reported even in a scene without a camera.
  if (!WorldPoint(world, target, p, error)) return false;
  if (!camera) return Fail(error, "the scene has no main camera");
  if (!Project(world, camera, p, out)) {
    std::string why(target);
    why.append(" is not on the screen");
    return Fail(error, std::move(why));
  }
  return true;
}

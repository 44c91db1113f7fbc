#pragma once
// Small physics worlds for the physics tests: boxes and balls on a world of their own, each object
// with a log of the contacts and triggers it was told of, stepped by hand.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"

namespace physicstest {

/// Records contact and trigger notifications by the other object's name.
class ContactLog : public Component {
 public:
  std::vector<std::string> collisions;
  std::vector<std::string> triggers;
  Collision last;
  std::function<void(const Collision&)> onCollision;
  std::function<void(Collider*)> onTrigger;
  void OnCollisionEnter(const Collision& c) override {
    collisions.push_back(c.gameObject->name);
    last = c;
    if (onCollision) onCollision(c);
  }
  void OnTriggerEnter(Collider* other) override {
    triggers.push_back(other->gameObject->name);
    if (onTrigger) onTrigger(other);
  }
};

/// Small worlds: every object gets a ContactLog.
class PhysicsWorld : public ::testing::Test {
 protected:
  World world;

  GameObject* Box(const std::string& name, const Vector3& pos, const Vector3& size, bool trigger = false) {
    GameObject* g = world.CreateGameObject(name);
    g->transform()->SetPosition(pos);
    auto* c = g->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    g->AddComponent<ContactLog>();
    return g;
  }

  GameObject* Ball(const std::string& name, const Vector3& pos, float radius, const Vector3& velocity) {
    GameObject* g = world.CreateGameObject(name);
    g->transform()->SetPosition(pos);
    auto* c = g->AddComponent<SphereCollider>();
    c->radius = radius;
    auto* rb = g->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity(velocity);
    g->AddComponent<ContactLog>();
    return g;
  }

  static ContactLog* Log(GameObject* g) { return g->GetComponent<ContactLog>(); }
  static Rigidbody* Body(GameObject* g) { return g->GetComponent<Rigidbody>(); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.System<PhysicsSystem>().OnFixedStep(0.02f);
  }
};

}  // namespace physicstest

/*
 * Keeps one chain of handlers per registered key and runs it when the key is triggered. Init has
 * to come before the first attach, because attaching, detaching or triggering an unregistered key
 * only logs an error. A trigger runs a copy of the chain from a buffer that belongs to its nesting
 * depth, so handlers are free to change the chain or trigger again.
 */
#include "core/EventsMgr.h"

#include <memory>
#include <string>

#include "engine/engine.h"

namespace {
std::unique_ptr<EventsMgr> g_instance;

// Fills the first place of a new chain, so a registered key without other handlers has a
// HandlerCount of 1.
struct DefaultHandler {
  void Nothing(void*) {}
};
DefaultHandler g_default;

const char* KeyName(eEventsKey key) {
  switch (key) {
    case eEventsKey::StopTower: return "StopTower";
  }
  return nullptr;
}
}  // namespace

EventsMgr* EventsMgr::GetInstance() {
  if (!g_instance) g_instance = std::make_unique<EventsMgr>();
  return g_instance.get();
}

void EventsMgr::ResetForTests() { g_instance.reset(); }

void EventsMgr::Init() { AddDelegate(eEventsKey::StopTower); }

void EventsMgr::AddDelegate(eEventsKey key) {
  auto& chain = m_dicEvents[key];
  // Registering a key again drops the handlers attached to it so far.
  chain.clear();
  chain.reserve(16);
  chain.push_back(CommonEvent::Bind(&g_default, &DefaultHandler::Nothing));
}

bool EventsMgr::CheckIsEvent(eEventsKey key) const { return m_dicEvents.count(key) != 0; }

void EventsMgr::LogMissing(eEventsKey key) {
  const char* name = KeyName(key);
  Debug::LogError(std::string("没有这个定义的事件:") + (name ? name : std::to_string(static_cast<int>(key))));
}

void EventsMgr::TriigerEvent(eEventsKey key, void* param) {
  auto it = m_dicEvents.find(key);
  if (it == m_dicEvents.end()) {
    LogMissing(key);
    return;
  }
  // Handlers may attach or detach while the chain runs, or trigger again: walk a snapshot of this
  // trigger's chain, one per nesting level.
  if (snapshots_.size() <= triggerDepth_) snapshots_.push_back(std::make_unique<std::vector<CommonEvent>>());
  // The reference survives a nested trigger that grows snapshots_, because the vector holds
  // pointers and the buffers themselves do not move.
  std::vector<CommonEvent>& chain = *snapshots_[triggerDepth_];
  // A handler detached during the walk is still called this time, so its object must outlive the
  // walk; one attached meanwhile waits for the next trigger.
  chain.assign(it->second.begin(), it->second.end());
  ++triggerDepth_;
  // Lowers the depth on leaving the function, even if a handler throws.
  struct Leave {
    size_t& depth;
    ~Leave() { --depth; }
  } leave{triggerDepth_};
  for (const auto& h : chain) h(param);
}

void EventsMgr::AttachEvent(eEventsKey key, const CommonEvent& e) {
  auto it = m_dicEvents.find(key);
  if (it == m_dicEvents.end()) {
    LogMissing(key);
    return;
  }
  it->second.push_back(e);
  // The snapshots of the first few nesting levels grow with the longest chain, here rather than
  // when the chain is triggered mid-play.
  constexpr size_t kReservedDepth = 4;
  while (snapshots_.size() < kReservedDepth) snapshots_.push_back(std::make_unique<std::vector<CommonEvent>>());
  for (auto& snapshot : snapshots_) snapshot->reserve(it->second.capacity());
}

void EventsMgr::DetachEvent(eEventsKey key, const CommonEvent& e) {
  auto it = m_dicEvents.find(key);
  if (it == m_dicEvents.end()) {
    LogMissing(key);
    return;
  }
  auto& chain = it->second;
  // Searching from the end removes the latest of several equal attachments, and just one per call.
  for (size_t i = chain.size(); i-- > 0;)
    if (chain[i] == e) {
      chain.erase(chain.begin() + static_cast<long>(i));
      return;
    }
}

size_t EventsMgr::HandlerCount(eEventsKey key) const {
  auto it = m_dicEvents.find(key);
  return it == m_dicEvents.end() ? 0 : it->second.size();
}

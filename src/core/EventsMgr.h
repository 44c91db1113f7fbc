#pragma once
// A small publish-and-subscribe bus keyed by eEventsKey. Handlers run at once, in attach order.

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

enum class eEventsKey : int { StopTower = 0 };

class EventsMgr {
 public:
  /// A handler bound to an object and one of its methods. Two handlers are equal when they are bound
  /// to the same object and the same method, however they were made.
  class CommonEvent {
   public:
    CommonEvent() = default;
    template <class T>
    static CommonEvent Bind(T* object, void (T::*method)(void* data)) {
      CommonEvent e;
      e.object_ = object;
      e.methodId_ = MethodId(method);
      e.thunk_ = [](void* obj, void* data, const void* methodStorage) {
        auto m = *static_cast<void (T::*const*)(void*)>(methodStorage);
        (static_cast<T*>(obj)->*m)(data);
      };
      static_assert(sizeof(method) <= sizeof(e.storage_));
      std::memcpy(e.storage_, &method, sizeof(method));
      return e;
    }
    void operator()(void* data) const {
      if (thunk_) thunk_(object_, data, storage_);
    }
    bool operator==(const CommonEvent& o) const {
      return object_ == o.object_ && methodId_ == o.methodId_ && thunk_ == o.thunk_;
    }

   private:
    template <class M>
    static uintptr_t MethodId(M method) {
      uintptr_t id = 0;
      std::memcpy(&id, &method, sizeof(id) < sizeof(method) ? sizeof(id) : sizeof(method));
      return id;
    }
    void* object_ = nullptr;
    uintptr_t methodId_ = 0;
    void (*thunk_)(void*, void*, const void*) = nullptr;
    alignas(void*) unsigned char storage_[2 * sizeof(void*)] = {};
  };

  static EventsMgr* GetInstance();
  /// Drops the bus (tests start each run from scratch; the game never calls it).
  static void ResetForTests();

  void Init();
  bool CheckIsEvent(eEventsKey key) const;
  void TriigerEvent(eEventsKey key, void* param);
  void AttachEvent(eEventsKey strEventKey, const CommonEvent& attachEvent);
  void DetachEvent(eEventsKey strEventKey, const CommonEvent& attachEvent);
  /// Attachments on a key, the default handler included (0 when unregistered).
  size_t HandlerCount(eEventsKey key) const;

 private:
  void AddDelegate(eEventsKey key);
  static void LogMissing(eEventsKey key);
  std::map<eEventsKey, std::vector<CommonEvent>> m_dicEvents;
  /// Snapshots of the chains being triggered, one per nesting level, kept for reuse so that a trigger
  /// allocates nothing once its chain has been seen.
  std::vector<std::unique_ptr<std::vector<CommonEvent>>> snapshots_;
  size_t triggerDepth_ = 0;
};

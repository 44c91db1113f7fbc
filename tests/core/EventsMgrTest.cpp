/*
 * Checks the event bus: what it reports before Init, how attachments are counted and removed, and
 * the order in which handlers run. The bus is one shared instance, so the fixture resets it around
 * each test and captures the log. Init has to come before AttachEvent, because it is what makes a
 * key known.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventsMgr.h"
#include "engine/engine.h"
#include "support/LogCapture.h"

namespace {
struct Listener {
  int stops = 0;
  int others = 0;
  void Stop(void*) { ++stops; }
  void Other(void*) { ++others; }
};

class EventsMgrTest : public ::testing::Test {
 protected:
  void SetUp() override { EventsMgr::ResetForTests(); }
  void TearDown() override { EventsMgr::ResetForTests(); }
  testsupport::LogCapture capture;
  // A reference to the capture's own list, so it shows new lines as they arrive. It must stay
  // declared after capture.
  std::vector<std::string>& log = capture.lines;
};
}  // namespace

TEST_F(EventsMgrTest, UseBeforeInitLogsTheKeyByName) {
  Listener l;
  EventsMgr* bus = EventsMgr::GetInstance();
  EXPECT_EQ(bus, EventsMgr::GetInstance());
  bus->AttachEvent(eEventsKey::StopTower, EventsMgr::CommonEvent::Bind(&l, &Listener::Stop));
  bus->TriigerEvent(eEventsKey::StopTower, nullptr);
  EXPECT_EQ(l.stops, 0);
  // One line comes from the refused attach and one from the trigger, whose text ends with the
  // key's name.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[1].find("没有这个定义的事件:StopTower"), std::string::npos);
  bus->TriigerEvent(static_cast<eEventsKey>(7), nullptr);
  // A value without a name in the enum is printed as its number.
  EXPECT_NE(log.back().find("没有这个定义的事件:7"), std::string::npos);
  EXPECT_FALSE(bus->CheckIsEvent(eEventsKey::StopTower));
}

TEST_F(EventsMgrTest, AttachCountsEveryAttachmentAndDetachRemovesOne) {
  Listener l;
  EventsMgr* bus = EventsMgr::GetInstance();
  bus->Init();
  EXPECT_TRUE(bus->CheckIsEvent(eEventsKey::StopTower));
  bus->TriigerEvent(eEventsKey::StopTower, nullptr);  // only the default handler
  // Init itself puts one default handler on the event, so counts start at 1 and not at 0.
  EXPECT_EQ(bus->HandlerCount(eEventsKey::StopTower), 1u);
  bus->AttachEvent(eEventsKey::StopTower, EventsMgr::CommonEvent::Bind(&l, &Listener::Stop));
  // Attaching the same pair again is not merged: the listener is now called twice per trigger.
  bus->AttachEvent(eEventsKey::StopTower, EventsMgr::CommonEvent::Bind(&l, &Listener::Stop));
  bus->TriigerEvent(eEventsKey::StopTower, nullptr);
  EXPECT_EQ(l.stops, 2);
  // A handler made anew for the same object and method detaches an earlier attachment.
  bus->DetachEvent(eEventsKey::StopTower, EventsMgr::CommonEvent::Bind(&l, &Listener::Stop));
  bus->TriigerEvent(eEventsKey::StopTower, nullptr);
  EXPECT_EQ(l.stops, 3);
  // Never attached: nothing changes, nothing is logged.
  bus->DetachEvent(eEventsKey::StopTower, EventsMgr::CommonEvent::Bind(&l, &Listener::Other));
  Listener other;
  // The method matches but the object differs, so nothing is removed; both must be equal. The
  // count of 2 below is the default handler plus the one attachment left.
  bus->DetachEvent(eEventsKey::StopTower, EventsMgr::CommonEvent::Bind(&other, &Listener::Stop));
  EXPECT_EQ(bus->HandlerCount(eEventsKey::StopTower), 2u);
  EXPECT_TRUE(log.empty());
}

TEST_F(EventsMgrTest, HandlersRunInAttachOrderWithTheArgument) {
  struct Ordered {
    std::vector<int>* seen;
    int id;
    // Each call records the handler's id in the tens and whether an argument came in the units, so
    // 21 is handler 2 with the payload.
    void Stop(void* data) { seen->push_back(id * 10 + (data ? 1 : 0)); }
  };
  std::vector<int> seen;
  Ordered a{&seen, 1}, b{&seen, 2};
  EventsMgr* bus = EventsMgr::GetInstance();
  bus->Init();
  bus->AttachEvent(eEventsKey::StopTower, EventsMgr::CommonEvent::Bind(&b, &Ordered::Stop));
  bus->AttachEvent(eEventsKey::StopTower, EventsMgr::CommonEvent::Bind(&a, &Ordered::Stop));
  int payload = 0;
  bus->TriigerEvent(eEventsKey::StopTower, &payload);
  EXPECT_EQ(seen, (std::vector<int>{21, 11}));
}

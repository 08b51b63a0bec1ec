/*
 * Checks the process-wide event registry with listeners that write each delivery to a log, which a
 * test then compares with the expected order. Listeners unregister in their destructors, which run
 * as the test body ends, before TearDown asserts that the two test types have no entry left. The
 * log belongs to the fixture and so outlives the listeners that hold a reference to it. The last
 * tests drive the adaptor that turns an event into the argument of a callback.
 */
#include "toolkit/mot_event_manager.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// Two event types with the same fields: delivery must still be per exact type.
struct PingEvent {
  int value = 0;
};
struct PongEvent {
  int value = 0;
};

using Log = std::vector<std::string>;

// Records every delivery as "name:value" and can run a hook while handling.
template <class T>
class Recorder : public MotEventListener<T> {
 public:
  Recorder(std::string name, Log& log) : _name(std::move(name)), _log(log) {}
  // The registry is static and would keep pointing at a dead listener without this. Removing one
  // that was never added is harmless, so tests need not track who is registered.
  ~Recorder() override { MotEventManager::RemoveListener<T>(this); }

  void OnMotEvent(T eventValue) override {
    _log.push_back(_name + ":" + std::to_string(eventValue.value));
    eventValue.value = -1;  // a copy: must not reach the sender or other listeners
    // The hook runs after the delivery is logged, so whatever it raises shows up later in the log
    // than this line.
    if (onEvent) onEvent();
  }

  std::function<void()> onEvent;

 private:
  std::string _name;
  Log& _log;
};

// One object listening for both types, as the screen fader does.
class BothRecorder : public MotEventListener<PingEvent>, public MotEventListener<PongEvent> {
 public:
  explicit BothRecorder(Log& log) : _log(log) {}
  ~BothRecorder() override {
    // Each event type is a subscription of its own, so both have to be removed, even when a test
    // added just one.
    MotEventManager::RemoveListener<PingEvent>(this);
    MotEventManager::RemoveListener<PongEvent>(this);
  }
  void OnMotEvent(PingEvent eventValue) override { _log.push_back("ping:" + std::to_string(eventValue.value)); }
  void OnMotEvent(PongEvent eventValue) override { _log.push_back("pong:" + std::to_string(eventValue.value)); }

 private:
  Log& _log;
};

class MotEventManagerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Every listener of a test unregisters on destruction, so the
    // process-wide registry holds nothing of ours afterwards.
    EXPECT_FALSE(MotEventManager::HasEntry(typeid(PingEvent)));
    EXPECT_FALSE(MotEventManager::HasEntry(typeid(PongEvent)));
  }

  static void Ping(int value) { MotEventManager::TriggerEvent(PingEvent{value}); }

  Log log;
};

TEST_F(MotEventManagerTest, NewestRegistrationHearsFirstAndEachGetsACopy) {
  Recorder<PingEvent> a("A", log);
  Recorder<PingEvent> b("B", log);
  Recorder<PingEvent> c("C", log);
  MotEventManager::AddListener<PingEvent>(&a);
  MotEventManager::AddListener<PingEvent>(&b);
  MotEventManager::AddListener<PingEvent>(&c);

  PingEvent sent{7};
  MotEventManager::TriggerEvent(sent);

  // Newest to oldest. B and A still see 7 although the listener before them overwrote its argument
  // with -1.
  EXPECT_EQ(log, (Log{"C:7", "B:7", "A:7"}));
  EXPECT_EQ(sent.value, 7);
}

TEST_F(MotEventManagerTest, DeliveryIsPerExactType) {
  Recorder<PingEvent> pingOnly("ping-only", log);
  BothRecorder both(log);
  MotEventManager::AddListener<PingEvent>(&pingOnly);
  // The object could hear both types but is registered for one, so what counts is the registration
  // and not the interfaces it implements.
  MotEventManager::AddListener<PongEvent>(&both);

  MotEventManager::TriggerEvent(PongEvent{2});
  EXPECT_EQ(log, (Log{"pong:2"}));

  MotEventManager::AddListener<PingEvent>(&both);
  log.clear();
  MotEventManager::TriggerEvent(PingEvent{3});
  // The object joined the ping list after the ping-only listener, so it is the newer one there and
  // hears first.
  EXPECT_EQ(log, (Log{"ping:3", "ping-only:3"}));
}

TEST_F(MotEventManagerTest, RaisingWithoutListenersDoesNothing) {
  EXPECT_FALSE(MotEventManager::HasEntry(typeid(PingEvent)));
  Ping(1);
  // A raise must look the type up without inserting it, or it would leave an empty entry behind
  // that TearDown also reports.
  EXPECT_FALSE(MotEventManager::HasEntry(typeid(PingEvent)));
}

TEST_F(MotEventManagerTest, RegisteringTwiceAndRemovingOnceLeavesNoEntry) {
  Recorder<PingEvent> a("A", log);
  MotEventManager::AddListener<PingEvent>(&a);
  MotEventManager::AddListener<PingEvent>(&a);
  // The second registration is dropped instead of counted, which is why a single removal below is
  // enough.
  EXPECT_EQ(MotEventManager::SubscriberCount(typeid(PingEvent)), 1u);

  MotEventManager::RemoveListener<PingEvent>(&a);
  EXPECT_FALSE(MotEventManager::SubscriptionExists(typeid(PingEvent), &a));
  EXPECT_FALSE(MotEventManager::HasEntry(typeid(PingEvent)));
  Ping(1);
  EXPECT_TRUE(log.empty());
}

TEST_F(MotEventManagerTest, RepeatedRegistrationKeepsTheFirstPlace) {
  Recorder<PingEvent> a("A", log);
  Recorder<PingEvent> b("B", log);
  MotEventManager::AddListener<PingEvent>(&a);
  MotEventManager::AddListener<PingEvent>(&b);
  // A is already in the list, so this call changes nothing: A remains the oldest and B is still
  // heard first.
  MotEventManager::AddListener<PingEvent>(&a);

  Ping(1);
  EXPECT_EQ(log, (Log{"B:1", "A:1"}));
}

TEST_F(MotEventManagerTest, ReRegistrationBecomesTheNewest) {
  Recorder<PingEvent> a("A", log);
  Recorder<PingEvent> b("B", log);
  MotEventManager::AddListener<PingEvent>(&a);
  MotEventManager::AddListener<PingEvent>(&b);
  MotEventManager::RemoveListener<PingEvent>(&a);
  // Unlike a repeated registration, removing first gives up the old place. A now counts as newer
  // than B, and the order turns round.
  MotEventManager::AddListener<PingEvent>(&a);

  Ping(1);
  EXPECT_EQ(log, (Log{"A:1", "B:1"}));
}

TEST_F(MotEventManagerTest, RemovingUnknownListenersDoesNothing) {
  Recorder<PingEvent> a("A", log);
  Recorder<PingEvent> stranger("S", log);
  MotEventManager::RemoveListener<PingEvent>(&stranger);  // type has no entry
  MotEventManager::AddListener<PingEvent>(&a);
  MotEventManager::RemoveListener<PingEvent>(&stranger);  // not in the list
  // A null listener is accepted too, here for a type that has no entry.
  MotEventManager::RemoveListener<PongEvent>(nullptr);

  Ping(4);
  EXPECT_EQ(log, (Log{"A:4"}));
}

TEST_F(MotEventManagerTest, SubscriptionIsByIdentityAndType) {
  Recorder<PingEvent> a("same", log);
  Recorder<PingEvent> b("same", log);
  BothRecorder both(log);
  MotEventManager::AddListener<PingEvent>(&a);
  MotEventManager::AddListener<PongEvent>(&both);

  EXPECT_TRUE(MotEventManager::SubscriptionExists(typeid(PingEvent), &a));
  // Both recorders carry the same name, but a subscription belongs to the object's address, so the
  // second one is not found.
  EXPECT_FALSE(MotEventManager::SubscriptionExists(typeid(PingEvent), &b));
  EXPECT_FALSE(MotEventManager::SubscriptionExists(typeid(PongEvent), &a));
  // An object listening for several types has one identity as a listener.
  const MotEventListenerBase* bothBase = static_cast<MotEventListener<PongEvent>*>(&both);
  EXPECT_TRUE(MotEventManager::SubscriptionExists(typeid(PongEvent), bothBase));
  EXPECT_FALSE(MotEventManager::SubscriptionExists(typeid(PingEvent), bothBase));
}

TEST_F(MotEventManagerTest, SelfRemovalDuringDeliveryKeepsOlderListeners) {
  Recorder<PingEvent> a("A", log);
  Recorder<PingEvent> b("B", log);
  Recorder<PingEvent> c("C", log);
  // B leaves the list while the delivery stands at B. A, which is older and has not been reached
  // yet, must not be skipped because the list shrank.
  b.onEvent = [&b] { EventRegister::MotEventStopListening<PingEvent>(&b); };
  EventRegister::MotEventStartListening<PingEvent>(&a);
  EventRegister::MotEventStartListening<PingEvent>(&b);
  EventRegister::MotEventStartListening<PingEvent>(&c);

  Ping(1);
  EXPECT_EQ(log, (Log{"C:1", "B:1", "A:1"}));

  log.clear();
  Ping(2);
  EXPECT_EQ(log, (Log{"C:2", "A:2"}));
}

TEST_F(MotEventManagerTest, LastListenerRemovingItselfDropsTheEntryMidRaise) {
  Recorder<PingEvent> a("A", log);
  // The raise that called this hook is still running when the last listener goes and takes the
  // entry with it, so the delivery must not depend on the entry still being there once a handler
  // returns.
  a.onEvent = [&a] { MotEventManager::RemoveListener<PingEvent>(&a); };
  MotEventManager::AddListener<PingEvent>(&a);

  Ping(1);
  EXPECT_EQ(log, (Log{"A:1"}));
  EXPECT_FALSE(MotEventManager::HasEntry(typeid(PingEvent)));
}

TEST_F(MotEventManagerTest, ListenerAddedDuringARaiseHearsOnlyLaterRaises) {
  Recorder<PingEvent> a("A", log);
  Recorder<PingEvent> late("late", log);
  // The list grows during the delivery, yet the newcomer must wait for the next raise. On that
  // raise it is the newest and goes first; the hook then adds it again, which has no effect.
  a.onEvent = [&late] { MotEventManager::AddListener<PingEvent>(&late); };
  MotEventManager::AddListener<PingEvent>(&a);

  Ping(1);
  EXPECT_EQ(log, (Log{"A:1"}));

  log.clear();
  Ping(2);
  EXPECT_EQ(log, (Log{"late:2", "A:2"}));
}

TEST_F(MotEventManagerTest, NestedRaisesFinishBeforeTheOuterContinues) {
  Recorder<PingEvent> older("older", log);
  Recorder<PingEvent> newer("newer", log);
  Recorder<PongEvent> pong("pong", log);
  int depth = 0;
  newer.onEvent = [&depth] {
    MotEventManager::TriggerEvent(PongEvent{9});
    // The counter is 0 on the first delivery and 1 on the nested one, so the recursion stops after
    // one level.
    if (depth++ == 0) Ping(5);  // the same type, once, from inside its own delivery
  };
  MotEventManager::AddListener<PingEvent>(&older);
  MotEventManager::AddListener<PingEvent>(&newer);
  MotEventManager::AddListener<PongEvent>(&pong);

  Ping(1);
  // Ping 1 reaches the newer listener, whose hook raises pong 9 and then ping 5. That inner ping
  // runs to its end, with its own pong 9 and the older listener's 5, before the outer raise goes
  // on to hand the older listener its 1.
  EXPECT_EQ(log, (Log{"newer:1", "pong:9", "newer:5", "pong:9", "older:5", "older:1"}));
}

TEST_F(MotEventManagerTest, GameEventTriggerWithoutListenersKeepsTheName) {
  MotGameEvent::Trigger("door_opened");
  // The event object is static and holds the last name triggered, whether or not anyone listened.
  // It keeps that name into later tests.
  EXPECT_EQ(MotGameEvent::e.EventName, "door_opened");
  EXPECT_FALSE(MotEventManager::HasEntry(typeid(MotGameEvent)));
}

TEST_F(MotEventManagerTest, GameEventTriggerDeliversTheName) {
  struct NameListener : MotEventListener<MotGameEvent> {
    // TearDown looks at the ping and pong types alone. A registration left over from here would
    // instead fail the no-entry check of the test above whenever that one runs later in the same
    // process.
    ~NameListener() override { MotEventManager::RemoveListener<MotGameEvent>(this); }
    void OnMotEvent(MotGameEvent eventValue) override { names.push_back(eventValue.EventName); }
    std::vector<std::string> names;
  } listener;
  MotEventManager::AddListener<MotGameEvent>(&listener);

  MotGameEvent::Trigger("first");
  MotGameEvent::Trigger("second");
  EXPECT_EQ(listener.names, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(MotGameEvent("x").EventName, "x");
}

// ---- the callback adaptor -----------------------------------------------

struct Owner {
  int id = 0;
};

// Converts the event into the callback's argument.
class PingToInt : public MotEventListenerWrapper<Owner*, int, PingEvent> {
 public:
  using MotEventListenerWrapper::MotEventListenerWrapper;
  // The last digit shows the owner and the digits before it the event, so one number proves that
  // both reached the conversion: event 4 with owner 3 gives 43.
  int OnEvent(PingEvent eventType) override { return eventType.value * 10 + _owner->id; }
};

TEST_F(MotEventManagerTest, WrapperRegistersOnConstructionAndConvertsTheEvent) {
  Owner owner{3};
  std::vector<int> received;
  // Constructing the adaptor is enough to register it. The owner and the vector are declared
  // earlier because it refers to both and has to be destroyed before them.
  PingToInt wrapper(&owner, [&received](int value) { received.push_back(value); });
  EXPECT_TRUE(MotEventManager::SubscriptionExists(typeid(PingEvent), &wrapper));

  Ping(4);
  EXPECT_EQ(received, (std::vector<int>{43}));
}

TEST_F(MotEventManagerTest, WrapperWithoutConversionPassesTheDefaultValue) {
  std::vector<std::string> received;
  // Without an override of OnEvent the event's value 8 is ignored and the callback gets a
  // default-constructed argument. The marker text makes an empty string visible in a failure
  // message. No owner is needed for this.
  MotEventListenerWrapper<Owner*, std::string, PingEvent> text(nullptr, [&received](std::string value) {
    received.push_back(value.empty() ? "<empty>" : value);
  });
  std::vector<int> numbers;
  MotEventListenerWrapper<Owner*, int, PingEvent> number(nullptr, [&numbers](int value) { numbers.push_back(value); });

  Ping(8);
  EXPECT_EQ(received, (std::vector<std::string>{"<empty>"}));
  EXPECT_EQ(numbers, (std::vector<int>{0}));
}

TEST_F(MotEventManagerTest, DisposedWrapperNoLongerCalls) {
  Owner owner{1};
  int calls = 0;
  PingToInt wrapper(&owner, [&calls](int) { ++calls; });
  Ping(1);
  // Disposing ends the subscription and lets go of the callback. The destructor still runs at the
  // end of the test, so destroying a disposed adaptor has to work as well.
  wrapper.Dispose();
  Ping(2);

  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(MotEventManager::SubscriptionExists(typeid(PingEvent), &wrapper));
  // A disposed adaptor that hears an event directly has no callback to call.
  wrapper.OnMotEvent(PingEvent{3});
  EXPECT_EQ(calls, 1);
}

TEST_F(MotEventManagerTest, DestroyedWrapperLeavesNoListenerBehind) {
  Owner owner{1};
  int calls = 0;
  {
    auto wrapper = std::make_unique<PingToInt>(&owner, [&calls](int) { ++calls; });
    Ping(1);
  }
  // Nobody called Dispose here: destruction alone must remove the registration, and with it the
  // type's entry.
  EXPECT_FALSE(MotEventManager::HasEntry(typeid(PingEvent)));
  Ping(2);  // would touch the freed adaptor if it were still registered
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace kestrova

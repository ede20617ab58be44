/*
 * Checks the rules of Event: the order listeners run in, how a listener is named for removal, and
 * what changes made during Invoke do. A method listener is identified by its object and method, a
 * callable by the token Subscribe returned. Listeners leave a trace in a log, list or counter,
 * which is then compared with the expected calls.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

struct Recorder {
    std::vector<std::string>* log;
    std::string name;
    void A() { log->push_back(name + ".A"); }
    void B() { log->push_back(name + ".B"); }
    // Const, so that the event is also tried with a const method pointer.
    void Peek() const { log->push_back(name + ".Peek"); }
};

struct BaseScript {
    std::vector<std::string> log;
    void OnStarted() { log.push_back("base"); }
};
struct DerivedScript : BaseScript {};

// The list is A, B, A: removing A takes the first and leaves B, A, and removing it again leaves B.
TEST(EventTest, ListenersRunInSubscriptionOrderAndRemovalTakesTheFirstOccurrence) {
    std::vector<std::string> log;
    Recorder r{&log, "r"};
    Event<> e;
    e += {&r, &Recorder::A};
    e += {&r, &Recorder::B};
    e += {&r, &Recorder::A};

    e -= {&r, &Recorder::A};
    e.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"r.B", "r.A"}));

    log.clear();
    e -= {&r, &Recorder::A};
    e -= {&r, &Recorder::A};  // nothing left to remove
    e.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"r.B"}));
}

TEST(EventTest, IdentityIsTheObjectAndTheMethodTogether) {
    std::vector<std::string> log;
    Recorder first{&log, "1"}, second{&log, "2"};
    Event<> e;
    e += {&first, &Recorder::A};
    e += {&second, &Recorder::A};
    e += {&first, &Recorder::B};
    e += {&first, &Recorder::Peek};

    EXPECT_TRUE(e.Unsubscribe({&second, &Recorder::A}));
    // second was subscribed with A, and B with first, but this pair never was.
    EXPECT_FALSE(e.Unsubscribe({&second, &Recorder::B}));
    EXPECT_TRUE(e.Unsubscribe({&first, &Recorder::Peek}));
    e.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"1.A", "1.B"}));
}

TEST(EventTest, DerivedScriptSubscribesABaseClassMethod) {
    DerivedScript script;
    Event<> e;
    // The method pointer belongs to BaseScript while the object is a DerivedScript; the same pair
    // has to match again on removal.
    e += {&script, &BaseScript::OnStarted};
    e.Invoke();
    e -= {&script, &BaseScript::OnStarted};
    e.Invoke();
    EXPECT_EQ(script.log, std::vector<std::string>{"base"});
}

TEST(EventTest, CallablesAreRemovedByTheirToken) {
    std::vector<int> seen;
    Event<int, int> e;
    const EventToken sum = e.Subscribe([&](int a, int b) { seen.push_back(a + b); });
    e.Subscribe([&](int a, int b) { seen.push_back(a * b); });
    e.Invoke(3, 4);
    EXPECT_TRUE(e.Unsubscribe(sum));
    // A spent token and a default one both match nothing. The values seen are 3 + 4 = 7 and 3 * 4
    // = 12, then just 2 * 5 = 10.
    EXPECT_FALSE(e.Unsubscribe(sum));
    EXPECT_FALSE(e.Unsubscribe(EventToken{}));
    e.Invoke(2, 5);
    EXPECT_EQ(seen, (std::vector<int>{7, 12, 10}));
}

TEST(EventTest, ChangesDuringInvokeFollowTheSnapshotRule) {
    Event<int> e;
    std::vector<std::string> log;
    // Declared first because the lambdas capture them by reference and read them during Invoke,
    // after Subscribe has filled them in.
    EventToken later, self;
    self = e.Subscribe([&](int) {
        log.push_back("self");
        e.Unsubscribe(self);  // removing the running listener
    });
    e.Subscribe([&](int n) {
        log.push_back("remover");
        e.Unsubscribe(later);  // its turn has not come: not called
        if (n == 1) e.Subscribe([&](int) { log.push_back("added"); });  // first runs next Invoke
    });
    later = e.Subscribe([&](int) { log.push_back("later"); });

    e.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"self", "remover"}));
    // remover and added remain. The second Invoke passes 2, so no further listener is added, and
    // unsubscribing later again changes nothing.
    EXPECT_EQ(e.ListenerCount(), 2u);

    log.clear();
    e.Invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"remover", "added"}));
}

TEST(EventTest, CopyStartsWithoutTheOriginalsListeners) {
    int calls = 0;
    Event<> original;
    original.Subscribe([&] { ++calls; });
    Event<> copy = original;
    copy.Invoke();
    EXPECT_EQ(calls, 0);
    original.Invoke();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace eng

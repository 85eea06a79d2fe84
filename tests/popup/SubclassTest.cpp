/*
 * Tests how cSubclass watches a window's events and how WinProc keeps its table of watched
 * windows. An event sent to a watched window raises WndProc if its type is in the watcher's
 * message list; the handler's Result then decides whether the window gets it too. CountingWindow
 * counts what reaches it, so each test can compare handler calls with deliveries. The table is
 * shared by the whole process, so the fixture notes its size first and the tests check against
 * that baseline.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <stdexcept>

#include <gtest/gtest.h>

#include "PopUpTestApp.h"
#include "popup/WinProc.h"
#include "popup/cSubclass.h"

namespace tovalo::popup {
namespace {

const auto kPing = static_cast<QEvent::Type>(QEvent::User + 1);
const auto kPong = static_cast<QEvent::Type>(QEvent::User + 2);

// A window that counts the events it handles itself and answers true for kPing only.
class CountingWindow : public QWidget {
 public:
  int pings = 0, pongs = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == kPing) {
      ++pings;
      return true;
    }
    if (e->type() == kPong) {
      ++pongs;
      return false;
    }
    return QWidget::event(e);
  }
};

// Delivery is synchronous, so the event can live on the stack and the counters are up to date on
// return. The result is the answer of whoever handled the event.
bool Send(QObject* window, QEvent::Type type) {
  QEvent event(type);
  return QCoreApplication::sendEvent(window, &event);
}

class SubclassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::TestApplication();
    // Counts are compared with this value rather than with zero, so entries that exist before the
    // test do not disturb it.
    baseline = WinProc::Count();
  }
  int baseline = 0;
};

TEST_F(SubclassTest, MessagesAreAddedOnceAndRemovedWithLaterOnesMovingDown) {
  cSubclass subclass;
  EXPECT_FALSE(subclass.Messages(6));
  // The second 6 is ignored: the list stays 5, 6, 7 in order of first adding.
  for (int message : {5, 6, 7, 6}) subclass.setMessages(message, true);
  EXPECT_EQ(subclass.MessageList(), (QVector<int>{5, 6, 7}));
  EXPECT_TRUE(subclass.Messages(6));
  subclass.setMessages(6, false);
  // Removing a number that was never added changes nothing.
  subclass.setMessages(99, false);
  EXPECT_EQ(subclass.MessageList(), (QVector<int>{5, 7}));
  EXPECT_FALSE(subclass.Messages(6));
}

TEST_F(SubclassTest, WatchingAWindowAddsOneEntryAndWatchingItAgainKeepsOne) {
  CountingWindow window;
  cSubclass subclass;
  subclass.setHWnd(&window);
  EXPECT_EQ(subclass.hWnd(), &window);
  ASSERT_EQ(WinProc::Count(), baseline + 1);
  ASSERT_NE(WinProc::Find(&window), nullptr);
  EXPECT_EQ(WinProc::Find(&window)->watcher, &subclass);
  subclass.setHWnd(&window);
  EXPECT_EQ(WinProc::Count(), baseline + 1);

  // A second watcher takes the window over: still one entry, and the first no longer
  // claims the window.
  cSubclass other;
  other.setHWnd(&window);
  EXPECT_EQ(WinProc::Count(), baseline + 1);
  EXPECT_EQ(WinProc::Find(&window)->watcher, &other);
  EXPECT_EQ(subclass.hWnd(), nullptr);
  // The former watcher letting go leaves the new watch alone.
  subclass.setHWnd(nullptr);
  EXPECT_EQ(WinProc::Find(&window)->watcher, &other);
}

TEST_F(SubclassTest, WatchingAnotherWindowLetsGoOfTheFirst) {
  CountingWindow first, second;
  cSubclass subclass;
  subclass.setHWnd(&first);
  subclass.setHWnd(&second);
  EXPECT_EQ(WinProc::Count(), baseline + 1);
  EXPECT_EQ(WinProc::Find(&first), nullptr);
  EXPECT_NE(WinProc::Find(&second), nullptr);
  // With kPing in the list, a silent handler below can only mean that the first window is no
  // longer watched, not that the event was filtered out.
  subclass.setMessages(kPing, true);
  int raised = 0;
  QObject::connect(&subclass, &cSubclass::WndProc, [&](QEvent*, bool*) { ++raised; });
  Send(&first, kPing);
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(first.pings, 1);
}

TEST_F(SubclassTest, DestroyingAWatchedWindowRemovesItsEntry) {
  auto* window = new CountingWindow;
  cSubclass subclass;
  subclass.setHWnd(window);
  ASSERT_EQ(WinProc::Count(), baseline + 1);
  delete window;
  EXPECT_EQ(WinProc::Count(), baseline);
  // The watcher outlives the window here, so it must drop its pointer by itself when the window
  // goes.
  EXPECT_EQ(subclass.hWnd(), nullptr);
  // Another object may later live at the same address; nothing of the old watch is left.
  subclass.setHWnd(nullptr);
  EXPECT_EQ(WinProc::Count(), baseline);
}

TEST_F(SubclassTest, EndingTheWatcherStopsTheWatch) {
  CountingWindow window;
  int raised = 0;
  {
    // The inner scope destroys the watcher while the window lives on. Inside it, Result = true
    // keeps the ping from the window; after it, the same ping reaches the window and the handler
    // stays at one call.
    cSubclass subclass;
    subclass.setMessages(kPing, true);
    subclass.setHWnd(&window);
    QObject::connect(&subclass, &cSubclass::WndProc, [&](QEvent*, bool* Result) {
      ++raised;
      *Result = true;
    });
    Send(&window, kPing);
    ASSERT_EQ(raised, 1);
    ASSERT_EQ(window.pings, 0);
  }
  EXPECT_EQ(WinProc::Count(), baseline);
  EXPECT_EQ(WinProc::Find(&window), nullptr);
  Send(&window, kPing);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(window.pings, 1);
}

TEST_F(SubclassTest, CallWndProcGivesFalseWhenNoWindowIsWatched) {
  cSubclass subclass;
  QEvent ping(kPing);
  EXPECT_FALSE(subclass.CallWndProc(&ping));
  // Without a window the event is not needed, so even null gives false.
  EXPECT_FALSE(subclass.CallWndProc(nullptr));
  CountingWindow window;
  subclass.setHWnd(&window);
  // Calling the window directly does not depend on the message list, which is empty here; the true
  // is the window's own answer to kPing.
  EXPECT_TRUE(subclass.CallWndProc(&ping));
  EXPECT_EQ(window.pings, 1);
  subclass.setHWnd(nullptr);
  EXPECT_FALSE(subclass.CallWndProc(&ping));
  EXPECT_EQ(window.pings, 1);
}

// What the handler answers decides whether the window sees the event, and asking the
// window's own answer first never hands it the event twice.
struct AnswerCase {
  const char* name;
  bool callWndProc;
  bool result;
  // Pings the window should have counted after one send, whether they came through CallWndProc or
  // through normal delivery.
  int expectedPings;
};

class SubclassAnswers : public SubclassTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SubclassAnswers, DecideWhatTheWindowGets) {
  const AnswerCase& c = GetParam();
  CountingWindow window;
  cSubclass subclass;
  subclass.setMessages(kPing, true);
  subclass.setHWnd(&window);
  QList<QEvent::Type> seen;
  bool windowAnswer = false;
  QObject::connect(&subclass, &cSubclass::WndProc, [&](QEvent* Msg, bool* Result) {
    seen.append(Msg->type());
    // Result starts as false, so a handler that leaves it alone lets the event through.
    EXPECT_FALSE(*Result);
    if (c.callWndProc) windowAnswer = subclass.CallWndProc(Msg);
    *Result = c.result;
  });
  Send(&window, kPing);
  // In "asked then passed on" the window gets the ping inside CallWndProc, and Result = false must
  // not deliver it again: the count is 1, not 2. In "asked then taken" it is 1 as well, as the
  // window was already asked.
  EXPECT_EQ(window.pings, c.expectedPings);
  EXPECT_EQ(seen, QList<QEvent::Type>{kPing});
  // The window answers true to kPing, so windowAnswer turns true exactly in the cases that call
  // CallWndProc.
  EXPECT_EQ(windowAnswer, c.callWndProc);
  // Events not in the list go straight to the window.
  Send(&window, kPong);
  EXPECT_EQ(window.pongs, 1);
  EXPECT_EQ(seen.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubclassAnswers,
                         ::testing::Values(AnswerCase{"taken", false, true, 0},
                                           AnswerCase{"passed on", false, false, 1},
                                           AnswerCase{"asked then taken", true, true, 1},
                                           AnswerCase{"asked then passed on", true, false, 1}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           // GoogleTest does not accept spaces in parameterised test names: "asked
                           // then taken" becomes "asked_then_taken".
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name;
                         });

TEST_F(SubclassTest, AnErrorInAHandlerIsCaughtAndTheWatchGoesOn) {
  CountingWindow window;
  cSubclass subclass;
  subclass.setMessages(kPing, true);
  subclass.setHWnd(&window);
  int calls = 0;
  QObject::connect(&subclass, &cSubclass::WndProc, [&](QEvent*, bool* Result) {
    ++calls;
    *Result = true;
    // Throws only on the first call and after Result is set, so the test can tell whether the
    // answer survives the exception and whether the second ping is still handled.
    if (calls == 1) throw std::runtime_error("handler failed");
  });
  EXPECT_NO_THROW(Send(&window, kPing));
  EXPECT_EQ(calls, 1);
  // The answer given before the failure stands.
  EXPECT_EQ(window.pings, 0);
  EXPECT_NO_THROW(Send(&window, kPing));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(WinProc::Find(&window)->watcher, &subclass);
}

TEST_F(SubclassTest, AHandlerMayEndTheWatchWhileItRuns) {
  auto* window = new CountingWindow;
  auto* subclass = new cSubclass;
  subclass->setMessages(kPing, true);
  subclass->setHWnd(window);
  // Deletes the sender in the middle of its own signal, so the dispatching code must not touch the
  // watcher once the handler returns. Result is left false, which is why the window still counts
  // the ping afterwards.
  QObject::connect(subclass, &cSubclass::WndProc, [&](QEvent*, bool*) { delete subclass; });
  Send(window, kPing);
  EXPECT_EQ(WinProc::Find(window), nullptr);
  EXPECT_EQ(window->pings, 1);
  // The window goes after its watcher here; its entry was already removed, so the count must come
  // back to the baseline and not fall below it.
  delete window;
  EXPECT_EQ(WinProc::Count(), baseline);
}

}  // namespace
}  // namespace tovalo::popup

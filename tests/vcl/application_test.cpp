/*
 * Drives the Application message queue: posting, handling a single message, handling a whole pass,
 * and what is left after an exception. The tests share one global Application, so the fixture
 * selects the headless widgetset and empties the queue before each of them. Posted lambdas capture
 * locals by reference and must therefore run before their test returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/forms.h"
#include "platform/widgetset/headless.h"

namespace scribpak {
namespace {

class TApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseHeadlessWidgetset();
        // HandleMessage returns false once the queue is empty, which ends the loop. A message left
        // by an earlier test would otherwise upset the counts and logs below.
        while (Application->HandleMessage()) {
        }
    }
};

TEST_F(TApplicationTest, ProcessMessagesHandlesWaitingMessagesInOrder) {
    std::string log;
    Application->PostMessage([&] { log += 'a'; });
    Application->PostMessage([&] { log += 'b'; });
    Application->PostMessage([&] { log += 'c'; });
    Application->ProcessMessages();
    EXPECT_EQ(log, "abc");
    EXPECT_EQ(Application->MessageCount(), 0);
}

TEST_F(TApplicationTest, MessagesPostedWhileHandlingWaitForTheNextPass) {
    std::string log;
    Application->PostMessage([&] {
        log += '1';
        Application->PostMessage([&] { log += '3'; });
    });
    Application->PostMessage([&] { log += '2'; });
    Application->ProcessMessages();
    // The pass began with two messages. The one posted by the first handler joined the queue
    // during the pass and stays there as the one counted next.
    EXPECT_EQ(log, "12");
    EXPECT_EQ(Application->MessageCount(), 1);
    Application->ProcessMessages();
    EXPECT_EQ(log, "123");
}

TEST_F(TApplicationTest, HandleMessageTakesOneMessage) {
    int handled = 0;
    Application->PostMessage([&] { ++handled; });
    Application->PostMessage([&] { ++handled; });
    EXPECT_TRUE(Application->HandleMessage());
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(Application->HandleMessage());
    EXPECT_FALSE(Application->HandleMessage());
    EXPECT_EQ(handled, 2);
}

TEST_F(TApplicationTest, AFailingMessageLeavesTheRestQueued) {
    std::string log;
    Application->PostMessage([] { throw EInvalidOperation::Utf8("handler failed"); });
    Application->PostMessage([&] { log += 'b'; });
    EXPECT_THROW(Application->ProcessMessages(), EInvalidOperation);
    // The throwing message is already off the queue when the exception gets out: two were posted
    // and one remains, so the next pass does not fail again.
    EXPECT_EQ(Application->MessageCount(), 1);
    Application->ProcessMessages();
    EXPECT_EQ(log, "b");
}

TEST_F(TApplicationTest, ApplicationOwnsItsForms) {
    auto* form = new TForm(Application);
    Tracked<TForm> handle(form);
    EXPECT_EQ(form->Owner(), Application);
    delete form;
    EXPECT_FALSE(handle.IsAlive());
}

}  // namespace
}  // namespace scribpak

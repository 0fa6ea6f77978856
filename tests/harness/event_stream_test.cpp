// The Server-Sent Events sink of the test server.

#include "event_stream.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace velmora::harness {
namespace {

using namespace std::chrono_literals;

TEST(EventStream, FormatsOneMessagePerEvent) {
    EXPECT_EQ(format_sse("marketplace-orders-import-progress", R"({"phase":"start"})"),
              "event: marketplace-orders-import-progress\ndata: {\"phase\":\"start\"}\n\n");
    // A newline inside the data would end its SSE field, so each line of the payload gets its own
    // data: prefix; "a\nb" becomes two data lines in one event.
    EXPECT_EQ(format_sse("x", "a\nb"), "event: x\ndata: a\ndata: b\n\n");
}

TEST(EventStream, DeliversEventsInOrderToEveryOpenStreamOnly) {
    EventStream stream;
    stream.emit("before", "{}");  // nobody listens yet
    auto first = stream.subscribe();
    auto second = stream.subscribe();
    // emit_event turns the value into JSON, so bir arrives with quotes, while emit sends its text
    // as given.
    emit_event(stream, kPublishedProductsImportProgress, std::string("bir"));
    stream.emit(kMarketplaceOrdersImportProgress, R"({"percent":50})");
    std::string expected = format_sse(kPublishedProductsImportProgress, "\"bir\"") +
                           format_sse(kMarketplaceOrdersImportProgress, R"({"percent":50})");
    // One call returns both waiting events joined in emit order; "before" is absent because it
    // preceded the subscription.
    EXPECT_EQ(stream.next(first, 1s), expected);
    EXPECT_EQ(stream.next(second, 1s), expected);
    stream.unsubscribe(second);
    EXPECT_EQ(stream.next(second, 1s), std::nullopt);
    // An empty string means the wait ran out on an open stream; nullopt means the stream has
    // ended.
    EXPECT_EQ(stream.next(first, 10ms), "");  // nothing new
    stream.close();
    EXPECT_EQ(stream.next(first, 1s), std::nullopt);
}

// An answer waits until the streams have written the events emitted before it.
TEST(EventStream, WaitDeliveredReturnsOnceEveryStreamWroteItsEvents) {
    EventStream stream;
    auto id = stream.subscribe();
    stream.emit("e", "1");
    std::atomic<bool> written{false};
    std::thread writer([&] {
        auto text = stream.next(id, 5s);
        ASSERT_TRUE(text.has_value());
        // Set before mark_written, which releases the waiting thread; in the other order the check
        // of the flag could run too early.
        written = true;
        stream.mark_written(id);
    });
    stream.wait_delivered(60s);
    EXPECT_TRUE(written.load());
    writer.join();
    stream.wait_delivered(60s);  // nothing pending: returns at once
}

}  // namespace
}  // namespace velmora::harness

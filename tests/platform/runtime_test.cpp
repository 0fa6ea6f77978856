// The fixed worker pool.

#include "platform/runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace velmora {
namespace {

TEST(TaskPool, RunsEveryQueuedTaskBeforeShutdownReturns) {
    std::atomic<int> ran{0};
    TaskPool pool(3);
    EXPECT_EQ(pool.size(), 3u);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(pool.post([&] { ran++; }));
    pool.shutdown();
    EXPECT_EQ(ran.load(), 1000);
    EXPECT_FALSE(pool.post([&] { ran++; }));
    pool.shutdown();
    EXPECT_EQ(ran.load(), 1000);
}

TEST(TaskPool, ATaskThatThrowsDoesNotStopItsWorker) {
    std::atomic<int> ran{0};
    TaskPool pool(1);
    pool.post([] { throw std::runtime_error("boom"); });
    pool.post([] { throw 7; });
    pool.post([&] { ran++; });
    pool.shutdown();
    EXPECT_EQ(ran.load(), 1);
}

TEST(TaskPool, ZeroThreadsPicksTheDefault) {
    TaskPool pool(0);
    EXPECT_EQ(pool.size(), TaskPool::default_thread_count());
    EXPECT_GE(pool.size(), 8u);
}

}  // namespace
}  // namespace velmora

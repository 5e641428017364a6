// Messages posted from another thread: they arrive in order, among the loop thread's own posts,
// are dropped for a window that is gone, and wake a loop that waits for input.
#include "layer_fixture.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr UINT MSG_FROM_WORKER = WM_USER + 7;

std::vector<WPARAM> Received(HWND hwnd)
{
    std::vector<WPARAM> out;
    for (const auto& m : layer_test::MessageLog(hwnd))
        if (m.message == MSG_FROM_WORKER)
            out.push_back(m.wParam);
    return out;
}

class ForeignPostTest : public LayerTest {};

TEST_F(ForeignPostTest, PostsFromAWorkerArriveInOrderAfterTheEarlierOwnPosts)
{
    HWND top = Top();
    layer_test::Pump();
    PostMessageA(top, MSG_FROM_WORKER, 0, 0);
    std::thread worker([top] {
        for (WPARAM i = 1; i <= 500; ++i)
            EXPECT_TRUE(PostMessageA(top, MSG_FROM_WORKER, i, 0));
    });
    worker.join();
    layer_test::Pump();
    std::vector<WPARAM> got = Received(top);
    ASSERT_EQ(got.size(), 501u);
    for (WPARAM i = 0; i <= 500; ++i)
        EXPECT_EQ(got[i], i);
}

TEST_F(ForeignPostTest, APostForAWindowDestroyedMeanwhileIsDropped)
{
    HWND gone = Top();
    HWND stays = Top();
    std::thread worker([gone, stays] {
        PostMessageA(gone, MSG_FROM_WORKER, 1, 0);
        PostMessageA(stays, MSG_FROM_WORKER, 2, 0);
    });
    worker.join();
    DestroyWindow(gone);
    layer_test::Pump();
    EXPECT_TRUE(Received(gone).empty());
    EXPECT_EQ(Received(stays), std::vector<WPARAM>{2});
}

// Outside test mode GetMessage sleeps in Qt's event loop; a post from the worker must end that
// sleep. Should it not, a rescue event after a long delay ends the wait and the test fails.
TEST_F(ForeignPostTest, APostFromAWorkerWakesALoopThatWaits)
{
    HWND top = Top();
    layer_test::Pump();
    layer_test::ResetQueueState(false);

    std::atomic<bool> rescued{false};
    std::mutex m;
    std::condition_variable done_cv;
    bool done = false;
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageA(top, MSG_FROM_WORKER, 42, 0);
        std::unique_lock<std::mutex> lock(m);
        if (!done_cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
            rescued = true;
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        }
    });
    MSG msg{};
    for (;;) {
        ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
        if (msg.message == MSG_FROM_WORKER || rescued)
            break;
        DispatchMessageA(&msg);
    }
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    done_cv.notify_one();
    worker.join();
    EXPECT_FALSE(rescued);
    EXPECT_EQ(msg.hwnd, top);
    EXPECT_EQ(msg.wParam, WPARAM(42));
}

}  // namespace

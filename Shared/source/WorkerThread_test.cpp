/*
 * Exercises CWorkerThread through small derived workers whose Run records what it takes. The tests
 * cover message order across posts and sends, replies reaching their own senders, Start, Stop,
 * Join and WaitForFinish around a run, and how the two clear calls treat waiting senders and
 * quits. What a worker records is read only after its thread has been joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Shared/platform/PlatformSync.h"
#include "Shared/source/WorkerThread.h"

namespace
{

// How long a test waits for the worker before it fails.
constexpr uint32_t kWorkerWaitMs = 10000;

// Records the commands it takes in order and replies with parameter + 1000.
// Command 10 blocks the worker until the test opens the gate (or the wait
// runs out, so that a failed test still stops its worker).
class EchoWorker : public CWorkerThread
{
public:
    enum : uint32_t
    {
        kEcho = 4,
        kHold = 10
    };
    std::vector<uint32_t> commands;
    std::vector<uint64_t> parameters;
    kx::AutoResetEvent gate;
    kx::AutoResetEvent holding;
    // Counts calls of Run, so a test can tell how many runs its Starts made.
    std::atomic<int> runs{0};

    // Stop sends the quit and joins before the base destructor runs; on a worker already joined it
    // returns at once.
    ~EchoWorker() override { Stop(); }

    using CWorkerThread::ClearPostedMessages;

protected:
    uint32_t Run() override
    {
        ++runs;
        for (;;)
        {
            // One wake-up may stand for several messages, so the inner loop drains the queue
            // before waiting again.
            WaitForMessage();
            Message m;
            while (GetMessage(m))
            {
                commands.push_back(m.command);
                parameters.push_back(m.parameter);
                if (m.command == kHold)
                {
                    holding.Set();
                    gate.Wait(kWorkerWaitMs);
                }
                // Every command is answered with parameter + 1000; for a posted one Reply does
                // nothing.
                Reply(m, m.parameter + 1000);
                if (m.command == kQuit)
                    return 0;
            }
        }
    }
};

TEST(CWorkerThread, PostedAndSentMessagesKeepTheirOrder)
{
    EchoWorker worker;
    worker.PostMessage(EchoWorker::kHold, 0);
    worker.PostMessage(5, 1);
    worker.PostMessage(6, 2);
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(worker.holding.Wait(kWorkerWaitMs)) << "the worker holding at command 10";
    // Posted while the worker holds at 10, so 7 lands behind 5 and 6.
    worker.PostMessage(7, 3);
    worker.gate.Set();
    // Returns only after 5, 6 and 7 have been taken: 4 + 1000 = 1004.
    EXPECT_EQ(worker.SendMessage(8, 4), 1004u);
    worker.PostMessage(9, 5);
    worker.Stop();
    EXPECT_EQ(worker.commands, (std::vector<uint32_t>{10, 5, 6, 7, 8, 9, 1}));
    EXPECT_FALSE(worker.IsRunning());
}

TEST(CWorkerThread, RepliesReachTheirOwnSenders)
{
    EchoWorker worker;
    ASSERT_TRUE(worker.Start());
    std::atomic<int> wrong{0};
    std::vector<std::thread> senders;
    for (int s = 0; s < 4; ++s)
    {
        senders.emplace_back(
            [&worker, &wrong, s]
            {
                for (uint64_t i = 0; i < 500; ++i)
                {
                    // Sender 2 with i 7 gives 2000007, so each parameter is unique and a reply
                    // meant for another sender fails the + 1000 check.
                    uint64_t p = uint64_t(s) * 1000000 + i;
                    if (worker.SendMessage(EchoWorker::kEcho, p) != p + 1000)
                        ++wrong;
                }
            });
    }
    for (auto& t : senders)
        t.join();
    worker.Stop();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(worker.commands.size(), 4u * 500 + 1);
}

TEST(CWorkerThread, StopOfAWorkerNeverStartedReturnsAtOnce)
{
    EchoWorker worker;
    // No thread is stored, so Stop sends nothing and Join has nothing to wait for.
    worker.Stop();
    worker.Join();
    EXPECT_EQ(worker.runs.load(), 0);
}

TEST(CWorkerThread, ClearMessagesDropsWhatIsQueued)
{
    EchoWorker worker;
    worker.PostMessage(5, 1);
    worker.PostMessage(6, 2);
    worker.ClearMessages();
    ASSERT_TRUE(worker.Start());
    EXPECT_EQ(worker.SendMessage(7, 3), 1003u);
    worker.Stop();
    EXPECT_EQ(worker.commands, (std::vector<uint32_t>{7, 1}));
}

TEST(CWorkerThread, DroppedSendersAreAnsweredRatherThanLeftWaiting)
{
    EchoWorker worker; // not started: the message stays queued
    // Starts at 7 so that the answer 0 is seen to overwrite it.
    std::atomic<uint64_t> answer{7};
    std::thread sender([&] { answer = worker.SendMessage(5, 1); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWorkerWaitMs);
    // The worker never runs, so the queue count is the only sign that the sender has queued.
    while (worker.GetMessageCount() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    EXPECT_EQ(worker.GetMessageCount(), 1u) << "the sender's message queued";
    // Answers the waiting sender 0, which is what lets sender.join return.
    worker.ClearMessages();
    sender.join();
    EXPECT_EQ(answer.load(), 0u);
    EXPECT_EQ(worker.GetMessageCount(), 0u);
}

TEST(CWorkerThread, ClearingPostedMessagesKeepsSentOnesAndTheQuit)
{
    EchoWorker worker; // not started: everything stays queued
    std::atomic<uint64_t> answer{7};
    worker.PostMessage(5, 1);
    std::thread sender([&] { answer = worker.SendMessage(6, 2); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWorkerWaitMs);
    while (worker.GetMessageCount() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    EXPECT_EQ(worker.GetMessageCount(), 2u) << "the sender's message queued";
    worker.PostMessage(CWorkerThread::kQuit, 3);
    worker.PostMessage(8, 4);
    // Removes 5 and 8; keeps the sent 6 and the posted quit.
    worker.ClearPostedMessages();
    EXPECT_EQ(worker.GetMessageCount(), 2u);
    ASSERT_TRUE(worker.Start());
    worker.Join(); // the posted quit ends the run
    sender.join();
    EXPECT_EQ(answer.load(), 1002u) << "the sent message was answered by the worker";
    EXPECT_EQ(worker.commands, (std::vector<uint32_t>{6, 1}));
}

TEST(CWorkerThread, SecondStartMakesNoSecondThread)
{
    EchoWorker worker;
    ASSERT_TRUE(worker.Start());
    // A thread is stored, so Start refuses before making another.
    EXPECT_FALSE(worker.Start());
    worker.Stop();
    EXPECT_EQ(worker.runs.load(), 1);
    ASSERT_TRUE(worker.Start()); // after the join it may run again
    worker.Stop();
    EXPECT_EQ(worker.runs.load(), 2);
}

TEST(CWorkerThread, PostedMessagesWaitForTheNextRun)
{
    EchoWorker worker;
    // Run returns at the quit with 7 still queued: posted messages outlast a run.
    worker.PostMessage(CWorkerThread::kQuit, 0);
    worker.PostMessage(7, 1);
    ASSERT_TRUE(worker.Start());
    worker.Join();
    EXPECT_EQ(worker.commands, (std::vector<uint32_t>{1})) << "the first run takes only the quit";
    worker.commands.clear();
    worker.parameters.clear();
    worker.PostMessage(8, 2); // while no thread runs
    ASSERT_TRUE(worker.Start());
    worker.Stop();
    EXPECT_EQ(worker.commands, (std::vector<uint32_t>{7, 8, 1}));
    // The final 0 is the parameter of Stop's quit.
    EXPECT_EQ(worker.parameters, (std::vector<uint64_t>{1, 2, 0}));
}

// Takes one message once it is told a message is there, and ends.
class OneMessageWorker : public CWorkerThread
{
public:
    std::vector<uint32_t> commands;
    bool woken = false;

    ~OneMessageWorker() override { Join(); }

protected:
    uint32_t Run() override
    {
        // A lost wake-up shows as woken false after the time-out, not as a hang.
        woken = WaitForMessage(kWorkerWaitMs);
        Message m;
        if (woken && GetMessage(m))
            commands.push_back(m.command);
        return 0;
    }
};

TEST(CWorkerThread, ARestartedWorkerIsWokenByMessagesLeftInItsQueue)
{
    OneMessageWorker worker;
    worker.PostMessage(6, 0);
    worker.PostMessage(7, 0);
    ASSERT_TRUE(worker.Start());
    // The first run's single wait took the signal of both posts, and it took only 6, leaving 7
    // queued with no signal pending.
    worker.Join();
    ASSERT_EQ(worker.commands, (std::vector<uint32_t>{6}));
    ASSERT_EQ(worker.GetMessageCount(), 1u);
    // Start finds the queue non-empty and signals it itself; without that this run would time out
    // with woken false.
    ASSERT_TRUE(worker.Start()); // nothing posted since the first run
    worker.Join();
    EXPECT_TRUE(worker.woken) << "the second run waited in vain for the message left queued";
    EXPECT_EQ(worker.commands, (std::vector<uint32_t>{6, 7}));
    EXPECT_EQ(worker.GetMessageCount(), 0u);
}

TEST(CWorkerThread, SendAfterTheWorkerEndedIsAnswered)
{
    EchoWorker worker;
    ASSERT_TRUE(worker.Start());
    // Run is still waiting for messages, so WaitForFinish(0) times out.
    EXPECT_FALSE(worker.WaitForFinish(0));
    worker.PostMessage(CWorkerThread::kQuit, 0);
    // Run has returned but nobody has joined the thread yet.
    ASSERT_TRUE(worker.WaitForFinish(kWorkerWaitMs));
    EXPECT_TRUE(worker.IsRunning());
    // Accepting was switched off before the finish was signalled, so the send is answered 0
    // instead of blocking.
    EXPECT_EQ(worker.SendMessage(5, 1), 0u);
    worker.Join();
    EXPECT_EQ(worker.SendMessage(5, 1), 0u);
}

#ifdef _WIN32
// The thread ends with what Run returned, as its exit code.
class ExitCodeWorker : public CWorkerThread
{
public:
    HANDLE self = nullptr; // the worker's own thread, opened by itself
    ~ExitCodeWorker() override
    {
        Stop();
        if (self != nullptr)
            ::CloseHandle(self);
    }

protected:
    uint32_t Run() override
    {
        // Keeping this handle open lets the exit code be read after the thread has ended.
        self = ::OpenThread(THREAD_QUERY_INFORMATION | SYNCHRONIZE, FALSE, ::GetCurrentThreadId());
        for (;;)
        {
            WaitForMessage();
            Message m;
            while (GetMessage(m))
            {
                Reply(m, 0);
                if (m.command == kQuit)
                    return uint32_t(m.parameter);
            }
        }
    }
};

TEST(CWorkerThread, TheThreadEndsWithTheResultOfRun)
{
    ExitCodeWorker worker;
    ASSERT_TRUE(worker.Start());
    worker.PostMessage(CWorkerThread::kQuit, 7);
    worker.Join();
    ASSERT_NE(worker.self, nullptr);
    DWORD code = 0;
    ASSERT_TRUE(::GetExitCodeThread(worker.self, &code));
    EXPECT_EQ(code, 7u);
}
#endif

// Asks for a lower priority as the first thing its thread does, before the
// thread that started it may have got further than creating the thread.
class PriorityWorker : public CWorkerThread
{
public:
    std::atomic<bool> answer{false};

protected:
    uint32_t Run() override
    {
        // May run before Start has stored the thread, so this goes through the own-thread path.
        answer = SetPriority(kx::ThreadPriority::BelowNormal);
        return 0;
    }
};

TEST(CWorkerThread, AWorkerSetsItsOwnPriorityHoweverSoonItRuns)
{
    int refused = 0;
    // Repeated because Run beats Start's store only on some runs.
    for (int i = 0; i < 1000; ++i)
    {
        PriorityWorker worker;
        ASSERT_TRUE(worker.Start());
        worker.Join();
        refused += !worker.answer;
    }
    EXPECT_EQ(0, refused) << "of 1000 workers";
}

} // namespace

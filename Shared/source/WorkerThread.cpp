#include "Shared/source/WorkerThread.h"

#include <iterator>
#include <utility>

struct CWorkerThread::ReplySlot
{
    kx::AutoResetEvent ready;
    uint64_t value = 0;
};

namespace
{

// The worker whose Run the calling thread runs, if any.
thread_local const CWorkerThread* t_pRunning = nullptr;

} // namespace

CWorkerThread::CWorkerThread() = default;

CWorkerThread::~CWorkerThread()
{
    Join();
    StopAccepting();
}

bool CWorkerThread::Start()
{
    // An earlier run may have taken the signal of messages it left in the
    // queue; the new run must see them without waiting for another one. The
    // queue is looked at before the thread lock is taken, so that no two of
    // the base's locks are ever held together; only ClearMessages can empty
    // it meanwhile, and a signal left without a message costs one empty look.
    bool bQueued;
    {
        kx::ScopedLock queue(m_queueLock);
        bQueued = !m_queue.empty();
    }
    kx::ScopedLock guard(m_threadLock);
    if (m_thread.load() != nullptr)
        return false;
    m_bAccepting = true;
    if (bQueued)
        m_messageAvailable.Set();
    auto thread = std::make_unique<kx::PlatformThread>();
    if (!thread->Start(
            [this]
            {
                t_pRunning = this;
                const uint32_t nExitCode = Run();
                // Nobody takes a sent message until the next Start: answer its
                // sender now, and whoever sends before then at once. Posted
                // messages wait for the next run.
                StopAccepting();
                m_finished.Set();
                return nExitCode;
            }))
    {
        return false;
    }
    m_thread.store(thread.release());
    return true;
}

void CWorkerThread::Join()
{
    std::unique_ptr<kx::PlatformThread> thread;
    {
        std::lock_guard<std::mutex> handle(m_handleLock);
        thread.reset(m_thread.exchange(nullptr));
    }
    if (thread)
        thread->Join();
}

void CWorkerThread::Stop()
{
    if (m_thread.load() == nullptr)
        return;
    SendMessage(kQuit, 0);
    Join();
}

bool CWorkerThread::WaitForFinish(uint32_t timeoutMs)
{
    return m_finished.Wait(timeoutMs);
}

bool CWorkerThread::IsRunning()
{
    return m_thread.load() != nullptr;
}

bool CWorkerThread::SetPriority(kx::ThreadPriority priority)
{
    // Run starts before Start has stored the thread: the worker's own call
    // changes its own thread, stored or not.
    if (t_pRunning == this)
        return kx::PlatformThread::SetCurrentPriority(priority);
    std::lock_guard<std::mutex> handle(m_handleLock);
    kx::PlatformThread* pThread = m_thread.load();
    return pThread != nullptr && pThread->SetPriority(priority);
}

void CWorkerThread::Enqueue(Message&& message)
{
    {
        kx::ScopedLock guard(m_queueLock);
        if (m_bAccepting || !message.synchronous)
        {
            m_queue.push_back(std::move(message));
            m_messageAvailable.Set();
            return;
        }
    }
    Reply(message, 0);
}

void CWorkerThread::StopAccepting()
{
    // A sender that saw the flag still set has queued its message by the time
    // the queue is walked below.
    m_bAccepting = false;
    std::list<Message> dropped;
    {
        kx::ScopedLock guard(m_queueLock);
        for (auto it = m_queue.begin(); it != m_queue.end();)
        {
            auto next = std::next(it);
            if (it->synchronous)
                dropped.splice(dropped.end(), m_queue, it);
            it = next;
        }
    }
    for (const Message& message : dropped)
        Reply(message, 0);
}

void CWorkerThread::PostMessage(uint32_t command, uint64_t parameter)
{
    Message message;
    message.command = command;
    message.parameter = parameter;
    Enqueue(std::move(message));
}

uint64_t CWorkerThread::SendMessage(uint32_t command, uint64_t parameter)
{
    auto slot = std::make_shared<ReplySlot>();
    Message message;
    message.command = command;
    message.parameter = parameter;
    message.synchronous = true;
    message.reply = slot;
    Enqueue(std::move(message));
    slot->ready.Wait();
    return slot->value;
}

bool CWorkerThread::GetMessage(Message& message)
{
    kx::ScopedLock guard(m_queueLock);
    if (m_queue.empty())
        return false;
    message = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

bool CWorkerThread::WaitForMessage(uint32_t timeoutMs)
{
    return m_messageAvailable.Wait(timeoutMs);
}

void CWorkerThread::Reply(const Message& message, uint64_t value)
{
    if (!message.synchronous || !message.reply)
        return;
    message.reply->value = value;
    message.reply->ready.Set();
}

void CWorkerThread::ClearMessages()
{
    std::list<Message> dropped;
    {
        kx::ScopedLock guard(m_queueLock);
        dropped.swap(m_queue);
    }
    for (const Message& message : dropped)
        Reply(message, 0);
}

void CWorkerThread::ClearPostedMessages()
{
    kx::ScopedLock guard(m_queueLock);
    m_queue.remove_if([](const Message& message) { return !message.synchronous && message.command != kQuit; });
}

size_t CWorkerThread::GetMessageCount()
{
    kx::ScopedLock guard(m_queueLock);
    return m_queue.size();
}

#pragma once
// The recorder's channels: an unbounded command queue that never blocks the sender, and single-use
// reply channels whose receiver may stop waiting; a late answer then reaches nobody, and the
// sender learns so from send().

#include "base/clock.h"

#include <condition_variable>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>

namespace tovi::audio {

template <class T>
class CommandQueue {
public:
    // False once the receiver has ended.
    bool send(T command)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_closed)
                return false;
            m_queue.push_back(std::move(command));
        }
        m_ready.notify_one();
        return true;
    }
    T receive()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_queue.empty(); });
        T command = std::move(m_queue.front());
        m_queue.pop_front();
        return command;
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<T> m_queue;
    bool m_closed = false;
};

enum class ReplyFailure { Timeout, Closed };

template <class T>
struct ReplySlot {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<T> value;
    bool sender_gone = false;
    bool receiver_gone = false;
};

template <class T>
class ReplySender {
public:
    explicit ReplySender(std::shared_ptr<ReplySlot<T>> slot) : m_slot(std::move(slot)) {}
    ReplySender(ReplySender&&) noexcept = default;
    ReplySender& operator=(ReplySender&&) noexcept = default;
    ~ReplySender()
    {
        if (!m_slot)
            return;
        {
            std::lock_guard lock(m_slot->mutex);
            m_slot->sender_gone = true;
        }
        m_slot->ready.notify_all();
    }
    // False when the receiver has stopped waiting: the answer is dropped.
    bool send(T value)
    {
        {
            std::lock_guard lock(m_slot->mutex);
            if (m_slot->receiver_gone)
                return false;
            m_slot->value = std::move(value);
        }
        m_slot->ready.notify_all();
        return true;
    }

private:
    std::shared_ptr<ReplySlot<T>> m_slot;
};

template <class T>
class ReplyReceiver {
public:
    explicit ReplyReceiver(std::shared_ptr<ReplySlot<T>> slot) : m_slot(std::move(slot)) {}
    ReplyReceiver(ReplyReceiver&&) noexcept = default;
    ~ReplyReceiver()
    {
        if (!m_slot)
            return;
        std::lock_guard lock(m_slot->mutex);
        m_slot->receiver_gone = true;
    }
    std::expected<T, ReplyFailure> wait_until(Clock& clock, Clock::SteadyTime deadline)
    {
        std::unique_lock lock(m_slot->mutex);
        clock.wait_until(m_slot->ready, lock, deadline, [&] { return m_slot->value || m_slot->sender_gone; });
        return take();
    }
    std::expected<T, ReplyFailure> wait()
    {
        std::unique_lock lock(m_slot->mutex);
        m_slot->ready.wait(lock, [&] { return m_slot->value || m_slot->sender_gone; });
        return take();
    }

private:
    std::expected<T, ReplyFailure> take()
    {
        if (m_slot->value)
            return std::move(*m_slot->value);
        // The deadline passed: stop waiting here, so that a later answer is known to be unwanted.
        m_slot->receiver_gone = true;
        return std::unexpected(m_slot->sender_gone ? ReplyFailure::Closed : ReplyFailure::Timeout);
    }
    std::shared_ptr<ReplySlot<T>> m_slot;
};

template <class T>
std::pair<ReplySender<T>, ReplyReceiver<T>> make_reply()
{
    auto slot = std::make_shared<ReplySlot<T>>();
    return {ReplySender<T>(slot), ReplyReceiver<T>(slot)};
}

}  // namespace tovi::audio

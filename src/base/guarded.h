#pragma once
// A value behind a mutex that remembers a holder that failed. When an exception leaves a scope
// that holds the lock, the value may be half-updated, so the mutex is marked "poisoned" and every
// later lock reports that instead of handing out the value. Tests poison a mutex on purpose.

#include <atomic>
#include <chrono>
#include <exception>
#include <expected>
#include <mutex>
#include <utility>

namespace tovi {

enum class LockFailure { Poisoned, Busy };

template <class T>
class Guarded {
public:
    class Locked {
    public:
        Locked(Locked&& other) noexcept
            : m_owner(std::exchange(other.m_owner, nullptr)), m_exceptions(other.m_exceptions)
        {
        }
        Locked(Locked const&) = delete;
        Locked& operator=(Locked const&) = delete;
        Locked& operator=(Locked&&) = delete;
        ~Locked()
        {
            if (!m_owner)
                return;
            if (std::uncaught_exceptions() > m_exceptions)
                m_owner->m_poisoned.store(true);
            m_owner->m_mutex.unlock();
        }

        T& operator*() const { return m_owner->m_value; }
        T* operator->() const { return &m_owner->m_value; }

    private:
        friend class Guarded;
        explicit Locked(Guarded* owner) : m_owner(owner), m_exceptions(std::uncaught_exceptions()) {}
        Guarded* m_owner;
        int m_exceptions;
    };

    template <class... Args>
    explicit Guarded(Args&&... args) : m_value(std::forward<Args>(args)...)
    {
    }
    Guarded(Guarded const&) = delete;
    Guarded& operator=(Guarded const&) = delete;

    // Waits for the mutex. Fails only with LockFailure::Poisoned.
    std::expected<Locked, LockFailure> lock()
    {
        m_mutex.lock();
        return admit();
    }

    // Never waits: LockFailure::Busy when another thread holds the mutex.
    std::expected<Locked, LockFailure> try_lock()
    {
        if (!m_mutex.try_lock())
            return std::unexpected(LockFailure::Busy);
        return admit();
    }

    // Waits for the mutex until `deadline`: LockFailure::Busy when another thread still holds it.
    template <class Clock, class Duration>
    std::expected<Locked, LockFailure> try_lock_until(std::chrono::time_point<Clock, Duration> const& deadline)
    {
        if (!m_mutex.try_lock_until(deadline))
            return std::unexpected(LockFailure::Busy);
        return admit();
    }

    bool is_poisoned() const { return m_poisoned.load(); }
    void poison() { m_poisoned.store(true); }
    void clear_poison() { m_poisoned.store(false); }

private:
    std::expected<Locked, LockFailure> admit()
    {
        if (m_poisoned.load()) {
            m_mutex.unlock();
            return std::unexpected(LockFailure::Poisoned);
        }
        return Locked(this);
    }

    std::timed_mutex m_mutex;
    std::atomic<bool> m_poisoned{false};
    T m_value;
};

}  // namespace tovi

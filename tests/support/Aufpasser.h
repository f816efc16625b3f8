#pragma once

// For its scope a watch over a wait that only a fault makes long: should
// the wait not be over within the time given, or should the sign of the
// fault show first (a session that waits for a lock it must never wait
// for), the watch steps in and lets go of what is waited for, so that the
// test goes on and fails on what it then sees instead of hanging. Whether
// it had to step in is the verdict, never how long the wait took: a time
// many times what the wait needs on an idle machine is reached by a fault
// alone, however busy the machine is.
//
//     testsupport::Aufpasser aufpasser(std::chrono::seconds(60), [&] { halter->Commit(); });
//     ... the wait ...
//     EXPECT_FALSE(aufpasser.Ende()) << "the wait went on until the watch let go";
//
// Header only: the tests and the benchmarks use it alike.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testsupport {

// Looks at the condition every few milliseconds, on any thread and without
// the event loop, until it holds or the time is up; gives its last value.
// For a state another process or session brings about (a session waiting
// for a lock, one the server ended), which only a fault keeps from coming
// within the time, however busy the machine is.
inline bool WarteBis(const std::function<bool()>& bedingung, std::chrono::milliseconds frist = std::chrono::minutes(1))
{
    const auto bis = std::chrono::steady_clock::now() + frist;
    while (!bedingung()) {
        if (std::chrono::steady_clock::now() > bis)
            return bedingung();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class Aufpasser {
public:
    // eingreifen runs on the watch's thread, once at most; anzeichen, when
    // given, is looked at there every few milliseconds. Both may use what
    // the waiting thread does not touch until Ende().
    Aufpasser(std::chrono::milliseconds frist, std::function<void()> eingreifen, std::function<bool()> anzeichen = {})
    {
        faden_ = std::thread([this, frist, eingreifen = std::move(eingreifen), anzeichen = std::move(anzeichen)] {
            using Uhr = std::chrono::steady_clock;
            const Uhr::time_point bis = Uhr::now() + frist;
            std::unique_lock<std::mutex> lock(mutex_);
            for (;;) {
                const Uhr::time_point schritt = anzeichen ? std::min(bis, Uhr::now() + Blick) : bis;
                if (ende_.wait_until(lock, schritt, [this] { return fertig_; }))
                    return;
                if (Uhr::now() >= bis)
                    break;
                lock.unlock();
                const bool gesehen = anzeichen();
                lock.lock();
                if (fertig_)
                    return;
                if (gesehen)
                    break;
            }
            eingegriffen_ = true;
            lock.unlock();
            // Its step may meet what the fault left (a session the server
            // ended meanwhile): the test has failed on the step itself, and
            // an error on this thread would end the whole program.
            try {
                eingreifen();
            } catch (...) {
            }
        });
    }
    ~Aufpasser() { Ende(); }
    Aufpasser(const Aufpasser&) = delete;
    Aufpasser& operator=(const Aufpasser&) = delete;

    // The wait is over: the watch ends (once its step, if it took one, is
    // done), and says whether it stepped in.
    bool Ende()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fertig_ = true;
        }
        ende_.notify_one();
        if (faden_.joinable())
            faden_.join();
        return eingegriffen_;
    }

private:
    static constexpr std::chrono::milliseconds Blick{10};
    std::mutex mutex_;
    std::condition_variable ende_;
    bool fertig_ = false;
    bool eingegriffen_ = false;
    std::thread faden_;
};

} // namespace testsupport

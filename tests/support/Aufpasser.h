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
// The verdict is never lost: a watch that stepped in and that nobody asked
// fails the test on its own, in words that name it and where it was made.
//
// Header only: the tests and the benchmarks use it alike.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <source_location>
#include <string>
#include <thread>

namespace testsupport {

// Where a verdict that nobody asked for goes: a watch that stepped in, or
// another installation's step that went wrong (SpaeterCommit), ended
// without its owner looking. The test programs fail the running test in
// these words at the place given (TestMain); elsewhere (a benchmark) they
// go to the error output and the program ends: what it measured was the
// watch's doing.
using Versaeumnis = void (*)(const std::string& worte, const std::source_location& wo);
inline Versaeumnis UngefragtesUrteil = nullptr;

inline void MeldeUngefragt(const std::string& worte, const std::source_location& wo)
{
    if (UngefragtesUrteil) {
        UngefragtesUrteil(worte, wo);
        return;
    }
    std::fprintf(stderr, "%s:%u: %s\n", wo.file_name(), unsigned(wo.line()), worte.c_str());
    std::abort();
}

// Looks at the condition every few milliseconds, on any thread and without
// the event loop, until it holds or the time is up; gives its last value,
// which the caller asserts in words that say which wait ran out.
// For a state another process or session brings about (a session waiting
// for a lock, one the server ended), which only a fault keeps from coming
// within the time, however busy the machine is.
[[nodiscard]] inline bool WarteBis(const std::function<bool()>& bedingung,
                                   std::chrono::milliseconds frist = std::chrono::minutes(1))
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
    // the waiting thread does not touch until Ende(). wo is where the test
    // made the watch, for the words of a verdict nobody asked for.
    Aufpasser(std::chrono::milliseconds frist, std::function<void()> eingreifen, std::function<bool()> anzeichen = {},
              std::source_location wo = std::source_location::current())
        : Aufpasser("the watch", frist, std::move(eingreifen), std::move(anzeichen), wo)
    {
    }
    ~Aufpasser()
    {
        if (Beende() && !gefragt_)
            MeldeUngefragt(std::string(art_) + " made here stepped in " +
                               (gesehen_ ? std::string("on the sign of the fault") : "after its " + Frist()) +
                               ", and the test never asked it: the wait it watched did not end by itself",
                           wo_);
    }
    Aufpasser(const Aufpasser&) = delete;
    Aufpasser& operator=(const Aufpasser&) = delete;

    // The wait is over: the watch ends (once its step, if it took one, is
    // done), and says whether it stepped in.
    [[nodiscard]] bool Ende()
    {
        gefragt_ = true;
        return Beende();
    }

protected:
    // For a watch of a kind of its own: art names it in the words of a
    // verdict nobody asked for.
    Aufpasser(const char* art, std::chrono::milliseconds frist, std::function<void()> eingreifen,
              std::function<bool()> anzeichen, std::source_location wo)
        : art_(art), frist_(frist), wo_(wo)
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
                if (gesehen) {
                    gesehen_ = true;
                    break;
                }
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

private:
    std::string Frist() const
    {
        return frist_.count() % 1000 == 0 ? std::to_string(frist_.count() / 1000) + " s"
                                          : std::to_string(frist_.count()) + " ms";
    }
    bool Beende()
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

    static constexpr std::chrono::milliseconds Blick{10};
    const char* art_;
    std::chrono::milliseconds frist_;
    std::source_location wo_;
    std::mutex mutex_;
    std::condition_variable ende_;
    bool fertig_ = false;
    bool eingegriffen_ = false;
    bool gesehen_ = false;
    bool gefragt_ = false;
    std::thread faden_;
};

} // namespace testsupport

#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

// While it lives, no file of the test grows past the size given: a write
// beyond it fails as on a full disk (the system says EFBIG, and SIGXFSZ is
// ignored, so the test lives on). Needs no rights; files already larger
// are still read.
class DateiGrenze {
public:
    explicit DateiGrenze(rlim_t bytes)
    {
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &vorher_);
        rlimit klein = vorher_;
        klein.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &klein), 0);
    }
    ~DateiGrenze()
    {
        setrlimit(RLIMIT_FSIZE, &vorher_);
        std::signal(SIGXFSZ, signal_);
    }
    DateiGrenze(const DateiGrenze&) = delete;
    DateiGrenze& operator=(const DateiGrenze&) = delete;

private:
    rlimit vorher_{};
    void (*signal_)(int) = SIG_DFL;
};

} // namespace testsupport

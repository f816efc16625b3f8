#pragma once

// A system that refuses certain calls, for a child process of a test (the
// refusal cannot be taken back): a file system that keeps no rights, one
// that offers no locks. Linux only (seccomp).

#include <initializer_list>
#include <optional>

namespace testsupport {

struct Aufruf {
    long nummer;                     // the system call (__NR_...)
    std::optional<unsigned> zweites; // only with this second argument (fcntl's command)
};

// From here on every listed call of this process answers fehler. False where
// the filter cannot be set (another architecture, a system without seccomp).
bool Verweigere(std::initializer_list<Aufruf> aufrufe, int fehler);

} // namespace testsupport

#pragma once

// A system that refuses certain calls, for a child process of a test (the
// refusal cannot be taken back): a file system that keeps no rights, one
// that offers no locks, a folder that cannot be written. Linux only
// (seccomp, namespaces).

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

// From here on the folder is read-only for this process, as on a
// write-protected medium: a read-only mount of it in a mount namespace of the
// process's own, in a user namespace of its own (so root is held too, and no
// rights are needed). The process must have one thread (a forked child).
// False where the system allows no such namespace.
bool NurLesbar(const char* ordner);

} // namespace testsupport

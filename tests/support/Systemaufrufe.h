#pragma once

// A system that refuses certain calls, for a child process of a test (the
// refusal cannot be taken back): a file system that keeps no rights, one
// that offers no locks, a folder that cannot be written. Linux only
// (seccomp, namespaces).

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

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

// Runs the step in a process of its own (a fork of the test's), which alone
// sees each of the folders read-only (NurLesbar), and gives back what the
// step wrote to aus, or "-" where this system makes no read-only folder for
// a process (the test skips then). False when the step failed or the
// process did not end.
bool ImNurLesbaren(const std::vector<const char*>& ordner, const std::function<void(std::string& aus)>& schritt,
                   std::string& aus);

} // namespace testsupport

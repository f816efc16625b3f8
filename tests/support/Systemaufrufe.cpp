/*
 * Changes what the current process may do, for test child processes: Verweigere installs a seccomp
 * filter that makes listed system calls fail with a given errno, optionally only for one value of
 * the second argument, and NurLesbar makes a folder read-only in user and mount namespaces of the
 * process's own. ImNurLesbaren runs a step through Installation with each folder made read-only
 * first. None of these changes can be undone in the process.
 */
#include "support/Systemaufrufe.h"

#include "support/Installationen.h"

#include <cstddef>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testsupport {

bool Verweigere(std::initializer_list<Aufruf> aufrufe, int fehler)
{
#if defined(__x86_64__)
    constexpr __u32 arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr __u32 arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    // The errno value travels in the action's data bits, so the call returns -1 with errno set to
    // fehler.
    const __u32 verweigert = SECCOMP_RET_ERRNO | __u32(fehler);
    const __u32 nummer = offsetof(seccomp_data, nr);
    // The low half of the second argument (both architectures are little-endian).
    const __u32 zweites = offsetof(seccomp_data, args) + sizeof(__u64);
    // A call made under another architecture's convention is allowed unchecked, since its numbers
    // mean other calls; otherwise the call number is loaded for the tests below.
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, nummer),
    };
    for (const Aufruf& a : aufrufe) {
        if (!a.zweites) {
            // On a match fall through to the refusal; otherwise skip it to the next test.
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(a.nummer), 0, 1));
            filter.push_back(BPF_STMT(BPF_RET | BPF_K, verweigert));
            continue;
        }
        // Another call goes past the argument's test and the number's reload.
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(a.nummer), 0, 4));
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, zweites));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, *a.zweites, 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, verweigert));
        // The accumulator now holds the argument, so the number is reloaded before the next entry
        // compares it.
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, nummer));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog programm{static_cast<unsigned short>(filter.size()), filter.data()};
    // An unprivileged process may only install a filter after no_new_privs is set; && keeps the
    // filter from being tried when that fails.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programm, 0, 0) == 0;
}

namespace {

bool SchreibeDatei(const char* datei, const std::string& text)
{
    const int fd = ::open(datei, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One write must carry the whole text, since the /proc map files take their content in a
    // single write; a short write counts as failure.
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

} // namespace

bool NurLesbar(const char* ordner)
{
    // Read before unshare, because in the new user namespace the ids stay unmapped until the maps
    // are written; setgroups must be denied before gid_map is written.
    const std::string uid = std::to_string(::geteuid());
    const std::string gid = std::to_string(::getegid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    // The same user and group inside as outside: the files keep their owners.
    if (!SchreibeDatei("/proc/self/setgroups", "deny") ||
        !SchreibeDatei("/proc/self/uid_map", uid + " " + uid + " 1") ||
        !SchreibeDatei("/proc/self/gid_map", gid + " " + gid + " 1"))
        return false;
    // The mount's own flags stay: a namespace of a user's own may not drop them.
    struct statvfs st {};
    if (::statvfs(ordner, &st) != 0)
        return false;
    // A bind remount changes only this mount's flags, not the file system's; a folder on a nosuid,
    // relatime mount gets MS_NOSUID and MS_RELATIME added.
    unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY;
    for (const auto& [ist, bleibt] : {std::pair{ST_NOSUID, MS_NOSUID}, std::pair{ST_NODEV, MS_NODEV},
                                      std::pair{ST_NOEXEC, MS_NOEXEC}, std::pair{ST_NOATIME, MS_NOATIME},
                                      std::pair{ST_NODIRATIME, MS_NODIRATIME}, std::pair{ST_RELATIME, MS_RELATIME}})
        if (st.f_flag & ist)
            flags |= bleibt;
    // Private first, so these mounts never reach the parent namespace; the folder is then bound
    // onto itself to become a mount of its own, which the remount can make read-only.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(ordner, ordner, nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, ordner, nullptr, flags, nullptr) == 0;
}

bool ImNurLesbaren(const std::vector<const char*>& ordner, const std::function<void(std::string& aus)>& schritt,
                   std::string& aus)
{
    Installation prozess([](std::string&) {},
                         [&](std::string& zeilen) {
                             for (const char* o : ordner) {
                                 if (!NurLesbar(o)) {
                                     // The first folder that fails replaces the output with "-"
                                     // and the step never runs; folders before it stay read-only
                                     // in that process.
                                     zeilen.assign(1, '-');
                                     return;
                                 }
                             }
                             schritt(zeilen);
                         });
    // Not ready means nothing ran; otherwise Ende gives the result and fills aus.
    if (!prozess.Bereit())
        return false;
    prozess.Los();
    return prozess.Ende(aus);
}

} // namespace testsupport

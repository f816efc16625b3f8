#include "support/Systemaufrufe.h"

#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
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
    const __u32 verweigert = SECCOMP_RET_ERRNO | __u32(fehler);
    const __u32 nummer = offsetof(seccomp_data, nr);
    // The low half of the second argument (both architectures are little-endian).
    const __u32 zweites = offsetof(seccomp_data, args) + sizeof(__u64);
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, nummer),
    };
    for (const Aufruf& a : aufrufe) {
        if (!a.zweites) {
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(a.nummer), 0, 1));
            filter.push_back(BPF_STMT(BPF_RET | BPF_K, verweigert));
            continue;
        }
        // Another call goes past the argument's test and the number's reload.
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(a.nummer), 0, 4));
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, zweites));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, *a.zweites, 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, verweigert));
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, nummer));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog programm{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programm, 0, 0) == 0;
}

} // namespace testsupport

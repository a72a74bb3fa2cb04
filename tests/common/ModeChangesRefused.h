#pragma once

#include <QString>

#include <cerrno>
#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

// Makes every change of a file's mode fail with EPERM in this process and
// in every process it starts, for good, as a file system that keeps no
// modes of its own (a FAT stick, a share mounted without "quiet") refuses
// them, for root too. Files and folders are still created with the mode
// asked for. Empty when done, else why it could not be.
inline QString refuseModeChanges()
{
#if defined(__x86_64__)
    constexpr __u32 arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr __u32 arch = AUDIT_ARCH_AARCH64;
#else
    return QStringLiteral("no system call filter for this architecture");
#endif
#ifndef SYS_chmod
    constexpr long SYS_chmod = -1; // aarch64 has only fchmodat
#endif
#ifndef SYS_fchmodat2
    constexpr long SYS_fchmodat2 = 452;
#endif
    const auto refused = [](long call, __u8 skip) {
        return sock_filter BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(call), skip, 0);
    };
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        refused(SYS_chmod, 4),
        refused(SYS_fchmod, 3),
        refused(SYS_fchmodat, 2),
        refused(SYS_fchmodat2, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
    };
    const sock_fprog filter{sizeof program / sizeof program[0], program};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
        || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
        return QStringLiteral("no system call filter: %1").arg(qt_error_string(errno));
    return QString();
}

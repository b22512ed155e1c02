/* Runs a command where 32-bit code cannot run, as on a kernel without 32-bit support: a
   seccomp filter kills any process that makes a system call other than an x86_64 one (a
   32-bit program dies at its first call). Needs no privileges. For trying the tests'
   fallback on a machine that does run 32-bit code:
     scripts/without-32-bit.sh make test */
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s COMMAND [ARG...]\n", argv[0]);
        return 2;
    }
    struct sock_filter Filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
    };
    struct sock_fprog Program = {sizeof Filter / sizeof Filter[0], Filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Program) != 0) {
        perror("without-32-bit: seccomp");
        return 2;
    }
    execvp(argv[1], argv + 1);
    perror("without-32-bit: exec");
    return 127;
}

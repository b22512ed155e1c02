/* Loaded into every 32-bit Wine process that runs under qemu-i386 (LD_PRELOAD), to mend two
   ways in which qemu-user 7.2 differs from a kernel that runs 32-bit code. Built freestanding
   (gcc -m32 -shared -nostdlib), so that no 32-bit C library is needed to build it; the few
   libc symbols it calls are bound when it is loaded. */
typedef unsigned int u32;

extern int* __errno_location(void);
extern void* dlsym(void* handle, const char* name);
extern int unsetenv(const char* name);
#define RTLD_NEXT ((void*)-1)
#define MAP_FIXED_NOREPLACE 0x100000
#define EEXIST 17
#define SA_SIGINFO 4

static long Syscall6(long nr, long a, long b, long c, long d, long e, long f) {
    long ret;
    long first[2] = {a, f};
    /* ebx and ebp carry the first and sixth arguments; both are saved around the call. */
    __asm__ volatile("push %%ebp\n\tpush %%ebx\n\tmov 4(%%ebx), %%ebp\n\tmov (%%ebx), %%ebx\n\t"
                     "int $0x80\n\tpop %%ebx\n\tpop %%ebp"
                     : "=a"(ret)
                     : "0"(nr), "b"(first), "c"(b), "d"(c), "S"(d), "D"(e)
                     : "memory");
    return ret;
}

/* qemu hands the library to each 32-bit process it starts; a 64-bit child must not get it. */
__attribute__((constructor)) static void Loaded(void) { unsetenv("LD_PRELOAD"); }

/* A range that is taken must be refused, not placed elsewhere: Wine probes its address
   space this way, and an answer elsewhere makes it probe 64 KB at a time. */
static void* Map(void* addr, u32 len, int prot, int flags, int fd, unsigned long long off) {
    if (off & 4095) {
        *__errno_location() = 22;
        return (void*)-1;
    }
    long ret = Syscall6(192, (long)addr, (long)len, prot, flags, fd, (long)(off >> 12));
    if ((unsigned long)ret >= (unsigned long)-4095) {
        *__errno_location() = (int)-ret;
        return (void*)-1;
    }
    if ((flags & MAP_FIXED_NOREPLACE) && (void*)ret != addr) {
        Syscall6(91, ret, (long)len, 0, 0, 0, 0);
        *__errno_location() = EEXIST;
        return (void*)-1;
    }
    return (void*)ret;
}

void* mmap(void* addr, u32 len, int prot, int flags, int fd, long off) {
    return Map(addr, len, prot, flags, fd, (unsigned long long)(unsigned long)off);
}

void* mmap64(void* addr, u32 len, int prot, int flags, int fd, long long off) {
    return Map(addr, len, prot, flags, fd, (unsigned long long)off);
}

/* Signals arrive with the trap number -1; Wine's fault handler decides by it, so it gets
   the number the kernel would have given. */
typedef void (*Handler)(int, void*, void*);
struct Action { /* glibc's struct sigaction on i386 */
    Handler handler;
    u32 mask[32];
    int flags;
    void (*restorer)(void);
};
static Handler Originals[65];

enum { TrapnoOffset = 20 + 12 * 4 };

static int TrapFor(int sig, int code) {
    switch (sig) {
    case 4: return 6;                          /* SIGILL: invalid opcode */
    case 5: return code == 2 ? 1 : 3;          /* SIGTRAP: single step, else int3 */
    case 7: return 17;                         /* SIGBUS: alignment check */
    case 8:                                    /* SIGFPE */
        if (code == 1) return 0;               /* integer divide by zero */
        if (code == 2) return 4;               /* integer overflow */
        return 16;                             /* x87 error */
    case 11: return code == 1 || code == 2 ? 14 : 13; /* page fault, else protection */
    default: return 0;
    }
}

static void Trampoline(int sig, void* info, void* context) {
    int* trapno = (int*)((char*)context + TrapnoOffset);
    if (*trapno == -1) *trapno = TrapFor(sig, info ? ((int*)info)[2] : 0);
    if (sig > 0 && sig < 65 && Originals[sig]) Originals[sig](sig, info, context);
}

int sigaction(int sig, const struct Action* act, struct Action* old) {
    static int (*real)(int, const struct Action*, struct Action*);
    if (!real) real = (int (*)(int, const struct Action*, struct Action*))dlsym(RTLD_NEXT, "sigaction");
    struct Action mine;
    Handler before = sig > 0 && sig < 65 ? Originals[sig] : 0;
    if (act && sig > 0 && sig < 65 && (act->flags & SA_SIGINFO) && (unsigned long)act->handler > 1) {
        mine = *act;
        Originals[sig] = act->handler;
        mine.handler = Trampoline;
        act = &mine;
    }
    int ret = real(sig, act, old);
    if (ret == 0 && old && old->handler == Trampoline) old->handler = before;
    return ret;
}

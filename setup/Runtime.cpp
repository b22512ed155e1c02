// The product's programs start here instead of in a C runtime DLL: Windows 95 as it comes has
// no MSVCRT.DLL, and a missing DLL stops a program before its first instruction. What the
// programs, the compiler and the C++ library need of a C runtime is here, over kernel32
// alone: the start-up, the heap, exit functions, and the memory and string functions.
// Compiled as plain code, without builtins: the compiler would otherwise turn these loops
// into calls of the very functions they define.
#include <windows.h>

#include <cstddef>
#include <cstdint>

extern "C" {

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int);

// The C++ runtime takes its locks and thread-local data through Win32 (the value the MinGW
// runtime gives it); they need nothing from here.
int _CRT_MT = 1;

// The programs run one thread and end with the process: no thread-local value needs a
// destructor at the end of a thread.
int __mingwthr_key_dtor(DWORD, void (*)(void*)) {
    return 0;
}

void* malloc(size_t Size) {
    return HeapAlloc(GetProcessHeap(), 0, Size);
}

void free(void* Block) {
    if (Block) HeapFree(GetProcessHeap(), 0, Block);
}

void* calloc(size_t Count, size_t Size) {
    if (Size && Count > SIZE_MAX / Size) return nullptr;
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, Count * Size);
}

void* realloc(void* Block, size_t Size) {
    if (!Block) return malloc(Size);
    if (!Size) {
        free(Block);
        return nullptr;
    }
    return HeapReAlloc(GetProcessHeap(), 0, Block, Size);
}

void* memcpy(void* To, const void* From, size_t Size) {
    void* const Result = To;
    asm volatile("rep movsb" : "+D"(To), "+S"(From), "+c"(Size) : : "memory");
    return Result;
}

void* memmove(void* To, const void* From, size_t Size) {
    auto* const Out = static_cast<unsigned char*>(To);
    const auto* const In = static_cast<const unsigned char*>(From);
    if (Out <= In || Out >= In + Size) return memcpy(To, From, Size);
    // The ranges overlap with the target above: from the end down.
    while (Size) {
        --Size;
        Out[Size] = In[Size];
    }
    return To;
}

void* memset(void* To, int Value, size_t Size) {
    void* const Result = To;
    asm volatile("rep stosb" : "+D"(To), "+c"(Size) : "a"(Value) : "memory");
    return Result;
}

int memcmp(const void* A, const void* B, size_t Size) {
    const auto* Left = static_cast<const unsigned char*>(A);
    const auto* Right = static_cast<const unsigned char*>(B);
    for (; Size; --Size, ++Left, ++Right)
        if (*Left != *Right) return *Left - *Right;
    return 0;
}

void* memchr(const void* Bytes, int Value, size_t Size) {
    const auto* At = static_cast<const unsigned char*>(Bytes);
    for (; Size; --Size, ++At)
        if (*At == static_cast<unsigned char>(Value)) return const_cast<unsigned char*>(At);
    return nullptr;
}

size_t strlen(const char* Text) {
    const char* End = Text;
    while (*End)
        ++End;
    return static_cast<size_t>(End - Text);
}

int strncmp(const char* A, const char* B, size_t Size) {
    for (; Size; --Size, ++A, ++B) {
        const auto Left = static_cast<unsigned char>(*A), Right = static_cast<unsigned char>(*B);
        if (Left != Right || !Left) return Left - Right;
    }
    return 0;
}

int strcmp(const char* A, const char* B) {
    return strncmp(A, B, SIZE_MAX);
}

// Functions to call at the end, newest first.
struct TExitFunction {
    void (*Function)();
    TExitFunction* Next;
};
TExitFunction* ExitFunctions;

int atexit(void (*Function)()) {
    auto* const Entry = static_cast<TExitFunction*>(malloc(sizeof(TExitFunction)));
    if (!Entry) return -1;
    Entry->Function = Function;
    Entry->Next = ExitFunctions;
    ExitFunctions = Entry;
    return 0;
}

void exit(int Code) {
    while (TExitFunction* const Entry = ExitFunctions) {
        ExitFunctions = Entry->Next;
        Entry->Function();
        free(Entry);
    }
    ExitProcess(static_cast<UINT>(Code));
}

// The exit code the C runtime's abort gives.
void abort() {
    ExitProcess(3);
}

// The linker gathers the static constructors between a -1 and a 0; they run last to first,
// as the compiler's own start-up runs them.
extern void (*__CTOR_LIST__[])();

// The entry point of a GUI program. Windows 95 enters with a stack aligned to 4 bytes only.
__attribute__((force_align_arg_pointer)) void WinMainCRTStartup() {
    size_t Count = 0;
    while (__CTOR_LIST__[Count + 1])
        ++Count;
    for (; Count; --Count)
        __CTOR_LIST__[Count]();

    // WinMain's command line: what follows the program's name and its blanks.
    const char* Tail = GetCommandLineA();
    for (bool Quoted = false; *Tail > ' ' || (*Tail && Quoted); ++Tail)
        if (*Tail == '"') Quoted = !Quoted;
    while (*Tail && *Tail <= ' ')
        ++Tail;
    STARTUPINFOA Start = {};
    Start.cb = sizeof Start;
    GetStartupInfoA(&Start);
    const int Show = Start.dwFlags & STARTF_USESHOWWINDOW ? Start.wShowWindow : SW_SHOWDEFAULT;
    exit(WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(Tail), Show));
}

} // extern "C"

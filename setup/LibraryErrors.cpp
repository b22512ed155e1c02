// SETUP.EXE's own versions of the library's error raisers (a string too long, an index out
// of range, no memory) and of its terminate handler. The library's versions build
// std::logic_error and friends, which link its copy-on-write string, and the verbose handler
// brings stdio: about 50 KB of SETUP.EXE for errors that GuardDialog reports the same way.
// Linked into the product executables only; the test programs keep the library's.
#include <cstdlib>
#include <new>

#include "setup/Failure.h"

namespace {

const char* const LibraryErrorText = "An internal error occurred.";

} // namespace

namespace std {

void __throw_logic_error(const char*) {
    throw ESetupError(LibraryErrorText);
}
void __throw_length_error(const char*) {
    throw ESetupError(LibraryErrorText);
}
void __throw_out_of_range(const char*) {
    throw ESetupError(LibraryErrorText);
}
void __throw_out_of_range_fmt(const char*, ...) {
    throw ESetupError(LibraryErrorText);
}
void __throw_invalid_argument(const char*) {
    throw ESetupError(LibraryErrorText);
}
void __throw_bad_alloc() {
    throw std::bad_alloc();
}
void __throw_bad_array_new_length() {
    throw std::bad_alloc();
}

} // namespace std

namespace __gnu_cxx {

// A GUI program has no console for the verbose handler's message.
void __verbose_terminate_handler() {
    std::abort();
}

} // namespace __gnu_cxx

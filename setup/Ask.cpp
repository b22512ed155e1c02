/*
 * Turns WM_QUIT messages that reach a modal step into a cancel. TakeQuit empties the queue of them
 * and records the quit in the shared flags, and AskUser passes the quit on to the dialog around
 * it.
 */
#include "setup/Ask.h"

#include "setup/ProceedFlag.h"

bool QuitArrived = false;
bool SessionEnding = false;

bool TakeQuit() {
    MSG Message;
    bool Taken = false;
    // Closing the backdrop posts two: one for the close, one for the destruction.
    while (PeekMessageA(&Message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        Taken = true;
    if (Taken) {
        QuitArrived = true;
        ProceedFlag = 0;
    }
    return Taken;
}

void DropQuit() {
    MSG Message;
    while (PeekMessageA(&Message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

int AskUser(HWND Owner, const std::string& Text, const std::string& Caption, UINT Type) {
    if (SessionEnding) return AnswerQuit;
    const int Answer = MessageBoxA(Owner, Text.c_str(), Caption.c_str(), Type);
    if (!TakeQuit()) return Answer;
    // TakeQuit removed every quit from the queue, so one is posted again for the enclosing
    // dialog's own loop to end on.
    PostQuitMessage(0);
    return AnswerQuit;
}

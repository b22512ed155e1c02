// Questions and quit messages. A WM_QUIT that reaches a modal loop ends it: the loop posts
// the quit again and returns the dialog's result as it stood, IDOK under Wine, whatever
// the buttons. A quit is never an answer, so every modal step and question notes it here
// and the run ends as a cancel would at that point.
#pragma once

#include <windows.h>

#include <string>

// Set once a quit has ended a modal loop of the running dialog step; the dialog chain ends as
// cancelled. Cleared as each step begins.
extern bool QuitArrived;

// Set when the user's session ends: AskUser then shows nothing and answers AnswerQuit.
extern bool SessionEnding;

// What AskUser returns when a quit ended the question: no button's id.
constexpr int AnswerQuit = 0;

// Removes the WM_QUITs waiting in the queue; true when there was one (QuitArrived then set,
// and a running phase stops at its next check).
bool TakeQuit();

// MessageBoxA, or AnswerQuit when a quit ended it. The quit is posted again, so that the
// dialog around the question ends as well.
// Removes the WM_QUITs waiting in the queue without taking them as a cancel: a progress
// phase loses a quit while it runs, and also one that comes after its last pump.
void DropQuit();

int AskUser(HWND Owner, const std::string& Text, const std::string& Caption, UINT Type);

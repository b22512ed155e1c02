// The setup sequence: start-up, the five dialog steps, the finishing steps or the abort
// path, and tear-down.
#pragma once

#include <windows.h>

struct TDialogStep {
    const char* Template;
    DLGPROC Procedure;
};

// The chain that RunSetup runs. The program's own steps are filled in; tests replace them
// with procedures of their own to drive the sequence.
struct TSetupSteps {
    TDialogStep Dialogs[5];
    void (*CreateShortcut)();
    void (*WriteUninstall)();
    void (*Launch)();
};

extern TSetupSteps SetupSteps;

// Runs the whole installation; returns the process's exit code, 0 on every path.
int RunSetup();

// True when another copy of the setup runs already: that copy is brought to the front, and
// this one should end without a window of its own. A second copy (a double click again while
// the floppy is slow) would install into the same folder with an archive of its own.
bool HandedToRunningCopy();

// The end of the user's session, answered alike by the backdrop and every dialog.
// WM_QUERYENDSESSION: false while copying or unpacking runs, which the user can cancel.
bool SessionMayEnd();
// WM_ENDSESSION: when the session does end, leaves the machine as the run's own end at that
// point would, without a word, and ends the process.
void OnEndSession(bool Ending);

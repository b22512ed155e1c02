// The two progress dialogs, their meter and the message pump of a running phase.
#pragma once

#include <windows.h>

#include <cstdint>

#include "screens/MeterMath.h"

constexpr UINT UM_STARTWORK = 32000;

// The work that a progress dialog runs on UM_STARTWORK. The program's own phases are set;
// tests put in phases of their own.
using TPhaseProc = void (*)(HWND Dialog);
extern TPhaseProc CopyingPhase;   // GatherVolumes
extern TPhaseProc UnpackingPhase; // UnpackPackage
// Set when the open progress dialog's phase has run to its end with ProceedFlag 1; a quit
// that comes after that is lost, as one during the phase is. The sequence clears it before
// each step.
extern bool PhaseCompleted;
// True while a progress dialog's phase runs, its questions included: the session must not
// end under a half-copied archive or a half-written main program.
extern bool PhaseRunning;

INT_PTR CALLBACK CopyingDlgProc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam);
INT_PTR CALLBACK UnpackingDlgProc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam);

void OpenMeter(HWND Dialog);
void DrawMeter(int32_t Done, int32_t Total, TMeterRule Rule = TMeterRule::Always);
void CloseMeter();
void PumpMessages();

extern int32_t MeterPercent;
extern int32_t LastDrawnPercent;

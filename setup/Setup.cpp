#include "setup/Setup.h"

#include <cstdlib>

#include "package/Unpack.h"
#include "screens/Backdrop.h"
#include "screens/Destination.h"
#include "screens/Group.h"
#include "screens/License.h"
#include "screens/Progress.h"
#include "setup/Ask.h"
#include "setup/Config.h"
#include "setup/Failure.h"
#include "setup/Paths.h"
#include "setup/RunState.h"
#include "shell/Shortcut.h"
#include "shell/Uninstall.h"

TSetupSteps SetupSteps = {
    {{"Main", DestinationDlgProc},
     {"License", LicenseDlgProc},
     {"IProgress", CopyingDlgProc},
     {"Progress", UnpackingDlgProc},
     {"Group", GroupDlgProc}},
    CreateStartMenuShortcut,
    WriteUninstallEntry,
    LaunchProduct,
};

std::string StepFailure;

void NoteStepFailure(const char* What) {
    if (StepFailure.empty()) StepFailure = What;
    ProceedFlag = 0; // a phase that is still running must stop at its next check
}

namespace {

const char* const BackdropClass = "MQSetUp";

enum class TTemplate { Missing, Ran };

// Runs one dialog step; Missing when its template is not among the resources.
TTemplate RunDialogStep(HINSTANCE Instance, const TDialogStep& Step) {
    HRSRC Found = FindResourceA(Instance, Step.Template, RT_DIALOG);
    HGLOBAL Loaded = Found ? LoadResource(Instance, Found) : nullptr;
    if (!Loaded) return TTemplate::Missing;
    // What a step notes of its end belongs to that step alone: a quit taken at a question of
    // one step must not turn the next step's OK into a cancel.
    PhaseCompleted = false;
    QuitArrived = false;
    StepResult = static_cast<int32_t>(
        DialogBoxParamA(Instance, Step.Template, BackdropWindow, Step.Procedure, 0));
    FreeResource(Loaded);
    // A quit that reaches a progress dialog after its phase ran to its end (between the
    // phase's last pump and the dialog's end) is lost, as one during the phase is.
    if (PhaseCompleted) {
        DropQuit();
        return TTemplate::Ran;
    }
    // Anywhere else a quit ends the dialog with whatever result it held (IDOK under Wine):
    // a cancel.
    TakeQuit();
    if (QuitArrived) StepResult = 0;
    return TTemplate::Ran;
}

// A quit that ended the run was taken as its cancel; the closing messages still wait for
// the user's OK, instead of ending at once on the quit posted again. A closed backdrop is
// gone: the message then stands on its own.
void Tell(const std::string& Text) {
    TakeQuit();
    const HWND Owner = IsWindow(BackdropWindow) ? BackdropWindow : nullptr;
    MessageBoxA(Owner, Text.c_str(), ProductName.c_str(), MB_OK);
}

void DeleteIfExists(const std::string& Path) {
    if (FileExists(Path)) DeleteFileA(Path.c_str()); // not tested: the message follows anyway
}

// Where the run stands, for an end of the session: before the product's files are all in
// place, the abort clean-up; after, the uninstall entry if it is not written yet.
bool ProductInPlace = false;
bool UninstallWritten = false;

void RemoveRunFiles() {
    if (ArchiveCreated) DeleteIfExists(PathJoin(DestDir, ArchiveName));
    if (MainExeCreated) DeleteIfExists(PathJoin(DestDir, MainExeName));
}

// The files go before any message: a session that ends at one must not keep them.
void AbortPath() {
    RemoveRunFiles();
    if (!StepFailure.empty()) Tell(StepFailure);
    Tell(MsgTerminated);
}

void FinishingSteps() {
    if (StepResult == 1) SetupSteps.CreateShortcut();
    SetupSteps.WriteUninstall();
    UninstallWritten = true;
    // A quit that the group dialog took as its Cancel must not end the question at once;
    // a quit at the question is a No.
    TakeQuit();
    if (AskUser(nullptr, MsgInstalled + ProductName + "?", ProductName, MB_YESNO) == IDYES)
        SetupSteps.Launch();
}

// Steps 1 to 5 with the decision table; false when the run ends silently (no destination
// template), true when the finishing steps or the abort path follow.
bool RunDialogChain(HINSTANCE Instance) {
    for (int Step = 0; Step < 5; ++Step) {
        if (RunDialogStep(Instance, SetupSteps.Dialogs[Step]) == TTemplate::Missing) {
            if (Step == 0) return false;
            if (Step == 1) continue; // no agreement: straight to copying
            SetupAborted = true;
            return true;
        }
        if (!StepFailure.empty()) {
            SetupAborted = true;
            return true;
        }
        if (Step < 4 && StepResult != 1) {
            SetupAborted = true;
            return true;
        }
        if (Step == 3) ProductInPlace = true; // unpacking has run to its end
    }
    return true;
}

} // namespace

bool HandedToRunningCopy() {
    // Held until the process ends. No backslash in the name: Windows 95 refuses one.
    if (!CreateMutexA(nullptr, FALSE, "Pictavorn Setup") || GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    // The running copy's backdrop, and in front of it the dialog or message it shows. Before
    // its backdrop exists there is nothing to show yet: its first dialog comes to the front.
    if (const HWND Running = FindWindowA(BackdropClass, nullptr)) {
        const HWND Front = GetLastActivePopup(Running);
        if (IsIconic(Front)) ShowWindow(Front, SW_RESTORE);
        SetForegroundWindow(Front);
    }
    return true;
}

bool SessionMayEnd() {
    return !PhaseRunning;
}

// The windows that receive these messages go with the process, so nothing may be asked:
// AskUser shows nothing from here on.
void OnEndSession(bool Ending) {
    if (!Ending) return; // someone declined: the run goes on as it was
    SessionEnding = true;
    if (!ProductInPlace)
        RemoveRunFiles();
    else if (!UninstallWritten)
        SetupSteps.WriteUninstall(); // the product stays installed, so it can be removed
    ExitProcess(0);
}

int RunSetup() {
    // An empty or unready floppy drive answers the file calls with an error instead of the
    // system's own box: the setup's disk prompt is the one question the user gets.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    WNDCLASSA Class = {};
    Class.style = CS_PARENTDC;
    Class.lpfnWndProc = BackdropWndProc;
    Class.lpszClassName = BackdropClass;

    char OwnPath[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, OwnPath, MAX_PATH);
    SourceDir = DirectoryPart(OwnPath);

    InBuffer = static_cast<uint8_t*>(std::malloc(DecoderBufferSize));
    OutBuffer = static_cast<uint8_t*>(std::malloc(DecoderBufferSize));
    ReadBlockProc = ReadArchiveBlock;
    WriteBlockProc = WriteOutputBlock;
    ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    ScreenHeight = GetSystemMetrics(SM_CYSCREEN);

    const HINSTANCE Instance = GetModuleHandleA(nullptr);
    Class.hInstance = Instance;
    RegisterClassA(&Class);
    BackdropWindow =
        CreateWindowExA(0, BackdropClass, "Installation", 0x90000000, 0, 0, ScreenWidth,
                        ScreenHeight, nullptr, nullptr, Instance, nullptr);
    LogoBitmap = LoadBitmapA(Instance, "logo");
    GetWindowsDirectoryA(WindowsDir, sizeof WindowsDir);
    SetupAborted = false;

    if (RunDialogChain(Instance)) {
        if (SetupAborted) {
            AbortPath();
        } else {
            FinishingSteps();
        }
    }

    std::free(InBuffer);
    InBuffer = nullptr;
    std::free(OutBuffer);
    OutBuffer = nullptr;
    return 0;
}

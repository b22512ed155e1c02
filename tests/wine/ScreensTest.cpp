// The real dialog procedures on the real templates, in front of a real backdrop window:
// each case runs a dialog modally and acts inside its modal loop through steps posted to
// the dialog itself, while a hook records and answers every message box.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../robot/ShotRequest.h"
#include "screens/Backdrop.h"
#include "screens/Destination.h"
#include "screens/Group.h"
#include "screens/License.h"
#include "screens/MeterMath.h"
#include "screens/Progress.h"
#include "setup/Config.h"
#include "setup/PathText.h"
#include "setup/RunState.h"
#include "tests/unit/MeterCases.h"

namespace {

// ---- running a dialog ------------------------------------------------------------------

using TStepProc = std::function<void(HWND)>;

// Private message that carries the step chain; it lies in the WM_APP range, and Shot pumps every
// message except this one so that no step is run from inside another.
constexpr UINT WM_NEXTSTEP = WM_APP + 7;
// Differs from the 0 and 1 that the dialogs are expected to end with, so a result of StayedOpen
// shows that the dialog procedure itself never ended the dialog and only the final EndStayedOpen
// step did.
constexpr INT_PTR StayedOpen = 99; // the last step ends the dialog with this
// Timer id that StepDialog handles itself and never passes on to the dialog procedure under test.
constexpr UINT_PTR WatchdogTimer = 77;

// State of one modal run. StepDialog reaches it through the global Running, because RunDialog
// passes 0 as the dialog's init parameter.
struct TDialogRun {
    DLGPROC Procedure;
    // Run in order, one for each WM_NEXTSTEP; Next is the index of the step to run next.
    std::vector<TStepProc> Steps;
    size_t Next = 0;
    // Counts how many times in a row the pending step has been put off; it goes back to 0 whenever
    // a step runs, and once it reaches 10000 the step runs anyway.
    int Deferred = 0;
    // Set at WM_INITDIALOG so that the hook can tell the dialog under test apart from message
    // boxes, which share its window class.
    HWND Dialog = nullptr;
};
// Number of message boxes that the hook has answered but not yet seen destroyed; StepDialog puts
// off every step while this is above zero.
int OpenBoxes = 0;
// Points at the TDialogRun on RunDialog's stack only while a dialog runs, and is null otherwise;
// the hook checks it for null before it reads Dialog.
TDialogRun* Running = nullptr;

// Each step runs after everything that the steps before it posted has been handled.
INT_PTR CALLBACK StepDialog(HWND Dialog, UINT Message, WPARAM WParam, LPARAM LParam) {
    // A step runs only when no box is open and none of the Waiting kinds of input is queued;
    // otherwise the step message goes back to the end of the queue, so everything ahead of it is
    // handled first.
    if (Message == WM_NEXTSTEP) {
        // Not while a message box is open or anything else waits: what the steps before
        // set going must have run its course. (Wine keeps QS_MOUSEMOVE set for good.)
        const UINT Waiting = QS_KEY | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_SENDMESSAGE;
        // The high word of GetQueueStatus holds the kinds of input that are currently in the
        // queue, limited to Waiting; QS_MOUSEMOVE is left out, so Wine's lasting flag cannot hold
        // the chain forever.
        const bool Busy = OpenBoxes > 0 || HIWORD(GetQueueStatus(Waiting)) != 0;
        // After 10000 postponements in a row the step runs regardless, so a queue that never
        // empties cannot stall a test.
        if (Busy && ++Running->Deferred < 10000) {
            PostMessageA(Dialog, WM_NEXTSTEP, 0, 0);
            return TRUE;
        }
        Running->Deferred = 0;
        // A step may end the dialog itself. The chain is continued only while steps remain, so the
        // last step posts nothing further.
        Running->Steps[Running->Next++](Dialog);
        if (Running->Next < Running->Steps.size()) PostMessageA(Dialog, WM_NEXTSTEP, 0, 0);
        return TRUE;
    }
    // Fires 20000 ms after WM_INITDIALOG. It records a failure and ends the dialog with -99, so
    // the rest of the test still runs.
    if (Message == WM_TIMER && WParam == WatchdogTimer) {
        ADD_FAILURE() << "the dialog was still open after 20 s";
        EndDialog(Dialog, -99);
        return TRUE;
    }
    // Dialog is stored before the real procedure sees WM_INITDIALOG, so a message box opened
    // during initialisation is already told apart from the dialog.
    if (Message == WM_INITDIALOG) {
        Running->Dialog = Dialog;
        SetTimer(Dialog, WatchdogTimer, 20000, nullptr);
    }
    // Every message the wrapper does not consume goes to the procedure under test, and its result
    // is returned unchanged.
    const INT_PTR Result = Running->Procedure(Dialog, Message, WParam, LParam);
    // The first step is posted only after the procedure has set up the controls and the focus.
    // With no steps at all, as in the progress phase tests, the dialog runs entirely on its own
    // procedure.
    if (Message == WM_INITDIALOG && !Running->Steps.empty())
        PostMessageA(Dialog, WM_NEXTSTEP, 0, 0);
    return Result;
}

// Returns the value that EndDialog was given, or -99 from the watchdog. The backdrop owns the
// dialog, and Running refers to this run only for as long as DialogBoxParamA is in its modal loop.
INT_PTR RunDialog(const char* Template, DLGPROC Procedure, std::vector<TStepProc> Steps) {
    // Aggregate initialisation leaves Next, Deferred and Dialog at their defaults of 0, 0 and
    // null.
    TDialogRun Run{Procedure, std::move(Steps)};
    Running = &Run;
    const INT_PTR Result =
        DialogBoxParamA(GetModuleHandleA(nullptr), Template, BackdropWindow, StepDialog, 0);
    // Cleared so that the hook no longer excludes the handle of the closed dialog.
    Running = nullptr;
    return Result;
}

// ---- message boxes ---------------------------------------------------------------------

std::vector<std::string> Boxes; // owner|caption|text, and |icon when it has one
// Each box takes the front answer. With Answers empty, a box that has a Yes button gets No, so an
// unplanned confirmation is declined.
std::vector<int> Answers;       // taken in order; a box with nothing left gets No or OK
// The CBT hook handle, set by the environment; AnswerBoxes passes it to CallNextHookEx.
HHOOK Hook = nullptr;

// Boxes that are answered and still alive. A box can be activated again, and this list keeps it
// from being counted twice in OpenBoxes; its destruction is matched here too.
std::vector<HWND> Answered;

// CBT hook on the test thread. Every activated dialog-class window other than the running dialog
// is recorded and answered with a posted button click.
LRESULT CALLBACK AnswerBoxes(int Code, WPARAM WParam, LPARAM LParam) {
    const HWND Box = reinterpret_cast<HWND>(WParam);
    const auto Known = std::find(Answered.begin(), Answered.end(), Box);
    // A known box leaves the count when it is destroyed, which lets StepDialog run the next step.
    if (Code == HCBT_DESTROYWND && Known != Answered.end()) {
        Answered.erase(Known);
        --OpenBoxes;
    }
    char Class[32] = {};
    // The standard dialog class name, which message boxes use. The running dialog has the same
    // class and is excluded by its handle.
    if (Code == HCBT_ACTIVATE && GetClassNameA(Box, Class, sizeof Class) &&
        std::string(Class) == "#32770" && (!Running || Box != Running->Dialog)) {
        char Caption[256] = {}, Text[1024] = {};
        GetWindowTextA(Box, Caption, sizeof Caption);
        // The message text is read from the box's control with id 0xFFFF; a longer text comes back
        // cut at 1023 characters.
        GetDlgItemTextA(Box, 0xFFFF, Text, sizeof Text);
        const HWND Owner = GetWindow(Box, GW_OWNER);
        // Record format: "none" or "owned", then the caption, then the text, and "|icon" when the
        // box has control 20. Tests compare whole records, such as Confirmation.
        Boxes.push_back(std::string(!Owner ? "none" : "owned") + "|" + Caption + "|" + Text +
                        (GetDlgItem(Box, 20) ? "|icon" : ""));
        // Every activation pushes a record and takes an answer, even when the box is already
        // known.
        int Answer = GetDlgItem(Box, IDYES) ? IDNO : IDOK;
        if (!Answers.empty()) {
            Answer = Answers.front();
            Answers.erase(Answers.begin());
        }
        // The click is posted rather than sent, so the box handles it from its own modal loop once
        // activation is done.
        PostMessageA(Box, WM_COMMAND, MAKEWPARAM(Answer, BN_CLICKED), 0);
        if (Known == Answered.end()) {
            Answered.push_back(Box);
            ++OpenBoxes;
        }
    }
    // The hook always passes the event on and never cancels activation or destruction.
    return CallNextHookEx(Hook, Code, WParam, LParam);
}

// Expected record of the exit confirmation: it has no owner and no icon.
const std::string Confirmation =
    "none|Exit Pictavorn|Do you really want to terminate the Setup program?";

// ---- what a step looks at --------------------------------------------------------------

std::string Text(HWND Window) {
    // Text longer than 8191 characters is cut to fit the buffer.
    char Buffer[8192] = {};
    GetWindowTextA(Window, Buffer, sizeof Buffer);
    return Buffer;
}

std::string ControlText(HWND Dialog, int Id) {
    return Text(GetDlgItem(Dialog, Id));
}

int FocusId(HWND Dialog) {
    const HWND Focus = GetFocus();
    // Gives -2 when the focus is on no child of the dialog, for example on the dialog itself or on
    // another window.
    return Focus && GetParent(Focus) == Dialog ? GetDlgCtrlID(Focus) : -2;
}

// The dialog's rectangle against the middle of the whole screen.
void ExpectCentred(HWND Dialog, const char* Name) {
    // Integer halving on both sides, so with a screen 1024 wide and a dialog 401 wide, left must
    // be 512 - 200 = 312.
    RECT Rect = {};
    GetWindowRect(Dialog, &Rect);
    const int Width = Rect.right - Rect.left, Height = Rect.bottom - Rect.top;
    // ScreenWidth and ScreenHeight are filled in by the environment's SetUp from the system
    // metrics.
    EXPECT_EQ(Rect.left, ScreenWidth / 2 - Width / 2) << Name;
    EXPECT_EQ(Rect.top, ScreenHeight / 2 - Height / 2) << Name;
}

void PostKey(HWND Dialog, UINT Key) {
    // Posted to the focused control, as real key input would be delivered. Because the keys are
    // posted, QS_POSTMESSAGE holds the next step back until the dialog's loop has handled them.
    const HWND Target = GetFocus() ? GetFocus() : Dialog;
    // lParam holds a repeat count of 1 and the scan code in bits 16 to 23; the key-up also sets
    // bits 30 and 31, meaning the key was down and is being released.
    const LPARAM Scan = static_cast<LPARAM>(MapVirtualKeyA(Key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageA(Target, WM_KEYDOWN, Key, 1 | Scan);
    PostMessageA(Target, WM_KEYUP, Key, 1 | Scan | 0xC0000000);
}

// Enter and Escape go through the dialog's modal loop, which turns them into its default button
// and IDCANCEL.
const TStepProc PressEnter = [](HWND Dialog) { PostKey(Dialog, VK_RETURN); };
const TStepProc PressEscape = [](HWND Dialog) { PostKey(Dialog, VK_ESCAPE); };
const TStepProc EndStayedOpen = [](HWND Dialog) { EndDialog(Dialog, StayedOpen); };

// BM_CLICK is posted, so the click happens in the dialog's loop. A message box it opens then holds
// the following step back through OpenBoxes.
TStepProc Click(int Id) {
    return [Id](HWND Dialog) { PostMessageA(GetDlgItem(Dialog, Id), BM_CLICK, 0, 0); };
}

// Sets the text directly, with no key events. The tests still expect the box's capitals and its
// 254-character read limit to apply.
TStepProc Type(int Id, std::string Typed) {
    return [Id, Typed](HWND Dialog) { SetDlgItemTextA(Dialog, Id, Typed.c_str()); };
}

// Lets the window surfaces reach the X screen, then asks for a screenshot when someone
// serves them (serve-shots.sh); without one the tests run all the same.
TStepProc Shot(std::string Name) {
    // Skipped when PV_SHOTS is unset; the value itself is never used here.
    return [Name](HWND Dialog) {
        char Dir[MAX_PATH];
        if (!GetEnvironmentVariableA("PV_SHOTS", Dir, sizeof Dir)) return;
        // Forces the dialog and its children to paint now, before the pump below gives the X
        // server time.
        RedrawWindow(Dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        // Paints and exposures for a while, every message but the next step's.
        for (int Round = 0; Round < 8; ++Round) {
            MSG Message;
            // The two peeks together remove every message except WM_NEXTSTEP, which stays queued,
            // so the next step cannot run from inside this one.
            while (PeekMessageA(&Message, nullptr, 0, WM_NEXTSTEP - 1, PM_REMOVE) ||
                   PeekMessageA(&Message, nullptr, WM_NEXTSTEP + 1, 0xFFFFFFFF, PM_REMOVE)) {
                TranslateMessage(&Message);
                DispatchMessageA(&Message);
            }
            // Eight rounds of 50 ms give about 400 ms of pumping before the shot is requested.
            Sleep(50);
        }
        std::string Error;
        EXPECT_TRUE(RequestShot(Name, Error)) << Error;
    };
}

std::string Upper(std::string Text) {
    // Converts the string in place; on an empty string the pointer is at the terminating NUL.
    CharUpperA(&Text[0]);
    return Text;
}

std::string TempFolder(const std::string& Name) {
    char Base[MAX_PATH];
    // GetTempPathA's result is joined with Name; TempFolder("") is used later to move the current
    // directory out of the test folders.
    GetTempPathA(MAX_PATH, Base);
    return PathJoin(Base, Name);
}

void RemoveFolder(const std::string& Path) {
    // Removes only empty folders. The result is ignored, so clearing a folder that does not exist
    // is harmless, which is how leftovers from earlier runs are cleared.
    RemoveDirectoryA(Path.c_str());
}

bool IsFolder(const std::string& Path) {
    const DWORD Attributes = GetFileAttributesA(Path.c_str());
    // False both when the path is missing and when it names a file.
    return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ---- the remembered destination --------------------------------------------------------

const char* const MakerKey = "Software\\Mirelquist";
const char* const ProductKey = "Software\\Mirelquist\\Pictavorn";
// The dialog's starting default; tests expect it shown in capitals.
const std::string InitialDefault = "C:\\Program Files\\Pictavorn";

void ForgetDestination() {
    // Deletes everything below the key, then the key itself; when the key is missing both calls
    // fail and nothing else happens.
    RegDeleteTreeA(HKEY_CURRENT_USER, MakerKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, MakerKey);
}

// Writes RegDir under the product key with a raw type, data and size, so rows can store odd
// values. An ASSERT failure here returns from this helper only.
void Remember(DWORD Type, const void* Data, DWORD Size) {
    HKEY Key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, ProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &Key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(Key, "RegDir", 0, Type, static_cast<const BYTE*>(Data), Size),
              ERROR_SUCCESS);
    RegCloseKey(Key);
}

void Remember(const std::string& Text) {
    // The size includes the terminating NUL, so "C:\x" is written as 5 bytes.
    Remember(REG_SZ, Text.c_str(), static_cast<DWORD>(Text.size() + 1));
}

bool KeyExists(const char* Path) {
    HKEY Key = nullptr;
    // Opened only for reading, to check that the key exists; it is closed again at once.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, Path, 0, KEY_READ, &Key) != ERROR_SUCCESS) return false;
    RegCloseKey(Key);
    return true;
}

// ---- the test program's own backdrop and hook ------------------------------------------

class ScreensEnvironment : public testing::Environment {
  public:
    // Runs once before all tests. It registers the backdrop class and creates a full-screen
    // backdrop that owns every dialog, then installs the hook. Each ASSERT here returns from SetUp
    // at the failing point.
    void SetUp() override {
        const HINSTANCE Instance = GetModuleHandleA(nullptr);
        ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
        ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
        WNDCLASSA Class = {};
        Class.style = CS_PARENTDC;
        Class.lpfnWndProc = BackdropWndProc;
        Class.hInstance = Instance;
        Class.lpszClassName = "MQSetUp";
        // The class name is registered once here; ClosingTheBackdropPostsQuit creates further
        // windows of the same class.
        ASSERT_TRUE(RegisterClassA(&Class));
        BackdropWindow =
            CreateWindowExA(0, "MQSetUp", "Installation", 0x90000000, 0, 0, ScreenWidth,
                            ScreenHeight, nullptr, nullptr, Instance, nullptr);
        ASSERT_TRUE(BackdropWindow);
        // Loaded from the test program's own resources into LogoBitmap, which is declared with the
        // backdrop.
        LogoBitmap = LoadBitmapA(Instance, "logo");
        ASSERT_TRUE(LogoBitmap);
        // A hook on this thread alone is enough, because every dialog and message box here runs on
        // this thread.
        Hook = SetWindowsHookExA(WH_CBT, AnswerBoxes, nullptr, GetCurrentThreadId());
        ASSERT_TRUE(Hook);
    }
    void TearDown() override {
        // Also removes any remembered destination left behind by the tests.
        UnhookWindowsHookEx(Hook);
        ForgetDestination();
    }
};

class Screens : public testing::Test {
  protected:
    // Boxes and Answers are emptied before each test, while OpenBoxes and Answered carry over.
    void SetUp() override {
        Boxes.clear();
        Answers.clear();
    }
};

} // namespace

// ---- destination -----------------------------------------------------------------------

TEST_F(Screens, DestinationOpensCentredWithItsTextsAndTheFocusInTheBox) {
    // Starts with nothing remembered, so the box opens with the default.
    ForgetDestination();
    DefaultDestDir = InitialDefault;
    std::string Caption, Prompt, Box, Ok, Cancel;
    int Focus = 0;
    // Answers the Cancel confirmation with Yes, which ends the dialog with 0 before EndStayedOpen
    // runs.
    Answers = {IDYES};
    const INT_PTR Result = RunDialog("Main", DestinationDlgProc,
                                     {[&](HWND Dialog) {
                                          Caption = Text(Dialog);
                                          Prompt = ControlText(Dialog, 0xFFFF);
                                          Box = ControlText(Dialog, 104);
                                          Ok = ControlText(Dialog, IDOK);
                                          Cancel = ControlText(Dialog, IDCANCEL);
                                          Focus = FocusId(Dialog);
                                          ExpectCentred(Dialog, "destination");
                                      },
                                      Shot("destination.png"), Click(IDCANCEL), EndStayedOpen});
    EXPECT_EQ(Caption, "Destination Directory");
    EXPECT_EQ(Prompt, "Please enter the drive and directory folder where you would like Pictavorn "
                      "to be located. To accept the default drive and directory simply press "
                      "ENTER.");
    EXPECT_EQ(Box, Upper(InitialDefault)); // the box turns letters into capitals
    EXPECT_EQ(Ok, "OK");
    EXPECT_EQ(Cancel, "Cancel");
    EXPECT_EQ(Focus, 104);
    EXPECT_EQ(Result, 0) << "a confirmed Cancel";
    EXPECT_EQ(Boxes, std::vector<std::string>({Confirmation}));
    // The maker's key is made on opening, and stays even after Cancel.
    EXPECT_TRUE(KeyExists(MakerKey));
    EXPECT_FALSE(KeyExists(ProductKey));
}

TEST_F(Screens, DestinationAcceptanceTable) {
    // The result of creating the folder is ignored, so a folder left over from an earlier run is
    // reused.
    const std::string Base = TempFolder("pv-dest");
    CreateDirectoryA(Base.c_str(), nullptr);
    const std::string Existing = PathJoin(Base, "EXISTING"), Fresh = PathJoin(Base, "FRESH");
    CreateDirectoryA(Existing.c_str(), nullptr);
    RemoveFolder(Fresh);
    const std::string NoParent = PathJoin(Base, "NO-PARENT\\CHILD");
    const std::string FreshRelative = PathJoin(Base, "FRESH-RELATIVE");
    RemoveFolder(FreshRelative);
    // Drops the backdrop's backslash after the drive letter, for example
    // "C:\T\pv-dest\FRESH-RELATIVE" becomes "C:T\pv-dest\FRESH-RELATIVE".
    const std::string Relative = FreshRelative.substr(0, 2) + FreshRelative.substr(3);
    // 300 characters: the box holds them, OK reads the first 254.
    std::string Long = PathJoin(Base, "L");
    // Padded with 'X' to exactly 300 characters.
    Long += std::string(300 - Long.size(), 'X');
    // What OK is expected to read: the first 254 characters, in the box's capitals.
    const std::string LongRead = Upper(Long.substr(0, 254));
    RemoveFolder(LongRead);
    // Every path the installation makes must fit into 259 characters: a table name of up to
    // 19 after the folder and its backslash.
    std::string Fits = PathJoin(Base, "F");
    // Exactly 239 characters, so 239 + 1 + 19 = 259; TooLong adds one more character, for 240.
    Fits += std::string(239 - Fits.size(), 'F');
    const std::string TooLong = Fits + "T";
    RemoveFolder(Fits);
    const std::string Refusal =
        "owned|Pictavorn|The folder name is too long.\r\nIt may have at most 239 characters.";

    // Rows use Missing to show that no RegDir value is written at all, as opposed to an empty one.
    const char* const Missing = nullptr;
    struct {
        const char* Name;
        const char* Remembered; // Missing: no "RegDir" value
        const char* Typed;      // nullptr: OK on what the box opened with
        bool Accepted;
        std::string DestDir;  // after OK, also when refused
        std::string Box = ""; // the one message shown, if any
    } Rows[] = {
        {"empty", Missing, "", false, ""},
        {"one character", Missing, "C", false, "C"},
        // a drive without its backslash is taken from its root
        {"drive and colon", Missing, "C:", true, "C:\\"},
        {"drive without its backslash", Missing, Relative.c_str(), true, Upper(FreshRelative)},
        {"network path", Missing, "\\\\server\\x", false, "\\\\SERVER\\X"},
        {"leading blank", Missing, " C:\\x", false, " C:\\X"},
        {"digit first", Missing, "1:\\x", false, "1:\\X"},
        {"300 characters remembered", Long.c_str(), nullptr, false, LongRead, Refusal},
        {"239 characters", Missing, Fits.c_str(), true, Upper(Fits)},
        {"240 characters", Missing, TooLong.c_str(), false, Upper(TooLong), Refusal},
        {"empty RegDir", "", nullptr, false, ""},
        {"missing parent", Missing, NoParent.c_str(), false, Upper(NoParent)},
        {"new folder", Missing, Fresh.c_str(), true, Upper(Fresh)},
        {"remembered folder", Existing.c_str(), nullptr, true, Upper(Existing)},
    };
    // Each row starts from a clean registry and the default. DestDir is set to "unset" so the row
    // shows that OK wrote DestDir even when the entry was refused.
    for (const auto& Row : Rows) {
        ForgetDestination();
        if (Row.Remembered) Remember(Row.Remembered);
        DefaultDestDir = InitialDefault;
        DestDir = "unset";
        std::string Before, After;
        // Before holds what the box opened with, read before anything is typed.
        std::vector<TStepProc> Steps = {[&](HWND Dialog) { Before = ControlText(Dialog, 104); }};
        if (Row.Typed) Steps.push_back(Type(104, Row.Typed));
        Steps.push_back(PressEnter); // the focus is in the box; Enter presses OK
        Steps.push_back([&](HWND Dialog) { After = ControlText(Dialog, 104); });
        Steps.push_back(EndStayedOpen);
        const INT_PTR Result = RunDialog("Main", DestinationDlgProc, Steps);
        // An accepted entry ends the dialog with 1; a refused one leaves it open until
        // EndStayedOpen.
        EXPECT_EQ(Result, Row.Accepted ? 1 : StayedOpen) << Row.Name;
        EXPECT_EQ(DestDir, Row.DestDir) << Row.Name;
        if (Row.Remembered) {
            EXPECT_EQ(Before, Upper(Row.Remembered)) << Row.Name;
        }
        if (Row.Accepted) {
            // Three characters or fewer, such as "C:\", is a drive root, and is not checked for
            // being a folder.
            EXPECT_TRUE(DestDir.size() <= 3 || IsFolder(DestDir)) << Row.Name;
        } else {
            // A refused entry stays in the box as typed, or as remembered, in capitals.
            EXPECT_EQ(After, Upper(Row.Typed ? Row.Typed : Row.Remembered)) << Row.Name;
        }
        EXPECT_EQ(Boxes,
                  Row.Box.empty() ? std::vector<std::string>() : std::vector<std::string>{Row.Box})
            << Row.Name;
        // Cleared for each row, because the fixture clears Boxes only once per test.
        Boxes.clear();
    }
    EXPECT_FALSE(IsFolder(Upper(TooLong))) << "nothing is made for a refused folder";
    // A new folder becomes the current directory; the test leaves it again.
    SetCurrentDirectoryA(TempFolder("").c_str());
    RemoveFolder(LongRead);
    RemoveFolder(Fits);
    RemoveFolder(Fresh);
    RemoveFolder(Existing);
    RemoveFolder(Base);
}

TEST_F(Screens, DestinationRememberedValueKinds) {
    // Two strings with a NUL between them; sizeof counts every byte, including the final NUL.
    const char WithNul[] = "D:\\FIRST\0D:\\SECOND";
    const DWORD Number = 7;
    struct {
        const char* Name;
        DWORD Type;
        const void* Data;
        DWORD Size;
        std::string Shown;
    } Rows[] = {
        {"expandable text stays unexpanded", REG_EXPAND_SZ, "%TEMP%\\X", 9, "%TEMP%\\X"},
        {"cut at the first NUL", REG_SZ, WithNul, sizeof WithNul, "D:\\FIRST"},
        {"no data at all", REG_SZ, "", 0, ""},
        {"not text: the default stays", REG_DWORD, &Number, sizeof Number, Upper(InitialDefault)},
    };
    for (const auto& Row : Rows) {
        ForgetDestination();
        // Written with the row's raw type and size through the three-argument Remember.
        Remember(Row.Type, Row.Data, Row.Size);
        DefaultDestDir = InitialDefault;
        std::string Shown;
        RunDialog("Main", DestinationDlgProc,
                  {[&](HWND Dialog) { Shown = ControlText(Dialog, 104); }, EndStayedOpen});
        EXPECT_EQ(Shown, Upper(Row.Shown)) << Row.Name;
    }
    // The last row, with a non-text value, leaves DefaultDestDir as it was set.
    EXPECT_EQ(DefaultDestDir, InitialDefault); // the last row kept it
}

TEST_F(Screens, DestinationConfirmationNoThenYes) {
    ForgetDestination();
    DefaultDestDir = InitialDefault;
    std::string Typed = "D:\\SOMEWHERE", AfterNo;
    bool OpenAfterNo = false;
    // The first Cancel is answered No and the dialog stays open with the typed text; Escape is
    // then answered Yes and the dialog ends with 0.
    Answers = {IDNO, IDYES};
    const INT_PTR Result = RunDialog("Main", DestinationDlgProc,
                                     {Type(104, Typed), Click(IDCANCEL),
                                      [&](HWND Dialog) {
                                          // Read after the No has been handled, because steps wait
                                          // until no box is open.
                                          OpenAfterNo = IsWindowVisible(Dialog);
                                          AfterNo = ControlText(Dialog, 104);
                                      },
                                      PressEscape, EndStayedOpen});
    EXPECT_EQ(Result, 0);
    EXPECT_TRUE(OpenAfterNo);
    EXPECT_EQ(AfterNo, Typed);
    EXPECT_EQ(Boxes, std::vector<std::string>({Confirmation, Confirmation}));
}

// ---- agreement -------------------------------------------------------------------------

TEST_F(Screens, AgreementOpensWithItsBoxAndEnterAgrees) {
    std::string Caption, Heading, Footer, Shown, BoxClass;
    int Focus = 0;
    LONG_PTR Style = 0, ExStyle = 0;
    RECT Client = {}, Box = {};
    const INT_PTR Result =
        RunDialog("License", LicenseDlgProc,
                  {[&](HWND Dialog) {
                       Caption = Text(Dialog);
                       Heading = ControlText(Dialog, 102);
                       Footer = ControlText(Dialog, 101);
                       Focus = FocusId(Dialog);
                       ExpectCentred(Dialog, "agreement");
                       // The agreement text sits in the control with id 0.
                       const HWND Agreement = GetDlgItem(Dialog, 0);
                       ASSERT_TRUE(Agreement);
                       char Class[32] = {};
                       GetClassNameA(Agreement, Class, sizeof Class);
                       BoxClass = Class;
                       Style = GetWindowLongPtrA(Agreement, GWL_STYLE);
                       ExStyle = GetWindowLongPtrA(Agreement, GWL_EXSTYLE);
                       Shown = Text(Agreement);
                       GetClientRect(Dialog, &Client);
                       GetWindowRect(Agreement, &Box);
                       // Converts the box's screen rectangle into dialog client coordinates by
                       // treating the RECT as two POINTs.
                       MapWindowPoints(nullptr, Dialog, reinterpret_cast<POINT*>(&Box), 2);
                   },
                   Shot("license.png"), PressEnter, EndStayedOpen});
    // Enter goes to the focused OK button straight after opening.
    EXPECT_EQ(Result, 1) << "Enter right after opening agrees";
    EXPECT_EQ(Caption, "License Agreement");
    EXPECT_EQ(Heading, "IMPORTANT: Please read the following License Agreement");
    EXPECT_EQ(Footer, "You must agree to the terms of the above License Agreement to install and "
                      "use Pictavorn. If you do not agree, click on the Exit button.");
    EXPECT_EQ(Focus, IDOK);
    EXPECT_EQ(BoxClass, "Edit");
    EXPECT_EQ(Style, 0x50200804);
    EXPECT_TRUE(ExStyle & WS_EX_CLIENTEDGE);
    EXPECT_EQ(Shown, AgreementText);
    // 10 pixels left, top and right, 80 below; the outer rectangle, sunken edge included.
    EXPECT_EQ(Box.left, 10);
    EXPECT_EQ(Box.top, 10);
    EXPECT_EQ(Box.right, Client.right - 10);
    EXPECT_EQ(Box.bottom, Client.bottom - 80);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(Screens, AgreementExitNoThenEscapeYes) {
    std::string AfterNo;
    bool OpenAfterNo = false;
    // Exit answered No keeps the dialog and its text; Escape answered Yes ends it with 0.
    Answers = {IDNO, IDYES};
    const INT_PTR Result = RunDialog("License", LicenseDlgProc,
                                     {Click(IDCANCEL),
                                      [&](HWND Dialog) {
                                          OpenAfterNo = IsWindowVisible(Dialog);
                                          AfterNo = Text(GetDlgItem(Dialog, 0));
                                      },
                                      PressEscape, EndStayedOpen});
    EXPECT_EQ(Result, 0);
    EXPECT_TRUE(OpenAfterNo);
    EXPECT_EQ(AfterNo, AgreementText);
    EXPECT_EQ(Boxes, std::vector<std::string>({Confirmation, Confirmation}));
}

// ---- group -----------------------------------------------------------------------------

TEST_F(Screens, GroupOpensWithTheProposedNameAndEnterKeepsIt) {
    // The proposed name that the dialog opens with and that Enter keeps.
    GroupName = "Pictavorn";
    std::string Caption, Prompt, Box;
    int Focus = 0;
    const INT_PTR Result = RunDialog("Group", GroupDlgProc,
                                     {[&](HWND Dialog) {
                                          Caption = Text(Dialog);
                                          Prompt = ControlText(Dialog, 101);
                                          Box = ControlText(Dialog, 102);
                                          Focus = FocusId(Dialog);
                                          ExpectCentred(Dialog, "group");
                                      },
                                      Shot("group.png"), PressEnter, EndStayedOpen});
    EXPECT_EQ(Result, 1);
    EXPECT_EQ(Caption, "Program Group");
    EXPECT_EQ(Prompt, "Please enter the name of the program group that you would like Pictavorn "
                      "to use. To accept the default, simply press ENTER.");
    EXPECT_EQ(Box, "Pictavorn");
    EXPECT_EQ(Focus, IDOK);
    EXPECT_EQ(GroupName, "Pictavorn");
}

TEST_F(Screens, GroupTakesWhatTheBoxHolds) {
    // The explanation that follows every refusal reason in the group dialog's messages.
    const std::string Rules =
        ".\r\n\r\nA name may not contain any of the characters \\ / : * ? \" < > |, end in a dot "
        "or a space, be the name of a device such as CON, PRN, NUL, COM1 or LPT1, or look like a "
        "short name such as PICTAV~1.";
    struct {
        const char* Name;
        std::vector<TStepProc> Steps;
        INT_PTR Result;
        std::string GroupName;
        std::vector<std::string> Boxes; // owner|caption|text of each message box
    } Rows[] = {
        {"mixed case stays",
         {Type(102, "My Pictavorn Tools"), Click(IDOK)},
         1,
         "My Pictavorn Tools",
         {}},
        {"the empty text too", {Type(102, ""), Click(IDOK)}, 1, "", {}},
        {"at most 254 characters",
         {Type(102, std::string(300, 'g')), Click(IDOK)},
         1,
         std::string(254, 'g'),
         {}},
        {"Cancel asks nothing", {Type(102, "Other"), Click(IDCANCEL)}, 0, "Pictavorn", {}},
        {"the close box",
         {[](HWND Dialog) { PostMessageA(Dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
         0,
         "Pictavorn",
         {}},
        // refused with a message of the dialog's own, no icon; the dialog stays open
        {"a folder in the name",
         {Type(102, "Graphics\\Pictavorn"), Click(IDOK)},
         StayedOpen,
         "Pictavorn",
         {"owned|Pictavorn|The shortcut cannot be named Graphics\\Pictavorn: the name holds the "
          "character \\, which file names cannot carry" +
          Rules}},
        {"a device name, then a name that can be used",
         {Type(102, "NUL"), Click(IDOK), Type(102, "Pictavorn Tools"), Click(IDOK)},
         1,
         "Pictavorn Tools",
         {"owned|Pictavorn|The shortcut cannot be named NUL: the name is the name of a device" +
          Rules}},
    };
    // Row is not const because steps are appended to its own vector; each row runs only once, so
    // the appended steps do not pile up.
    for (auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        GroupName = "Pictavorn";
        Boxes.clear();
        std::string Left;
        // Left holds what the box shows just before the dialog is closed.
        Row.Steps.push_back([&](HWND Dialog) { Left = ControlText(Dialog, 102); });
        Row.Steps.push_back(EndStayedOpen);
        EXPECT_EQ(RunDialog("Group", GroupDlgProc, Row.Steps), Row.Result);
        EXPECT_EQ(GroupName, Row.GroupName);
        EXPECT_EQ(Boxes, Row.Boxes);
        // Only a refused name leaves the dialog open, and the refused text stays in the box.
        if (Row.Result == StayedOpen) {
            EXPECT_EQ(Left, "Graphics\\Pictavorn"); // as typed
        }
    }
}

// ---- progress --------------------------------------------------------------------------

namespace {

// A phase of Blocks blocks that pumps after each, as the real ones do, and records what it
// saw; the first block draws 12.5 percent and reads the bar back.
struct TPhaseRecord {
    // Blocks that the loop completed, from 0 to PhaseBlocks; fewer than PhaseBlocks means
    // ProceedFlag dropped to 0 partway.
    int Blocks = 0;
    // ProceedFlag as the phase found it; -1 means the phase never ran.
    int32_t FlagAtStart = -1;
    // Pixels just left of and at the edge of the 1/8 fill.
    COLORREF BeforeEdge = 0, AtEdge = 0;
    bool TextDrawn = false;
    // Posts a quit straight after the first draw, before any pump.
    bool PostQuit = false;
    bool PostQuitLast = false; // after the last pump, as the split stage, which pumps none
};
// The phase hooks take plain functions, so TestPhase can reach its record only through this
// global.
TPhaseRecord Phase;
constexpr int PhaseBlocks = 40;

// Locates the meter from the frame control 101 and the dialog's window rectangle using border and
// caption metrics, then samples the pixels around the 1/8 fill edge and looks for black text.
void ReadBar(HWND Dialog) {
    RECT Frame = {}, Window = {};
    GetWindowRect(GetDlgItem(Dialog, 101), &Frame);
    GetWindowRect(Dialog, &Window);
    const TMeterRect Area = MeterArea({Frame.left, Frame.top, Frame.right, Frame.bottom},
                                      {Window.left, Window.top, Window.right, Window.bottom},
                                      GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYCAPTION),
                                      GetSystemMetrics(SM_CYBORDER));
    const int32_t Width = Area.Right - Area.Left + 1;
    // For example, with Width 200 one eighth is 25, so the fill edge is at Area.Left + 25.
    const int32_t Fill = RoundedShare(1, 8, Width) + Area.Left;
    const int32_t Middle = (Area.Top + Area.Bottom) / 2;
    const HDC Dc = GetDC(Dialog);
    Phase.BeforeEdge = GetPixel(Dc, Fill - 1, Middle);
    Phase.AtEdge = GetPixel(Dc, Fill, Middle);
    const TMeterPoint TextAt = MeterTextPosition(Area);
    // Scans a 30 by 16 area from the text position and stops at the first black pixel.
    for (int X = TextAt.X; X < TextAt.X + 30 && !Phase.TextDrawn; ++X)
        for (int Y = TextAt.Y; Y < TextAt.Y + 16; ++Y)
            if (GetPixel(Dc, X, Y) == RGB(0, 0, 0)) Phase.TextDrawn = true;
    ReleaseDC(Dialog, Dc);
}

void TestPhase(HWND Dialog) {
    Phase.FlagAtStart = ProceedFlag;
    // LastDrawnPercent is set to -1, a value no percent takes, before the first draw.
    LastDrawnPercent = -1;
    DrawMeter(1, 8);
    ReadBar(Dialog);
    if (Phase.PostQuit) PostQuitMessage(0);
    // Stops early once ProceedFlag is 0, as it is after a confirmed Cancel; it draws block n of 40
    // and then pumps.
    for (Phase.Blocks = 0; Phase.Blocks < PhaseBlocks && ProceedFlag; ++Phase.Blocks) {
        DrawMeter(Phase.Blocks + 1, PhaseBlocks);
        PumpMessages();
    }
    // Here the quit is still pending when the phase returns.
    if (Phase.PostQuitLast) PostQuitMessage(0);
}

// The two progress dialogs: their template, procedure, expected status line and screenshot file.
struct TProgress {
    const char* Template;
    DLGPROC Procedure;
    const char* Line;
    const char* Shot;
} const Progresses[] = {
    {"IProgress", CopyingDlgProc, "Installing the Pictavorn files.", "copying.png"},
    {"Progress", UnpackingDlgProc, "Uncompressing the Pictavorn files:", "unpacking.png"},
};

} // namespace

TEST_F(Screens, ProgressDialogsOpenRunTheirPhaseAndDrawTheMeter) {
    // Both dialogs call the hooked phase; neither step list ends the dialog, so the dialog ends
    // when the phase returns.
    CopyingPhase = UnpackingPhase = TestPhase;
    for (const auto& Progress : Progresses) {
        Phase = {};
        // A value the dialog must replace, since the phase is expected to see 1; destruction must
        // then set it to 0.
        ProceedFlag = 7;
        std::string Caption, Line, Cancel;
        int Focus = 0;
        const INT_PTR Result = RunDialog(Progress.Template, Progress.Procedure,
                                         {[&](HWND Dialog) {
                                              Caption = Text(Dialog);
                                              Line = ControlText(Dialog, 0xFFFF);
                                              Cancel = ControlText(Dialog, IDCANCEL);
                                              Focus = FocusId(Dialog);
                                              ExpectCentred(Dialog, Progress.Template);
                                          },
                                          [](HWND) { DrawMeter(45, 100); }, Shot(Progress.Shot)});
        EXPECT_EQ(Result, 1) << Progress.Template;
        EXPECT_EQ(Caption, "Please Stand By...") << Progress.Template;
        EXPECT_EQ(Line, Progress.Line);
        EXPECT_EQ(Cancel, "Cancel");
        EXPECT_EQ(Focus, IDCANCEL) << Progress.Template;
        // The phase ran with ProceedFlag at 1, so the dialog set it before calling the phase.
        EXPECT_EQ(Phase.FlagAtStart, 1) << Progress.Template;
        EXPECT_EQ(Phase.Blocks, PhaseBlocks);
        EXPECT_EQ(Phase.BeforeEdge, RGB(255, 0, 0)) << Progress.Template << ": red up to the edge";
        EXPECT_EQ(Phase.AtEdge, RGB(255, 255, 255)) << Progress.Template << ": white from it";
        EXPECT_TRUE(Phase.TextDrawn) << Progress.Template << ": the percentage in black";
        EXPECT_EQ(LastDrawnPercent, 100);
        EXPECT_EQ(ProceedFlag, 0) << Progress.Template << ": destroyed";
    }
}

TEST_F(Screens, ProgressCancelWithNoGoesOnWithYesStops) {
    CopyingPhase = UnpackingPhase = TestPhase;
    for (const auto& Progress : Progresses) {
        for (const int Answer : {IDNO, IDYES}) {
            Phase = {};
            Boxes.clear();
            Answers = {Answer};
            // The flag as read right after the box's answer has been handled.
            int32_t FlagAfterAnswer = -1;
            const INT_PTR Result =
                RunDialog(Progress.Template, Progress.Procedure,
                          {Click(IDCANCEL), [&](HWND) { FlagAfterAnswer = ProceedFlag; }});
            const bool Yes = Answer == IDYES;
            EXPECT_EQ(Result, Yes ? 0 : 1) << Progress.Template << " " << Answer;
            // The answer does not end the dialog: the phase sees the flag at its next check.
            EXPECT_EQ(FlagAfterAnswer, Yes ? 0 : 1) << Progress.Template;
            // Yes stops the phase before its 40 blocks; No lets it finish all of them.
            EXPECT_EQ(Phase.Blocks < PhaseBlocks, Yes) << Progress.Template << " " << Phase.Blocks;
            EXPECT_EQ(Boxes, std::vector<std::string>({Confirmation})) << Progress.Template;
            EXPECT_EQ(ProceedFlag, 0) << Progress.Template << ": destroyed";
        }
    }
}

TEST_F(Screens, ProgressPhaseLosesAQuitMessage) {
    CopyingPhase = TestPhase;
    // Covers a quit posted before the pumps and a quit posted after the last one.
    for (const bool Last : {false, true}) {
        Phase = {};
        (Last ? Phase.PostQuitLast : Phase.PostQuit) = true;
        EXPECT_EQ(RunDialog("IProgress", CopyingDlgProc, {}), 1) << Last;
        EXPECT_EQ(Phase.Blocks, PhaseBlocks);
        MSG Message;
        // The dialog returns 1 either way, and no WM_QUIT is left in the queue.
        EXPECT_FALSE(PeekMessageA(&Message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << Last;
    }
}

// While a phase runs, the backdrop and the dialog decline the end of the session; in a
// dialog step both let it end.
TEST_F(Screens, SessionEndDeclinedOnlyWhileAPhaseRuns) {
    // Static, so the phase, which has to be a plain function, can write to it.
    static LRESULT InPhase[2];
    // Asks both windows from inside the phase, while it runs.
    CopyingPhase = [](HWND Dialog) {
        InPhase[0] = SendMessageA(Dialog, WM_QUERYENDSESSION, 0, 0);
        InPhase[1] = SendMessageA(BackdropWindow, WM_QUERYENDSESSION, 0, 0);
    };
    EXPECT_EQ(RunDialog("IProgress", CopyingDlgProc, {}), 1);
    EXPECT_EQ(InPhase[0], FALSE);
    EXPECT_EQ(InPhase[1], FALSE);
    // Starts as FALSE so that a step which never ran cannot pass the TRUE checks.
    LRESULT InDialog[2] = {FALSE, FALSE};
    for (const auto& Step :
         {std::make_pair("Main", DestinationDlgProc), std::make_pair("License", LicenseDlgProc),
          std::make_pair("Group", GroupDlgProc)}) {
        SCOPED_TRACE(Step.first);
        RunDialog(Step.first, Step.second,
                  {[&](HWND Dialog) {
                       InDialog[0] = SendMessageA(Dialog, WM_QUERYENDSESSION, 0, 0);
                       InDialog[1] = SendMessageA(BackdropWindow, WM_QUERYENDSESSION, 0, 0);
                   },
                   EndStayedOpen});
        EXPECT_EQ(InDialog[0], TRUE);
        EXPECT_EQ(InDialog[1], TRUE);
    }
}

// A total of 0 is drawn as complete, at 100 percent.
TEST_F(Screens, MeterWithoutTotalDrawsComplete) {
    CopyingPhase = [](HWND) {
        LastDrawnPercent = -1;
        DrawMeter(5, 0);
    };
    EXPECT_EQ(RunDialog("IProgress", CopyingDlgProc, {}), 1);
    EXPECT_EQ(MeterPercent, 100);
    EXPECT_EQ(LastDrawnPercent, 100);
}

namespace {
// Collects MeterPercent after each draw; the phase writes it through this global.
std::vector<int32_t> DrawnPercents;
}

// The same table as the native tests, computed by this build's code: pure, and through
// DrawMeter in a real dialog.
TEST_F(Screens, MeterAgreesWithTheNativeTable) {
    const std::vector<TMeterCase> Cases = MeterCases();
    for (const TMeterCase& Case : Cases) {
        // The pure computation with a meter left edge of 10, so the expected fill is shifted by
        // 10.
        const TMeterReading Reading = ReadMeter(Case.Done, Case.Total, 10, Case.Width);
        EXPECT_EQ(Reading.Percent, Case.Percent) << Case.Done << "/" << Case.Total;
        EXPECT_EQ(Reading.Fill, 10 + Case.Fill) << Case.Done << "/" << Case.Total;
    }
    DrawnPercents.clear();
    // The same cases again, drawn one by one inside a real progress dialog.
    CopyingPhase = [](HWND) {
        for (const TMeterCase& Case : MeterCases()) {
            LastDrawnPercent = -1;
            DrawMeter(Case.Done, Case.Total);
            DrawnPercents.push_back(MeterPercent);
        }
    };
    EXPECT_EQ(RunDialog("IProgress", CopyingDlgProc, {}), 1);
    ASSERT_EQ(DrawnPercents.size(), Cases.size());
    for (size_t i = 0; i < Cases.size(); ++i)
        EXPECT_EQ(DrawnPercents[i], Cases[i].Percent) << Cases[i].Done << "/" << Cases[i].Total;
}

// ---- backdrop --------------------------------------------------------------------------

TEST_F(Screens, NoticeFitsLeftOfTheScreensRightEdge) {
    const HDC Dc = GetDC(BackdropWindow);
    // A 12-pixel font of weight 900 named "Small"; the extent is measured with it and the old font
    // is selected back before it is deleted.
    const HFONT Font = CreateFontA(12, 0, 0, 0, 900, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, "Small");
    const HGDIOBJ Kept = SelectObject(Dc, Font);
    SIZE Extent = {};
    GetTextExtentPoint32A(Dc, NoticeLine.c_str(), static_cast<int>(NoticeLine.size()), &Extent);
    SelectObject(Dc, Kept);
    DeleteObject(Font);
    ReleaseDC(BackdropWindow, Dc);
    EXPECT_GT(Extent.cx, 0);
    // Must be wider than 0 and at most 250 pixels, and must name the maker.
    EXPECT_LE(Extent.cx, 250) << NoticeLine;
    EXPECT_NE(NoticeLine.find("Mirelquist"), std::string::npos);
}

// Wine keeps one quit state per thread, so two quits waiting at once read as one: the close
// is counted from inside the destruction that follows it, before the destruction's own post.
namespace {
// Set to -1 before each row, so -1 afterwards means WM_DESTROY never arrived.
int QuitsBeforeDestroy = 0;

// Removes every WM_QUIT that is waiting; given Wine's single quit state, this yields at most one
// at a time.
int TakeQuits() {
    MSG Message;
    int Taken = 0;
    while (PeekMessageA(&Message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        ++Taken;
    return Taken;
}

LRESULT CALLBACK CountingBackdrop(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    // Counts the quits already waiting when the destruction begins, which is what a preceding
    // WM_CLOSE posted, before BackdropWndProc handles WM_DESTROY.
    if (Message == WM_DESTROY) QuitsBeforeDestroy = TakeQuits();
    return BackdropWndProc(Window, Message, WParam, LParam);
}
} // namespace

TEST_F(Screens, ClosingTheBackdropPostsQuit) {
    struct {
        const char* Name;
        bool Close; // WM_CLOSE, which destroys the window; otherwise DestroyWindow alone
        int BeforeDestroy, AfterDestroy;
    } Rows[] = {
        {"the close posts one and the destruction one", true, 1, 1},
        {"a destruction alone posts one", false, 0, 1},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // A small window of the backdrop class for each row, so the shared BackdropWindow is never
        // destroyed.
        const HWND Window = CreateWindowExA(0, "MQSetUp", "Installation", 0x90000000, 0, 0, 10, 10,
                                            nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(Window);
        // Replaced after creation, so the messages of creation still go to BackdropWndProc
        // directly.
        SetWindowLongPtrA(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingBackdrop));
        // Drops any quit left from before this row.
        TakeQuits();
        QuitsBeforeDestroy = -1;
        if (Row.Close)
            SendMessageA(Window, WM_CLOSE, 0, 0);
        else
            DestroyWindow(Window);
        EXPECT_FALSE(IsWindow(Window));
        EXPECT_EQ(QuitsBeforeDestroy, Row.BeforeDestroy);
        // The destruction itself posts exactly one quit in both rows.
        EXPECT_EQ(TakeQuits(), Row.AfterDestroy);
    }
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Google Test takes ownership of the environment; its SetUp runs before the first test and its
    // TearDown after the last.
    testing::AddGlobalTestEnvironment(new ScreensEnvironment);
    return RUN_ALL_TESTS();
}

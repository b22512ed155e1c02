#include "screens/Destination.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "package/FileTableFormat.h"
#include "screens/DialogRules.h"
#include "setup/Ask.h"
#include "setup/Config.h"
#include "setup/Failure.h"
#include "setup/PathText.h"
#include "setup/Paths.h"
#include "setup/Registry.h"
#include "setup/RunState.h"
#include "setup/Setup.h"
#include "shell/Uninstall.h"

namespace {

constexpr int DestinationBox = 104;

// The destination an earlier installation left for us; a missing key, sub-key or value,
// or a value that is not text, keeps the default.
std::string RememberedDestination() {
    std::string Text = DefaultDestDir;
    TRegKey Key; // created when missing, and it stays
    if (Key.Create(HKEY_CURRENT_USER, "Software\\Mirelquist\\") != ERROR_SUCCESS) return Text;
    TRegKey Product;
    if (Product.Open(Key.Handle(), "Pictavorn") == ERROR_SUCCESS)
        ReadRegText(Product.Handle(), "RegDir", Text);
    return Text;
}

std::string OwnDirectory() {
    char Path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, Path, MAX_PATH);
    return DirectoryPart(Path);
}

void OnInitDialog(HWND Dialog) {
    DestDir = OwnDirectory();
    SetWindowTextA(Dialog, "Destination Directory");
    DefaultDestDir = RememberedDestination();
    SendDlgItemMessageA(Dialog, DestinationBox, WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(DefaultDestDir.c_str()));
    CenterOnScreen(Dialog);
    SetFocus(GetDlgItem(Dialog, DestinationBox));
}

// The longest name the installation puts into the destination: the table's names are
// read only while copying, so any name the table can hold counts.
size_t LongestNameInDestination() {
    return std::max(
        {MainExeName.size(), ArchiveName.size(), std::strlen(UninstallerName), TableNameMax});
}

// Told before anything is made: a longer folder would leave files that cannot be opened,
// or a shortcut cut to a target that does not exist.
bool FitsEveryPath(HWND Dialog, const std::string& Folder) {
    const size_t Name = LongestNameInDestination();
    if (JoinFits(Folder, Name)) return true;
    AskUser(Dialog,
            "The folder name is too long.\r\nIt may have at most " +
                std::to_string(LongestFolderFor(Name)) + " characters.",
            ProductName, MB_OK);
    return false;
}

// A text that is no destination gets no message: the dialog stays open as it is.
void OnOk(HWND Dialog) {
    char Text[256] = {};
    SendDlgItemMessageA(Dialog, DestinationBox, WM_GETTEXT, 255, reinterpret_cast<LPARAM>(Text));
    DestDir = FullDestination(Text);
    if (DestinationAccepted(DestDir) && FitsEveryPath(Dialog, DestDir) && MakeDestDir(DestDir))
        EndDialog(Dialog, 1);
}

void OnCancel(HWND Dialog) {
    if (ConfirmExit()) EndDialog(Dialog, 0);
}

} // namespace

INT_PTR CALLBACK DestinationDlgProc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM) {
    return GuardDialog(Dialog, [&]() -> INT_PTR {
        switch (Message) {
        case WM_INITDIALOG: OnInitDialog(Dialog); break;
        case WM_COMMAND:
            if (LOWORD(WParam) == IDOK) OnOk(Dialog);
            if (LOWORD(WParam) == IDCANCEL) OnCancel(Dialog);
            break;
        case WM_QUERYENDSESSION: return AnswerEndSessionQuery(Dialog);
        case WM_ENDSESSION: OnEndSession(WParam != 0); break;
        case WM_DESTROY: EndDialog(Dialog, 0); break;
        }
        return FALSE;
    });
}

// The whole screen as read at start-up, not the work area.
void CenterOnScreen(HWND Dialog) {
    RECT Rect = {};
    if (!GetWindowRect(Dialog, &Rect)) return;
    const TOrigin Origin =
        CentredOrigin(Rect.right - Rect.left, Rect.bottom - Rect.top, ScreenWidth, ScreenHeight);
    SetWindowPos(Dialog, HWND_TOP, Origin.X, Origin.Y, 0, 0, SWP_NOSIZE);
}

INT_PTR AnswerEndSessionQuery(HWND Dialog) {
    SetWindowLongPtrA(Dialog, DWLP_MSGRESULT, SessionMayEnd() ? TRUE : FALSE);
    return TRUE;
}

// No owner: the dialog behind the question stays enabled.
bool ConfirmExit() {
    // A quit is no Yes; it ends the dialog around the question all the same.
    return AskUser(nullptr, MsgConfirmExit, "Exit " + ProductName, MB_YESNO) == IDYES;
}

#include "screens/Group.h"

#include <string>

#include "screens/Destination.h"
#include "screens/DialogRules.h"
#include "setup/Ask.h"
#include "setup/Config.h"
#include "setup/Failure.h"
#include "setup/Setup.h"

namespace {

constexpr int NameBox = 102;

void OnInitDialog(HWND Dialog) {
    SetWindowTextA(Dialog, "Program Group");
    CenterOnScreen(Dialog);
    SendDlgItemMessageA(Dialog, NameBox, WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(GroupName.c_str()));
    SetFocus(GetDlgItem(Dialog, IDOK)); // Enter keeps the proposed name
}

// The name is the link's file name, the empty text too; case stays as typed. A name that
// no file can carry is refused here, while the user can still change it: the link would
// otherwise be missing, or land in some other folder, with the success message to follow.
void OnOk(HWND Dialog) {
    char Name[256] = {};
    SendDlgItemMessageA(Dialog, NameBox, WM_GETTEXT, 255, reinterpret_cast<LPARAM>(Name));
    const std::string Refusal = GroupNameRefusal(Name);
    if (!Refusal.empty()) {
        AskUser(Dialog, Refusal, ProductName, MB_OK); // the dialog stays open with the text
        return;
    }
    GroupName = Name;
    EndDialog(Dialog, 1);
}

} // namespace

// Cancel only means no shortcut, so it asks nothing.
INT_PTR CALLBACK GroupDlgProc(HWND Dialog, UINT Message, WPARAM WParam, LPARAM) {
    return GuardDialog(Dialog, [&]() -> INT_PTR {
        switch (Message) {
        case WM_INITDIALOG: OnInitDialog(Dialog); break;
        case WM_COMMAND:
            if (LOWORD(WParam) == IDOK) OnOk(Dialog);
            if (LOWORD(WParam) == IDCANCEL) EndDialog(Dialog, 0);
            break;
        case WM_QUERYENDSESSION: return AnswerEndSessionQuery(Dialog);
        case WM_ENDSESSION: OnEndSession(WParam != 0); break;
        case WM_DESTROY: EndDialog(Dialog, 0); break;
        }
        return FALSE;
    });
}

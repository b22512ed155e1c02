#include "shell/Shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <climits>
#include <string>

#include "setup/Ask.h"
#include "setup/Config.h"
#include "setup/FileIo.h"
#include "setup/PathText.h"
#include "setup/Registry.h"
#include "setup/RunState.h"

namespace {

const char ExplorerPath[] = "Software\\microsoft\\windows\\currentversion\\explorer";
constexpr size_t LinkPathCapacity = 256;

// Owns one COM interface pointer and releases it.
template <class TInterface> class TComRef {
  public:
    TComRef() = default;
    TComRef(const TComRef&) = delete;
    TComRef& operator=(const TComRef&) = delete;
    ~TComRef() {
        if (Pointer) Pointer->Release();
    }

    void** Out() { return reinterpret_cast<void**>(&Pointer); }
    TInterface* operator->() const { return Pointer; }
    bool IsSet() const { return Pointer != nullptr; }

  private:
    TInterface* Pointer = nullptr;
};

// COM for the lifetime of the owner; declared before the interfaces so that they are
// released first.
class TComApartment {
  public:
    TComApartment() : Result(CoInitialize(nullptr)) {}
    TComApartment(const TComApartment&) = delete;
    TComApartment& operator=(const TComApartment&) = delete;
    ~TComApartment() {
        if (SUCCEEDED(Result)) CoUninitialize();
    }

  private:
    HRESULT Result;
};

// The user's Programs folder; empty when it is not recorded, which leaves the link's bare
// file name, relative to the current directory.
std::string ProgramsFolder() {
    std::string Folder;
    TRegKey Explorer;
    if (Explorer.Create(HKEY_CURRENT_USER, ExplorerPath) != ERROR_SUCCESS) return Folder;
    TRegKey ShellFolders;
    if (ShellFolders.Open(Explorer.Handle(), "Shell Folders") == ERROR_SUCCESS)
        ReadRegText(ShellFolders.Handle(), "programs", Folder); // missing: stays empty
    return Folder;
}

// All or nothing: a path that does not fit into 254 wide characters becomes the empty
// path, never a shortened one that could name some other file.
void WidenLinkPath(const std::string& Path, wchar_t (&Wide)[LinkPathCapacity]) {
    int Count = 0;
    if (!Path.empty() && Path.size() <= static_cast<size_t>(INT_MAX))
        Count = MultiByteToWideChar(CP_ACP, 0, Path.data(), static_cast<int>(Path.size()), Wide,
                                    LinkPathCapacity - 2);
    Wide[Count] = L'\0';
}

// The success message follows, so the user must hear that there is no shortcut, and why.
void TellNoShortcut(const std::string& Why) {
    AskUser(BackdropWindow, "No Start-menu shortcut was created: " + Why, ProductName, MB_OK);
}

void TellNoShortcut(const std::string& What, HRESULT Result) {
    TellNoShortcut(What + ":\r\n" + SystemErrorText(static_cast<DWORD>(Result)));
}

} // namespace

void CreateStartMenuShortcut() {
    const std::string Folder = ProgramsFolder();
    const std::string Target = PathJoin(DestDir, MainExeName);
    // Cut, the target or the link's own path would name some other file.
    if (Target.size() > LongestPath ||
        PathJoin(Folder, GroupName + ".LNK").size() > LinkPathCapacity - 2) {
        TellNoShortcut("the path of the shortcut or of " + MainExeName + " would be too long.");
        return;
    }
    TComApartment Apartment;
    // The shortcut is a convenience: whatever fails here, the installation goes on without
    // it, and no call goes through an interface that was not obtained.
    TComRef<IShellLinkA> Link;
    HRESULT Result = CoCreateInstance(Product::CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      Product::IID_IShellLinkA, Link.Out());
    if (SUCCEEDED(Result) && !Link.IsSet()) Result = E_NOINTERFACE;
    if (FAILED(Result)) {
        TellNoShortcut("the system's shell link object is not available", Result);
        return;
    }
    // A link without its target or directory would be worse than none.
    if (FAILED(Result = Link->SetPath(Target.c_str())) ||
        FAILED(Result = Link->SetWorkingDirectory(DestDir.c_str())) ||
        FAILED(Result = Link->SetShowCmd(1))) {
        TellNoShortcut("the shortcut to " + Target + " could not be made", Result);
        return;
    }
    TComRef<IPersistFile> File;
    Result = Link->QueryInterface(Product::IID_IPersistFile, File.Out());
    if (SUCCEEDED(Result) && !File.IsSet()) Result = E_NOINTERFACE;
    if (FAILED(Result)) {
        TellNoShortcut("the shell link object cannot be saved to a file", Result);
        return;
    }
    GroupName += ".LNK";
    const std::string LinkPath = PathJoin(Folder, GroupName);
    wchar_t WideLinkPath[LinkPathCapacity];
    WidenLinkPath(LinkPath, WideLinkPath);
    Result = File->Save(WideLinkPath, FALSE);
    if (FAILED(Result)) TellNoShortcut(LinkPath + " could not be written", Result);
}

#include "screens/DialogRules.h"

#include "package/ProductNames.h"

TOrigin CentredOrigin(int32_t Width, int32_t Height, int32_t ScreenWidth, int32_t ScreenHeight) {
    return {ScreenWidth / 2 - Width / 2, ScreenHeight / 2 - Height / 2};
}

bool DestinationAccepted(const std::string& Text) {
    return Text.size() >= 2 && Text[0] >= 'A' && Text[0] <= 'Z' && Text[1] == ':';
}

std::string FullDestination(const std::string& Text) {
    if (Text.size() < 2 || Text[1] != ':') return Text;
    if (Text.size() > 2 && (Text[2] == '\\' || Text[2] == '/')) return Text;
    return Text.substr(0, 2) + "\\" + Text.substr(2);
}

// The shortcut's file is the name followed by ".LNK": the rule for the product's own file
// names says which names the file system cannot hold.
std::string GroupNameRefusal(const std::string& Name) {
    if (Name.empty()) return std::string();
    const std::string Why = ProductNameFault(Name);
    if (Why.empty()) return Why;
    return "The shortcut cannot be named " + Name + ": the name " + Why +
           ".\r\n\r\nA name may not contain any of the characters \\ / : * ? \" < > |, end in a "
           "dot or a space, be the name of a device such as CON, PRN, NUL, COM1 or LPT1, or "
           "look like a short name such as PICTAV~1.";
}

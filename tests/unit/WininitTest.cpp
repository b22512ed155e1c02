/*
 * Checks AddWininitDelete, which puts a "NUL=<path>" line straight after the first [rename] header
 * and keeps every other line as it was. The header is matched without regard to case and with
 * blanks around it, and a key such as "rename=1" does not count. If there is no such header, a new
 * section is added at the end, after a CR-LF for a last line that lacks one. The result is the
 * number of bytes written, or 0 when the whole text does not fit.
 */
#include "demo/Wininit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What names the case in a failure; After is the exact text expected, byte for byte.
struct TWininitCase {
    const char* What;
    std::string Before, After;
};

TEST(Wininit, AddsOneDeleteLine) {
    const TWininitCase Cases[] = {
        {"no file yet", "", "[rename]\r\nNUL=C:\\WINDOWS\\TEMP\\PVU1.TMP\r\n"},
        {"another program's deletion stays", "[rename]\r\nNUL=C:\\OTHER.TMP\r\n",
         "[rename]\r\nNUL=C:\\WINDOWS\\TEMP\\PVU1.TMP\r\nNUL=C:\\OTHER.TMP\r\n"},
        {"header in other case, with blanks, among other sections",
         "[boot]\r\nx=1\r\n  [Rename] \r\nC:\\A.DLL=C:\\A.NEW\r\n[later]\r\n",
         "[boot]\r\nx=1\r\n  [Rename] \r\nNUL=C:\\WINDOWS\\TEMP\\PVU1.TMP\r\n"
         "C:\\A.DLL=C:\\A.NEW\r\n[later]\r\n"},
        {"no section: one at the end, after a last line without a line end", "[boot]\r\nx=1",
         "[boot]\r\nx=1\r\n[rename]\r\nNUL=C:\\WINDOWS\\TEMP\\PVU1.TMP\r\n"},
        {"the header is the last line, without a line end", "[rename]",
         "[rename]\r\nNUL=C:\\WINDOWS\\TEMP\\PVU1.TMP\r\n"},
        {"Unix line ends, and a key that only looks like the header",
         "[renamed]\nrename=1\n[rename]\n",
         "[renamed]\nrename=1\n[rename]\nNUL=C:\\WINDOWS\\TEMP\\PVU1.TMP\r\n"},
    };
    for (const TWininitCase& Case : Cases) {
        // 256 bytes holds each expected text in the table, so no case here is refused for size.
        char Out[256];
        const unsigned Length =
            AddWininitDelete(Case.Before.data(), static_cast<unsigned>(Case.Before.size()),
                             "C:\\WINDOWS\\TEMP\\PVU1.TMP", Out, sizeof Out);
        // The result is taken as Out's first Length bytes, so nothing depends on a terminator
        // being written.
        EXPECT_EQ(std::string(Out, Length), Case.After) << Case.What;
    }
}

// A text that does not fit is refused as a whole, never written cut short.
TEST(Wininit, RefusesWhatDoesNotFit) {
    const std::string Before = "[rename]\r\nNUL=C:\\OTHER.TMP\r\n";
    const std::string After = "[rename]\r\nNUL=C:\\PVU1.TMP\r\nNUL=C:\\OTHER.TMP\r\n";
    char Out[64];
    // Each size returns 0: with 9 bytes not even the 10-byte "[rename]\r\n" fits, and 44 is one
    // byte short of the 45-byte result.
    for (unsigned Size : {0u, 9u, static_cast<unsigned>(After.size()) - 1}) {
        EXPECT_EQ(AddWininitDelete(Before.data(), static_cast<unsigned>(Before.size()),
                                   "C:\\PVU1.TMP", Out, Size),
                  0u)
            << Size;
    }
    // Exactly After.size() bytes succeeds, so the limit is inclusive and no extra byte is needed
    // beyond the text.
    EXPECT_EQ(AddWininitDelete(Before.data(), static_cast<unsigned>(Before.size()), "C:\\PVU1.TMP",
                               Out, static_cast<unsigned>(After.size())),
              After.size());
}

} // namespace

/*
 * Inserts a "NUL=Name" line into WININIT.INI text. AddWininitDelete scans line by line for a
 * [rename] header and copies the text up to just after that header. It then adds the new line,
 * preceded by a header of its own when the text has none, and copies the rest. TOut writes every
 * byte into the caller's buffer and only records whether everything fit.
 */
#include "demo/Wininit.h"

namespace {

struct TOut {
    char* Bytes;
    unsigned Size, Length;
    bool Fits;

    void Add(const char* From, unsigned Count) {
        // Comparing against the room left, rather than computing Length + Count, cannot overflow;
        // once Fits is false, no later Add writes a byte.
        if (Count > Size - Length) Fits = false;
        for (unsigned I = 0; Fits && I < Count; ++I)
            Bytes[Length++] = From[I];
    }
    void Add(const char* Text) {
        unsigned Count = 0;
        while (Text[Count])
            ++Count;
        Add(Text, Count);
    }
};

bool IsBlank(char C) {
    return C == ' ' || C == '\t';
}

// The line [Begin, End) is the header of the [rename] section, in any case, blanks around.
bool IsRenameHeader(const char* Begin, const char* End) {
    while (Begin < End && IsBlank(*Begin))
        ++Begin;
    while (End > Begin && (IsBlank(End[-1]) || End[-1] == '\r'))
        --End;
    const char* const Header = "[rename]";
    for (int I = 0; Header[I]; ++I, ++Begin) {
        if (Begin == End) return false;
        const char C = *Begin >= 'A' && *Begin <= 'Z' ? static_cast<char>(*Begin + 32) : *Begin;
        if (C != Header[I]) return false;
    }
    return Begin == End;
}

} // namespace

unsigned AddWininitDelete(const char* Text, unsigned Length, const char* Name, char* Out,
                          unsigned OutSize) {
    // Where the new line goes: after the section's header line, or at the end.
    unsigned At = Length;
    bool HeaderFound = false;
    for (unsigned Line = 0; Line < Length && !HeaderFound;) {
        unsigned End = Line;
        while (End < Length && Text[End] != '\n')
            ++End;
        HeaderFound = IsRenameHeader(Text + Line, Text + End);
        Line = End < Length ? End + 1 : End;
        if (HeaderFound) At = Line;
    }
    TOut Result = {Out, OutSize, 0, true};
    Result.Add(Text, At);
    // Text whose last line has no newline (for example "[boot]", where At is 6) gets "\r\n" first,
    // so the added line or section starts a line of its own.
    if (At && Text[At - 1] != '\n') Result.Add("\r\n");
    if (!HeaderFound) Result.Add("[rename]\r\n");
    Result.Add("NUL=");
    Result.Add(Name);
    Result.Add("\r\n");
    Result.Add(Text + At, Length - At);
    return Result.Fits ? Result.Length : 0;
}

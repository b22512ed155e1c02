/*
 * Integer and rounding arithmetic for the progress meter. It turns screen rectangles into the
 * bar's client area, finds the text position, and computes percentage and fill edge as exact
 * half-even shares. It also decides whether a reading needs painting.
 */
#include "screens/MeterMath.h"

#include <cmath>

int32_t RoundHalfEven(double Value) {
    const double Floor = std::floor(Value);
    const double Rest = Value - Floor;
    double Result = Floor;
    // For 2.5 the floor is 2, which is even, so the result is 2. For -2.5 the floor is -3, which
    // is odd, so the result is -2.
    if (Rest > 0.5 || (Rest == 0.5 && std::fmod(Floor, 2.0) != 0.0)) Result = Floor + 1.0;
    return static_cast<int32_t>(Result);
}

TMeterRect MeterArea(const TMeterRect& Frame, const TMeterRect& Dialog, int32_t CxBorder,
                     int32_t CyCaption, int32_t CyBorder) {
    TMeterRect Area;
    Area.Left = Frame.Left - Dialog.Left - CxBorder;
    Area.Top = Frame.Top - Dialog.Top - CyCaption - CyBorder;
    // The right and bottom edges lose 4 more pixels than the left and top.
    Area.Right = Frame.Right - Dialog.Left - CxBorder - 4;
    Area.Bottom = Frame.Bottom - Dialog.Top - CyCaption - CyBorder - 4;
    return Area;
}

TMeterPoint MeterTextPosition(const TMeterRect& Area) {
    return {Area.Left + (Area.Right - Area.Left) / 2 - 10,
            Area.Top + (Area.Bottom - Area.Top) / 2 - 8};
}

int32_t RoundedShare(int32_t Done, int32_t Total, int32_t Scale) {
    // Products of two 32-bit values fit in 64 bits, so nothing is lost before the division.
    const int64_t Product = static_cast<int64_t>(Done) * Scale;
    int64_t Quotient = Product / Total, Rest = Product % Total;
    // For Done -1, Total 4, Scale 2: the division truncates -2 to 0 rest -2, and this step gives
    // -1 rest 2.
    if (Rest < 0) { // floor, so that the rest counts up from the lower neighbour
        --Quotient;
        Rest += Total;
    }
    // For 23 of 40 at 100: 2300/40 is 57 rest 20, a tie, and 57 is odd, so the result is 58.
    if (2 * Rest > Total || (2 * Rest == Total && Quotient % 2 != 0)) ++Quotient;
    // Done times Scale over a small Total can exceed int32, so the quotient is clamped.
    if (Quotient > INT32_MAX) return INT32_MAX;
    if (Quotient < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(Quotient);
}

TMeterReading ReadMeter(int32_t Done, int32_t Total, int32_t Left, int32_t Width) {
    if (Total <= 0) return {100, Left + Width};
    // For Done 23, Total 40, Left 10, Width 200: Percent is 58 and Fill is 115 + 10 = 125.
    return {RoundedShare(Done, Total, 100), RoundedShare(Done, Total, Width) + Left};
}

bool MeterRepaints(int32_t Percent, int32_t LastDrawn, TMeterRule Rule) {
    return Percent != LastDrawn && (Rule == TMeterRule::Always || Percent <= 100);
}

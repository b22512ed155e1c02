// The progress meter's percentage, fill edge and repaint rule.
#include <gtest/gtest.h>

#include "screens/MeterMath.h"
#include "tests/unit/MeterCases.h"

// Each case's Fill counts from the bar's left edge, but ReadMeter returns a screen x, so Left is
// added. For example, 100/800 on a 200-pixel bar is 12.5 %, which shows 12, and a fill of 25
// becomes 35.
TEST(Meter, PercentageAndFillEdge) {
    const int32_t Left = 10;
    for (const TMeterCase& Case : MeterCases()) {
        const TMeterReading Reading = ReadMeter(Case.Done, Case.Total, Left, Case.Width);
        EXPECT_EQ(Reading.Percent, Case.Percent) << Case.Done << "/" << Case.Total;
        EXPECT_EQ(Reading.Fill, Left + Case.Fill) << Case.Done << "/" << Case.Total;
    }
}

// A total of 0 or below gives 100 % and a fill of Left + Width, here 10 + 200 = 210, whatever Done
// is.
TEST(Meter, WithoutTotalReadsComplete) {
    // No total would divide by zero: the bar reads complete.
    for (const int32_t Total : {0, -1, INT32_MIN}) {
        const TMeterReading Reading = ReadMeter(5, Total, 10, 200);
        EXPECT_EQ(Reading.Percent, 100) << Total;
        EXPECT_EQ(Reading.Fill, 210) << Total;
    }
}

// A share beyond the int32 range is clamped to its nearest end rather than wrapping; for example,
// INT32_MAX × 100 gives INT32_MAX.
TEST(Meter, SharesBeyondTheRangeSaturate) {
    EXPECT_EQ(RoundedShare(INT32_MAX, 1, 100), INT32_MAX);
    EXPECT_EQ(RoundedShare(INT32_MIN, 1, 100), INT32_MIN);
    EXPECT_EQ(RoundedShare(-1, 2, 1), 0);  // -0.5 goes to the even neighbour, 0
    EXPECT_EQ(RoundedShare(-3, 2, 1), -2); // -1.5
}

// Only an exact half goes to the even neighbour, for negatives as well: 99.5 and 100.5 both give
// 100, while 12.49 and 12.51 round as usual.
TEST(Meter, RoundsHalfToEven) {
    struct {
        double Value;
        int32_t Expected;
    } Cases[] = {{0.5, 0},    {1.5, 2},  {2.5, 2},   {12.5, 12},  {13.5, 14},  {12.49, 12},
                 {12.51, 13}, {-0.5, 0}, {-1.5, -2}, {99.5, 100}, {100.5, 100}};
    for (const auto& Case : Cases)
        EXPECT_EQ(RoundHalfEven(Case.Value), Case.Expected) << Case.Value;
}

// Under UpTo100, a percentage above 100 is never painted, even when -1 would force the repaint;
// Always repaints on any change.
TEST(Meter, RepaintsOnlyWhenThePercentageChanges) {
    struct {
        int32_t Percent, LastDrawn;
        TMeterRule Rule;
        bool Repaints;
    } Cases[] = {
        {5, 5, TMeterRule::Always, false},
        {6, 5, TMeterRule::Always, true},
        {5, -1, TMeterRule::Always, true}, // -1 forces the next repaint
        {0, -1, TMeterRule::Always, true},
        {101, 100, TMeterRule::Always, true},
        // volumes 2 to 4: nothing above 100 is painted
        {100, 99, TMeterRule::UpTo100, true},
        {101, 100, TMeterRule::UpTo100, false},
        {150, -1, TMeterRule::UpTo100, false},
        {50, 50, TMeterRule::UpTo100, false},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(MeterRepaints(Case.Percent, Case.LastDrawn, Case.Rule), Case.Repaints)
            << Case.Percent << " after " << Case.LastDrawn;
}

// The expected Left and Top agree with 100 - 90 - 1 = 9 and 150 - 100 - 18 - 1 = 31.
TEST(Meter, AreaAndTextPosition) {
    // Frame 100..428 x 150..174 on screen, dialog at 90, 100; border 1, caption 18.
    const TMeterRect Area = MeterArea({100, 150, 428, 174}, {90, 100, 500, 300}, 1, 18, 1);
    EXPECT_EQ(Area.Left, 9);
    EXPECT_EQ(Area.Top, 31);
    EXPECT_EQ(Area.Right, 333);
    EXPECT_EQ(Area.Bottom, 51);
    const TMeterPoint Text = MeterTextPosition(Area);
    // The width is 333 - 9 = 324, half of which is 162; the height is 51 - 31 = 20, half of which
    // is 10.
    EXPECT_EQ(Text.X, 9 + 162 - 10); // halves drop the remainder
    EXPECT_EQ(Text.Y, 31 + 10 - 8);
}

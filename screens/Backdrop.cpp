/*
 * Paints the full-screen backdrop behind the setup dialogs: a vertical gradient, the title with a
 * drop shadow, the logo bitmap and a notice line. The window procedure sends WM_PAINT to
 * PaintBackdrop, which draws into a DC from GetDC, one layer over the next. Each brush and font is
 * created and deleted inside the helper that uses it. The DC's earlier object is selected back in
 * before anything is deleted, so no GDI object outlives a paint.
 */
#include "screens/Backdrop.h"

#include "screens/BackdropMath.h"
#include "setup/Config.h"
#include "setup/RunState.h"
#include "setup/Setup.h"

namespace {

void FillWith(HDC Dc, const RECT& Area, COLORREF Colour) {
    const HBRUSH Brush = CreateSolidBrush(Colour);
    FillRect(Dc, &Area, Brush);
    DeleteObject(Brush);
}

// One brush per pixel row, made and deleted there: nothing is kept between paints.
void DrawGradient(HDC Dc, const RECT& Area, COLORREF Top, COLORREF Bottom) {
    // When GradientSteps reports no steps, a single fill in Top covers the whole area.
    if (GradientSteps(Top, Bottom) == 0) {
        FillWith(Dc, Area, Top);
        return;
    }
    // Rows count from 0 and Area.bottom is passed as the height, matching the one caller's area,
    // which starts at the top.
    TGradient Gradient = StartGradient(Top, Bottom, Area.bottom);
    for (LONG Y = 0; Y < Area.bottom; ++Y) {
        FillWith(Dc, {Area.left, Y, Area.right, Y + 1}, Gradient.Colour);
        NextGradientRow(Gradient);
    }
}

HFONT MakeFont(int Height, BOOL Italic, const char* Face) {
    return CreateFontA(Height, 0, 0, 0, 900, Italic, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, Face);
}

void WriteText(HDC Dc, int X, int Y, const std::string& Text) {
    TextOutA(Dc, X, Y, Text.c_str(), static_cast<int>(Text.size()));
}

void DrawTitle(HDC Dc) {
    const HFONT Font = MakeFont(44, TRUE, "Times New Roman");
    // The old object is selected back in before DeleteObject, because GDI does not free a font
    // that is still selected into a DC.
    const HGDIOBJ Kept = SelectObject(Dc, Font);
    // The shadow goes first, 2 pixels right and 3 down, so that the title drawn over it in
    // TitleColour stays on top.
    SetTextColor(Dc, ShadowColour(TitleColour));
    WriteText(Dc, 24, 28, SetupTitle);
    SetTextColor(Dc, TitleColour);
    WriteText(Dc, 22, 25, SetupTitle);
    SelectObject(Dc, Kept);
    DeleteObject(Font);
}

void DrawLogo(HDC Dc) {
    const HDC Memory = CreateCompatibleDC(Dc);
    if (!Memory) return;
    const HGDIOBJ Kept = SelectObject(Memory, LogoBitmap);
    // The 204 by 66 logo sits centred, 6 pixels above the bottom edge: on 640 by 480 it covers x
    // 218 to 422 and y 408 to 474.
    BitBlt(Dc, ScreenWidth / 2 - 102, ScreenHeight - 72, 204, 66, Memory, 0, 0, SRCCOPY);
    SelectObject(Memory, Kept);
    DeleteDC(Memory);
}

// No standard font is called "Small": font matching picks one by height and weight.
void DrawNotice(HDC Dc) {
    const HFONT Font = MakeFont(12, FALSE, "Small");
    const HGDIOBJ Kept = SelectObject(Dc, Font);
    WriteText(Dc, ScreenWidth - 250, ScreenHeight - 20, NoticeLine); // still in TitleColour
    SelectObject(Dc, Kept);
    DeleteObject(Font);
}

} // namespace

LRESULT CALLBACK BackdropWndProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
    case WM_DESTROY:
    case WM_CLOSE: PostMessageA(Window, WM_QUIT, 0, 0); break;
    case WM_PAINT: PaintBackdrop(); break; // the default handling then validates the window
    // The answer returns here directly, so DefWindowProc never sees this message.
    case WM_QUERYENDSESSION: return SessionMayEnd();
    case WM_ENDSESSION: OnEndSession(WParam != 0); break;
    }
    return DefWindowProcA(Window, Message, WParam, LParam);
}

// Draws the whole window through GetDC, whatever region asked for the paint.
void PaintBackdrop() {
    const HDC Dc = GetDC(BackdropWindow);
    if (!Dc) return;
    DrawGradient(Dc, {0, 0, ScreenWidth, ScreenHeight}, BackdropTopColour, BackdropBottomColour);
    // TRANSPARENT keeps the gradient visible behind every glyph drawn after this.
    SetBkMode(Dc, TRANSPARENT);
    DrawTitle(Dc);
    DrawLogo(Dc);
    DrawNotice(Dc);
    ReleaseDC(BackdropWindow, Dc);
}

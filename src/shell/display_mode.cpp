/*
 * Settles window or full screen, then sync, then depth, then permission, since each step may need
 * the results before it. A refused combination returns early with its message, leaving the
 * remaining fields at their defaults.
 */
#include "shell/display_mode.h"

namespace tv {

const char* const kDisplayWindowDepthError =
    "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！";
const char* const kDisplayModeError = "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！";

namespace {

int VSyncFor(const sDisplayInputs& in, bool windowed)
{
    if (in.nDirect3D) return in.nVSync >= 2 ? 1 : in.nVSync;
    if (windowed) return 0;
    // Automatic sync in DirectDraw full screen: off on a current system, on otherwise.
    if (in.nVSync >= 2) return in.bOsAtLeast6 ? 0 : 1;
    return in.nVSync;
}

int FullScreenDepth(const sDisplayInputs& in)
{
    if (in.nDirect3D) return in.nD3DFullScreenChoice == 1 ? 16 : 32;
    switch (in.nDDFullScreenChoice) {
    case 1: return 16;
    case 2: return in.bOwnTransparent ? 32 : 8;
    default: return 32;
    }
}

bool DepthAllowed(const sDisplayInputs& in, int depth)
{
    if (depth == 16 || depth == 32) return true;
    return depth == 8 && !in.nDirect3D && !in.bOwnTransparent;
}

} // namespace

sDisplayDecision DecideDisplayMode(const sDisplayInputs& in)
{
    sDisplayDecision d;
    d.bWindowed = in.nWindowMode != 0;
    d.nVSync = VSyncFor(in, d.bWindowed);
    if (in.nBpp != 0) d.nBpp = in.nBpp;
    else d.nBpp = d.bWindowed ? in.nDesktopDepth : FullScreenDepth(in);

    d.bAllowed = DepthAllowed(in, d.nBpp);
    // A window shares the desktop's depth: Bpp 16 on a 32-bit desktop is refused.
    if (d.bWindowed) d.bAllowed = d.bAllowed && d.nBpp == in.nDesktopDepth && d.nBpp != 8;
    if (!d.bAllowed) {
        // In a window, 16 or 32 can only have failed by differing from the desktop, hence the text
        // about matching it.
        d.strError = d.bWindowed && (d.nBpp == 16 || d.nBpp == 32) ? kDisplayWindowDepthError : kDisplayModeError;
        return d;
    }
    d.bResizable = in.nDirect3D && in.nWindowMode == 2;
    // Flipping waits for the display: only in full screen with sync, and only on a
    // display known to refresh at least as often as the game draws.
    d.bBltPresent = d.bWindowed || d.nVSync == 0 || in.nRefreshHz < in.nFrameRate;
    return d;
}

} // namespace tv

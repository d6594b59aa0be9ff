#pragma once
// The display decision of start-up: window or full screen, vertical sync, the colour
// depth and whether the combination may run. A pure function of the settings and
// the desktop, so every case can be checked without a display.
#include <string>

namespace tv {

struct sDisplayInputs {
    int nDirect3D = 0;            // the back end: 1 Direct3D, 0 DirectDraw (after the choice)
    int nWindowMode = 0;          // System.ini WindowMode: 0 full screen, else a window (2 resizable)
    int nBpp = 0;                 // System.ini Bpp: 0 automatic
    int nVSync = 0;               // System.ini VSync: 0 off, 1 on, 2 automatic
    int bOwnTransparent = 0;      // the system data's own-transparent-colour flag
    int nD3DFullScreenChoice = 0; // the system data's full-screen depth under Direct3D: 1 16 bits, else 32
    int nDDFullScreenChoice = 2;  // under DirectDraw: 1 16 bits, 2 8 bits, else 32
    int nDesktopDepth = 32;       // the desktop's current depth
    bool bOsAtLeast6 = true;      // the platform counts as a current system
    int nRefreshHz = 60;          // the display's refresh rate, 0 when unknown
    int nFrameRate = 60;          // the game's frame rate
};

struct sDisplayDecision {
    bool bWindowed = false;
    int nVSync = 0;               // the value written back into System.ini VSync
    int nBpp = 32;                // the depth handed to DDInit and written back into Bpp
    bool bBltPresent = true;      // DirectDraw: present by copying instead of flipping
    bool bResizable = false;      // Direct3D in WindowMode 2: the window takes a sizing frame
    bool bAllowed = false;
    std::string strError;         // Shift-JIS text of the refusal when not allowed
};

// The window-mode refusal and the general one.
extern const char* const kDisplayWindowDepthError;
extern const char* const kDisplayModeError;

sDisplayDecision DecideDisplayMode(const sDisplayInputs& in);

} // namespace tv

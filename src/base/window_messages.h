#pragma once
// Message numbers of the main window and of the thread queues. The values are the
// standard ones of the desktop platform the runtime came from, so that logs and
// recorded values read the same; they are only numbers here.
#include <cstdint>

namespace tv {

// Window messages.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
constexpr uint32_t WM_COPYDATA = 0x004A;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_NOTIFY = 0x004E;
constexpr uint32_t WM_INITDIALOG = 0x0110;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_QUERYNEWPALETTE = 0x030F;
constexpr uint32_t WM_PALETTECHANGED = 0x0311;
constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t WM_APP = 0x8000;

// Bit of a WM_KEYDOWN's lParam: the key was already down (the keyboard's auto-repeat
// of a held key), as the desktop marks it.
constexpr intptr_t kKeyWasDown = intptr_t{1} << 30;

// Private messages of the main window: requests of the worker threads
// that the UI thread serves.
constexpr uint32_t WMU_NAMEENTRY = 0x401;   // the ranking name-entry dialog
constexpr uint32_t WMU_OPENSTAGE = 0x402;   // the file dialog in stage mode, then the load
constexpr uint32_t WMU_OPENREPLAY = 0x403;  // the file dialog in replay-open mode
constexpr uint32_t WMU_SAVEREPLAY = 0x404;  // the file dialog in replay-save mode; wParam 0 current, other previous
constexpr uint32_t WMU_PLAYSOUND = 0x405;   // wParam: sound-table index
constexpr uint32_t WMU_BGM = 0x406;         // wParam: music channel 0..4; lParam: music-list index (channel 4)
constexpr uint32_t WMU_RESTORE = 0x464;     // the Direct3D device restore

} // namespace tv

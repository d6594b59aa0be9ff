#pragma once
// The window framework's base: the geometry every window of the program keeps (client
// size, limits, style and the frame the style adds, position, a requested position)
// and the base message handling that turns window messages into virtual calls. The
// main window (shell/main_window.h) and every dialog (shell/dialog.h) derive from it.
// Geometry is in the coordinates of the surface the window lives on: the desktop for
// the main window, the game's 640 x 480 frame for the in-window dialogs.
#include <cstdint>

#include "base/window.h"

namespace tv {

// Style bits the metrics read (the values the program stores).
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_DLGFRAME = 0x00400000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_VSCROLL = 0x00200000;

// A requested position of -1000 on either axis means none.
constexpr int kNoRequestedPos = -1000;

// Thicknesses of the decorations, as the surface draws them.
struct sFrameMetrics {
    int nCaption = 0;
    int nFrameX = 0, nFrameY = 0;         // a resizable frame
    int nDlgFrameX = 0, nDlgFrameY = 0;   // a dialog frame
    int nHScroll = 0, nVScroll = 0;
};

// The in-window dialogs' decorations.
sFrameMetrics DialogFrameMetrics();

class cWindow {
public:
    virtual ~cWindow() = default;

    virtual void OnCommand(uintptr_t wParam, intptr_t lParam);
    // The class's own message handler; 0 here.
    virtual intptr_t WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // The framework's handling (below).
    virtual intptr_t BaseProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
    virtual void OnDraw() {}

    void Init(uint16_t templateNumber, cWindow* parent);
    void SetGeometry(int clientW, int clientH, int minW, int minH, int maxW, int maxH, uint32_t style);
    // Frame extents and window size from the style bits alone.
    void UpdateMetrics();
    // Style and client size as the window has them now, then the metrics.
    virtual void UpdateStyle();
    void AddStyle(uint32_t bits);
    void RemoveStyle(uint32_t bits);
    // Moves the window (its top-left) and recomputes the metrics.
    virtual void SetPos(int x, int y);
    // Keeps the top-left, sets the client size and the window size around it.
    void SetClientSize(int width, int height);
    // Centred on the surface: (right - window width) / 2, (bottom - window height) / 2.
    void CentreOnDesktop();
    // The requested position clamped into the work area, then SetPos; nothing without
    // a request.
    void PlaceInitial();
    // Tracking limits: the client limits plus the frame totals.
    void GetMinMaxInfo(int& minW, int& minH, int& maxW, int& maxH) const;

    void SetRequestedPos(int x, int y) { m_nReqX = x; m_nReqY = y; }

    // The surface the window lives on and its work area; the frame metrics.
    virtual sWindowRect DesktopRect() const;
    virtual sWindowRect WorkArea() const;
    virtual sFrameMetrics Metrics() const;

    uint16_t TemplateNumber() const { return m_uTemplate; }
    cWindow* Parent() const { return m_pParent; }
    bool IsDialog() const { return m_bDialog; }
    int X() const { return m_nX; }
    int Y() const { return m_nY; }
    int WindowWidth() const { return m_nWindowW; }
    int WindowHeight() const { return m_nWindowH; }
    int ClientW() const { return m_rcClient.Width(); }
    int ClientH() const { return m_rcClient.Height(); }
    uint32_t Style() const { return m_uStyle; }
    int FrameLeft() const { return m_nFrameL; }
    int FrameTop() const { return m_nFrameT; }
    int FrameRight() const { return m_nFrameR; }
    int FrameBottom() const { return m_nFrameB; }

protected:
    bool m_bDialog = false;
    bool m_bHasWindow = false;     // the window exists (between open and destroy)
    uint16_t m_uTemplate = 0;
    cWindow* m_pParent = nullptr;
    sWindowRect m_rcClient;
    int m_nMinW = 0, m_nMinH = 0, m_nMaxW = 0, m_nMaxH = 0;
    int m_nWindowW = 0, m_nWindowH = 0;
    uint32_t m_uStyle = 0;
    int m_nFrameL = 0, m_nFrameR = 0, m_nFrameT = 0, m_nFrameB = 0;
    int m_nFrameW = 0, m_nFrameH = 0;   // horizontal and vertical totals
    int m_nX = 0, m_nY = 0;
    int m_nReqX = kNoRequestedPos, m_nReqY = kNoRequestedPos;
    bool m_bInCommand = false;   // the command guard
};

} // namespace tv

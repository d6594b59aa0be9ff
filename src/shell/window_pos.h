#pragma once
// The window placement kept across runs in user_data\Window.dat: the frame's
// top-left corner, the client size and whether the window was maximised.
#include <cstdint>
#include <functional>

#include "records/data_record.h"

namespace tv {

// The full-screen client area of the display (what a maximised window gets), the frame
// of the window as it is now (a corner that keeps its size places that frame: the whole
// frame is kept on the screen) and what the frame adds around the client area (its
// decorations: the frame's width and height less the client's).
struct ScreenExtent {
    int32_t nWidth;
    int32_t nHeight;
    int32_t nFrameWidth = 0;    // 0 x 0 where no window is known: only the corner is kept on it
    int32_t nFrameHeight = 0;
    int32_t nBorderWidth = 0;   // 0 x 0 without decorations (none known before the window is mapped)
    int32_t nBorderHeight = 0;
};

// The corner of a window size wide on a screen extent wide (one axis): where the whole
// window lies on the screen when it fits, at 0 when the window is larger than the screen.
int32_t CornerOnScreen(int32_t corner, int32_t size, int32_t extent);

// The largest client size on one axis whose frame (the client plus border) lies on a
// screen extent wide, at least 1; a size that fits is kept.
int32_t ClientSizeOnScreen(int32_t size, int32_t border, int32_t extent);

// The display layer installs this; until then nothing bounds the corner from above.
void SetScreenExtentProvider(std::function<ScreenExtent()> provider);
ScreenExtent CurrentScreenExtent();

// Client sizes above this (on either axis) are no real window's: such a placement is
// not used.
constexpr int32_t kMaxClientExtent = 16384;

class cWindowPos : public cTypedRecord<cWindowPos> {
public:
    int32_t m_nX = 0;
    int32_t m_nY = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nZoomed = 0;
    // Not a field: the window takes the saved client size (the resizable window,
    // Direct3D with WindowMode=2), which KeepOnScreen then fits to the screen too.
    bool m_bRestoresSize = false;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    // The record, then KeepOnScreen with the current screen extent.
    void Load(cRecordReader& reader) override;
    // The one place that fits the placement to the screen, so that the window opens
    // wholly on it (a placement saved on a larger screen or a second monitor):
    // - with m_bRestoresSize and a usable placement (IsUsable), a client size whose
    //   frame is wider or taller than the screen is reduced to the largest that fits, on
    //   each axis by itself (ClientSizeOnScreen): the resizable window takes any size, its
    //   picture filling it keeping its shape; a size that fits is kept;
    // - then x and y are moved so that the frame the window will have (that client size
    //   and the border, or without m_bRestoresSize the extent's frame, the window's own
    //   size being kept) lies on the screen (CornerOnScreen).
    void KeepOnScreen(const ScreenExtent& extent);
    // Sizes a window can have (1 to kMaxClientExtent) and a zoomed of 0 or 1: start-up
    // uses only such a placement.
    bool IsUsable() const;

    void Set(int32_t x, int32_t y, int32_t width, int32_t height, int32_t zoomed);
};

extern cWindowPos g_WindowPos;

} // namespace tv

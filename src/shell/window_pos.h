#pragma once
// The window placement kept across runs in user_data\Window.dat: the frame's
// top-left corner, the client size and whether the window was maximised.
#include <cstdint>
#include <functional>

#include "records/data_record.h"

namespace tv {

// The full-screen client area of the display (what a maximised window gets), and the
// frame of the window that a restored corner places: the whole frame is kept on it.
struct ScreenExtent {
    int32_t nWidth;
    int32_t nHeight;
    int32_t nFrameWidth = 0;    // 0 x 0 where no window is known: only the corner is kept on it
    int32_t nFrameHeight = 0;
};

// The corner of a window size wide on a screen extent wide (one axis): where the whole
// window lies on the screen when it fits, at 0 when the window is larger than the screen.
int32_t CornerOnScreen(int32_t corner, int32_t size, int32_t extent);

// The display layer installs this; until then nothing bounds the corner from above.
void SetScreenExtentProvider(std::function<ScreenExtent()> provider);
ScreenExtent CurrentScreenExtent();

class cWindowPos : public cTypedRecord<cWindowPos> {
public:
    int32_t m_nX = 0;
    int32_t m_nY = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nZoomed = 0;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    // The record, then KeepOnScreen with the current screen extent.
    void Load(cRecordReader& reader) override;
    // x and y moved so that the extent's frame lies on its screen (CornerOnScreen): a
    // placement saved on a larger screen or a second monitor never opens out of sight.
    void KeepOnScreen(const ScreenExtent& extent);

    void Set(int32_t x, int32_t y, int32_t width, int32_t height, int32_t zoomed);
};

extern cWindowPos g_WindowPos;

} // namespace tv

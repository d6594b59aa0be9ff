#pragma once
// The window placement kept across runs in user_data\Window.dat: the frame's
// top-left corner, the client size and whether the window was maximised.
#include <cstdint>
#include <functional>

#include "records/data_record.h"

namespace tv {

// The full-screen client area of the display (what a maximised window gets), which
// a restored window's corner is kept inside.
struct ScreenExtent {
    int32_t nWidth;
    int32_t nHeight;
};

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
    // The record, then x and y kept within 0 .. the screen extent.
    void Load(cRecordReader& reader) override;

    void Set(int32_t x, int32_t y, int32_t width, int32_t height, int32_t zoomed);
};

extern cWindowPos g_WindowPos;

} // namespace tv

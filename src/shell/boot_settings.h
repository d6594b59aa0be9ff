#pragma once
// The drawing-mode choice of the start dialog, kept in user_data\Boot.dat.
#include <cstdint>

#include "records/data_record.h"

namespace tv {

class cBootSettings : public cTypedRecord<cBootSettings> {
public:
    uint32_t m_nDrawMode = 1;    // 1 Direct3D, 0 DirectDraw
    uint32_t m_nNoDialog = 0;    // 1: skip the dialog at the next starts

    void Fields(cFieldVisitor& v, uint32_t version) override;
};

extern cBootSettings g_BootSettings;

} // namespace tv

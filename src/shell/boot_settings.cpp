/*
 * Defines the one shared boot settings object and fixes the order of its stored fields.
 */
#include "shell/boot_settings.h"

namespace tv {

cBootSettings g_BootSettings;

void cBootSettings::Fields(cFieldVisitor& v, uint32_t)
{
    v.U32(m_nDrawMode);
    v.U32(m_nNoDialog);
}

} // namespace tv

/*
 * Describes a menu command as its enabled flag, then its label.
 */
#include "screens/cmd_record.h"

namespace tv {

void cCmd::Fields(cFieldVisitor& v, uint32_t)
{
    v.U32(m_bEnabled);
    v.Str(m_sLabel);
}

} // namespace tv

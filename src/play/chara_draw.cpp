// Character drawing and display effects.
#include "play/chara_draw.h"

#include "play/stage_world.h"

namespace tv {

cCharaBase* FindCharaById(cStageWorld& world, int nId)
{
    for (cHero& h : world.m_Heroes)
        if (h.m_nId == nId) return &h;
    for (cChara& c : world.m_CharaList)
        if (c.m_nId == nId) return &c;
    return nullptr;
}

} // namespace tv

#pragma once
// The shot and sword object. Declared with the links characters keep to it; the
// motion, hit and drawing rules come with the shot code.
#include <cstdint>

#include "play/obj_base.h"

namespace tv {

class cCharaBase;

class cShot : public cObjBase {
public:
    cCharaBase* m_pOwner = nullptr;   // character that fired it
    cCharaBase* m_pTarget = nullptr;  // character it homes on
    int32_t m_bProjectile = 0;        // 1 projectile, 0 sword
    int32_t m_nObjectId = 0;          // stage-wide identity (cStageWorld::NewObjectId)
};

} // namespace tv

#pragma once
// The shot and sword object. Declared with the links characters keep to it; the
// motion, hit and drawing rules come with the shot code.
#include <cstdint>

#include "play/obj_base.h"
#include "records/move_shot.h"

namespace tv {

class cCharaBase;

class cShot : public cObjBase {
public:
    cCharaBase* m_pOwner = nullptr;   // character that fired it
    cCharaBase* m_pTarget = nullptr;  // character it homes on
    int32_t m_bProjectile = 0;        // 1 projectile, 0 sword
    int32_t m_nObjectId = 0;          // stage-wide identity (cStageWorld::NewObjectId)
    cEdShot m_Def;                    // copy of the command's shot part (power, impact, effect)
    int32_t m_bOwnerTriggers = 0;     // hits also fire the owner's dealt triggers
    int32_t m_nTriggerParam = 0;      // flow id passed with them
};

} // namespace tv

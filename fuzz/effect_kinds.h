#pragma once
// The display effects of the stage-play game: the demo game defines one character
// effect and no screen effect, so stage play adds one of every kind of each after the
// demo's entries, with each parameter at its editor default. The seeds' writer adds
// them the same way, so the numbers its commands use name the same effects.
#include <algorithm>
#include <cstddef>

#include "records/database.h"
#include "records/effect_defs.h"

namespace tv::fuzz {

struct cEffectKinds {
    int nFirstChara = 0;    // the character effect of kind 1; kind k is nFirstChara + k - 1
    int nFirstScreen = 0;   // the same for the screen effects
};

inline cEffectKinds AddEveryEffectKind(cDatabase& db)
{
    cEffectKinds first;
    // Entry 0 of each list is no effect.
    db.m_CharaEffectList.resize(std::max<size_t>(db.m_CharaEffectList.size(), 1));
    db.m_ScrEffectList.resize(std::max<size_t>(db.m_ScrEffectList.size(), 1));
    first.nFirstChara = static_cast<int>(db.m_CharaEffectList.size());
    first.nFirstScreen = static_cast<int>(db.m_ScrEffectList.size());
    for (size_t kind = 1; kind <= kLastCharaEffectKind; ++kind) {
        cCharaEffectDef def;
        def.m_nKind = static_cast<int32_t>(kind);
        for (int p = 0; p < kEffectParamCount; ++p)
            def.m_nParam[p] = g_CharaEffectParams[kind * kEffectParamCount + static_cast<size_t>(p)].nDefault;
        db.m_CharaEffectList.push_back(def);
    }
    for (size_t kind = 1; kind <= kLastScrEffectKind; ++kind) {
        cScrEffectDef def;
        def.m_nKind = static_cast<int32_t>(kind);
        for (int p = 0; p < kEffectParamCount; ++p)
            def.m_nParam[p] = g_ScrEffectParams[kind * kEffectParamCount + static_cast<size_t>(p)].nDefault;
        db.m_ScrEffectList.push_back(def);
    }
    return first;
}

} // namespace tv::fuzz

/*
 * Stores three small save records. Fields lists a record's plain values in file order, and the
 * Load and Save overrides add what that list cannot: a nested definition after the carried values,
 * and values that older clears do not hold.
 */
#include "records/save_sub.h"

namespace tv {
namespace {

// Files from this version store the key and the exit values of a clear.
constexpr uint32_t kClearKeyVersion = 759;

} // namespace

void cCharaStatusSave::Fields(cFieldVisitor& v, uint32_t)
{
    for (int32_t& value : m_nCarried) v.I32(value);
}

void cCharaStatusSave::Load(cRecordReader& reader)
{
    LoadBody(reader);
    if (!reader.Ok()) return;
    cNestGuard nest(reader);
    if (nest.Entered()) m_Def.Load(reader);
}

void cCharaStatusSave::Save(cRecordWriter& writer)
{
    SaveBody(writer);
    m_Def.Save(writer);
}

void cStageClearRec::Fields(cFieldVisitor& v, uint32_t version)
{
    if (version >= kClearKeyVersion) {
        v.I32(m_nExit[0]);
        v.I32(m_nExit[1]);
        v.I32(m_nExit[2]);
    }
    v.I32(m_nScore);
    v.Str(m_strStage);
    if (version >= kClearKeyVersion) v.Str(m_strKey);
}

void cStageClearRec::Load(cRecordReader& reader)
{
    LoadBody(reader);
    if (!reader.Ok() || reader.Version() >= kClearKeyVersion) return;
    // Fields visits neither the key nor the exits for an older version, so both are set here,
    // after m_strStage has been read.
    m_strKey = m_strStage;
    m_nExit[0] = m_nExit[1] = m_nExit[2] = 0;
}

void cSaveIntPair::Fields(cFieldVisitor& v, uint32_t)
{
    v.I32(m_nFirst);
    v.I32(m_nSecond);
}

} // namespace tv

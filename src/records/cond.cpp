#include "records/cond.h"

#include "records/record_lists.h"

namespace tv {

void cCond::Fields(cFieldVisitor& v, uint32_t version)
{
    v.U8(m_byKind);
    v.I32(m_nValue);
    if (version >= 110) {
        v.I32(m_nRandMin);
        v.I32(m_nRandMax);
        v.U8(m_byLeftWho);
        v.U8(m_byLeftWhat);
        v.U8(m_byLeftKind);
        v.U8(m_byLeftVarKind);
        v.I16(m_wIndex);
        v.U8(m_byRightSource);
        v.U8(m_byRightWho);
        v.U8(m_byRightWhat);
        v.U8(m_byRightVarKind);
        v.I16(m_wRightIndex);
    } else {
        // Two 16-bit values of the first layout that nothing reads any more.
        v.Skip16();
        v.Skip16();
    }
    v.U8(m_byOp);
    if (version >= 43) v.U8(m_byPercent);
    v.U8(m_byShape);
}

void cCond::Load(cRecordReader& reader)
{
    LoadBody(reader);
    if (reader.Ok()) Migrate(reader.Version());
}

namespace {

// A status number of the left or right operand that moved up when a status was
// inserted at `from`; owner 2 was the system then, whose numbering did not move.
void RaiseStatusFrom(uint8_t& what, uint8_t who, int from)
{
    if (who != 2 && static_cast<int8_t>(what) >= from) ++what;
}

void RaiseTargetOwner(uint8_t& who)
{
    if (static_cast<int8_t>(who) >= 2) who = static_cast<uint8_t>(who + 3);
}

} // namespace

void cCond::Migrate(uint32_t fileVersion)
{
    if (fileVersion >= g_DataVersion) return;
    const int8_t kind = static_cast<int8_t>(m_byKind);
    // Status 2 and status 3 were inserted before distance.
    if (fileVersion < 160 && kind >= 5) m_byKind = static_cast<uint8_t>(m_byKind + 2);
    // The on-a-block test changed sense.
    if (fileVersion <= 160 && m_byKind == 6 && m_byLeftWhat == 2) {
        if (m_byOp == 0) m_byOp = 1;
        else if (m_byOp == 1) m_byOp = 0;
    }
    if (m_byKind == 4) {
        for (int threshold : {10, 5}) {
            const uint32_t bound = threshold == 10 ? 168 : 203;
            if (fileVersion >= bound) continue;
            if (m_byLeftKind == 0) RaiseStatusFrom(m_byLeftWhat, m_byLeftWho, threshold);
            if (m_byRightSource == 2) RaiseStatusFrom(m_byRightWhat, m_byRightWho, threshold);
        }
    }
    if (fileVersion < 210 && m_byKind == 5) RaiseStatusFrom(m_byLeftWhat, m_byLeftWho, 6);
    if (m_byKind == 7) {
        if (fileVersion < 657) m_byLeftWho = 0;
        if (fileVersion < 745) m_byLeftKind = 0;
        if (fileVersion < 746) {
            m_byRightSource = 1;
            m_byRightWho = 1;
        }
    }
    // One target slot became four; the system moved from owner 2 to owner 5.
    if (fileVersion < 767 && (m_byKind == 4 || m_byKind == 5)) {
        RaiseTargetOwner(m_byLeftWho);
        RaiseTargetOwner(m_byRightWho);
    }
}

void cCondList::Fields(cFieldVisitor& v, uint32_t)
{
    v.U8(m_bEnabled);
    v.U8(m_byMode);
}

void cCondList::Load(cRecordReader& reader)
{
    LoadBody(reader);
    // The first gates carried no conditions.
    if (reader.Version() >= 766) LoadRecordListRefill(reader, m_vConds);
    else m_vConds.clear();
}

void cCondList::Save(cRecordWriter& writer)
{
    SaveBody(writer);
    if (writer.Version() >= 766) SaveRecordList(writer, m_vConds);
}

void cKeyCond::Fields(cFieldVisitor& v, uint32_t)
{
    v.U8(m_byMirror);
    v.U16(m_wMinFrames);
    v.U16(m_wMaxFrames);
    v.U8(m_byAnyLength);
    v.U8(m_byMode);
}

void cKeyCond::Load(cRecordReader& reader)
{
    LoadBody(reader);
    const uint32_t count = reader.ReadU32();
    if (!reader.CheckCount(count, 1)) return;
    // The file's count is kept as it is, even when it is not 19.
    m_vKeys.assign(count, 0);
    if (count > 0) reader.ReadBytes(m_vKeys.data(), count);
}

void cKeyCond::Save(cRecordWriter& writer)
{
    SaveBody(writer);
    writer.WriteU32(static_cast<uint32_t>(m_vKeys.size()));
    if (!m_vKeys.empty()) writer.WriteBytes(m_vKeys.data(), m_vKeys.size());
}

} // namespace tv

#pragma once
// Small record classes that exercise what real record classes do: version-gated and
// dropped fields, arrays, strings, an unregistered member, nested lists, an optional
// part and a plain list.
#include <cstdint>
#include <string>
#include <vector>

#include "records/data_record.h"
#include "records/record_lists.h"

namespace tv::test {

// Layout history: m_nAdded and m_strNote came in 600; a 4-byte field after m_nA was
// dropped in 500.
class cVersionedRec : public cTypedRecord<cVersionedRec> {
public:
    int32_t m_nA = 0;
    int16_t m_nB = 0;
    double m_dC = 0;
    uint8_t m_Arr[3] = {};
    int32_t m_nAdded = 77;
    std::string m_strName;
    std::string m_strNote;
    int32_t m_nRuntime = 0;   // not persistent

    void Fields(cFieldVisitor& v, uint32_t version) override
    {
        v.I32(m_nA);
        if (version < 500) v.Skip32();
        v.I16(m_nB);
        v.F64(m_dC);
        v.Arr(m_Arr);
        if (version >= 600) v.I32(m_nAdded);
        v.Str(m_strName);
        if (version >= 600) v.Str(m_strNote);
    }
};

// A tree: value, then children (u32 count + nodes), an optional extra node, and a
// list of ints.
class cNode : public cTypedRecord<cNode> {
public:
    int32_t m_nValue = 0;
    std::vector<cNode> m_Children;
    cValuePtr<cNode> m_pExtra;
    std::vector<int32_t> m_Ints;

    void Fields(cFieldVisitor& v, uint32_t) override { v.I32(m_nValue); }
    void Load(cRecordReader& r) override
    {
        LoadBody(r);
        LoadRecordListRefill(r, m_Children);
        LoadOptional(r, m_pExtra);
        LoadPlainList(r, m_Ints);
    }
    void Save(cRecordWriter& w) override
    {
        SaveBody(w);
        SaveRecordList(w, m_Children);
        SaveOptional(w, m_pExtra);
        SavePlainList(w, m_Ints);
    }
};

// A chain of `depth` nodes, each the only child of the one above.
inline cNode MakeChain(int depth)
{
    cNode root;
    root.m_nValue = depth;
    if (depth > 1) root.m_Children.push_back(MakeChain(depth - 1));
    return root;
}

} // namespace tv::test

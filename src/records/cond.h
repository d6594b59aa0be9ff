#pragma once
// The stored tests that gate behaviour: one condition, a command's condition gate,
// and one step of a flow's key-input sequence.
#include <cstdint>
#include <vector>

#include "records/data_record.h"

namespace tv {

// One variable, status or distance test. Kinds: 0 none, 1 common variable,
// 2 stage variable, 3 character variable, 4 status, 5 status 2, 6 status 3,
// 7 distance. The tested value stands on the left of the operator.
class cCond : public cTypedRecord<cCond> {
public:
    uint8_t m_byKind = 0;
    uint8_t m_byLeftKind = 0;      // kind 4: 0 status, 1 variable
    uint8_t m_byLeftVarKind = 0;   // 0 common, 1 stage
    uint8_t m_byLeftWho = 0;       // 0 self (kind 7: hero), 1-4 target slots, 5 system
    uint8_t m_byLeftWhat = 0;      // status or state number
    int16_t m_wIndex = 0;          // variable number, or kind 5's compared value
    uint8_t m_byRightSource = 0;   // 0 constant, 1 random, 2 status, 3 variable
    int32_t m_nValue = 0;          // constant; kind 7: distance in 16-dot units
    int32_t m_nRandMin = 0;
    int32_t m_nRandMax = 0;
    uint8_t m_byRightWho = 0;
    uint8_t m_byRightWhat = 0;
    uint8_t m_byRightVarKind = 0;
    int16_t m_wRightIndex = 0;     // kind 7: extra distance in dots
    uint8_t m_byOp = 0;            // kinds 1-5: comparison 0-7; kinds 6, 7: 1 negates
    uint8_t m_byPercent = 0;
    uint8_t m_byShape = 0;         // kind 7: area shape 0-6

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;

    // Brings values stored by an older program up to the current numbering.
    void Migrate(uint32_t fileVersion);
};

// The condition gate of a command: off means the command runs unconditionally.
class cCondList : public cTypedRecord<cCondList> {
public:
    uint8_t m_bEnabled = 0;
    uint8_t m_byMode = 0;   // 0 all true, 1 one or more true
    std::vector<cCond> m_vConds;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;
};

// Key states of a key condition: 0-9 directions, 10-18 buttons.
inline constexpr uint32_t kKeyCondKeyCount = 19;

// One step of a key sequence: a requirement (0 ignore, 1 held, 2 not held) per key
// state, and how long a held key must have been held.
class cKeyCond : public cTypedRecord<cKeyCond> {
public:
    std::vector<uint8_t> m_vKeys = std::vector<uint8_t>(kKeyCondKeyCount, 0);
    uint8_t m_byMirror = 0;      // written for a right-facing character
    uint16_t m_wMinFrames = 0;
    uint16_t m_wMaxFrames = 0;
    uint8_t m_byAnyLength = 0;   // any hold of one frame or more will do
    uint8_t m_byMode = 0;        // 0 all, 1 one or more, 2 exactly one

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;
};

} // namespace tv

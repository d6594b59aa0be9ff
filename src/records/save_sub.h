#pragma once
// Small records of the save data that the stage set-up also copies: a cleared stage
// and a challenge stage's pair of values.
#include <cstdint>
#include <string>

#include "records/data_record.h"

namespace tv {

class cStageClearRec : public cTypedRecord<cStageClearRec> {
public:
    std::string m_strStage;  // the stage's file name
    std::string m_strKey;    // identifies the clear; older files use the file name
    int32_t m_nExit[3] = {};
    int32_t m_nScore = 0;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
};

class cSaveIntPair : public cTypedRecord<cSaveIntPair> {
public:
    int32_t m_nFirst = 0;
    int32_t m_nSecond = 0;

    void Fields(cFieldVisitor& v, uint32_t version) override;
};

} // namespace tv

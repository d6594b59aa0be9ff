#pragma once
// Small records of the save data that the stage set-up also copies: a character
// status slot, a cleared stage and a challenge stage's pair of values.
#include <cstdint>
#include <string>

#include "records/chara_def.h"
#include "records/data_record.h"

namespace tv {

// The statuses a character carries from stage to stage: a whole definition and the
// five carried values that do not live in it (kinds 11, 12, 22, 23, 24 in order).
// Stored as the five values, then the definition in its own layout.
class cCharaStatusSave : public cTypedRecord<cCharaStatusSave> {
public:
    cCharaStatusSave() { m_Def.SetDefaults(); }

    cCharaDef m_Def;
    int32_t m_nCarried[5] = {};

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;
};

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

#pragma once
// Effect definitions of the project database: animation effects (Effect.dat),
// character display effects (CharaEffect.dat) and screen effects (ScrEffect.dat),
// with the label tables that name the effect kinds and their five parameters.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "records/data_record.h"

namespace tv {

class cEffectFrame : public cTypedRecord<cEffectFrame> {
public:
    int32_t m_nCell = 0;
    int32_t m_nTime = 1;  // tenths of a second

    void Fields(cFieldVisitor& v, uint32_t version) override;
};

class cEffectDef : public cTypedRecord<cEffectDef> {
public:
    cEffectDef() { SetDefaults(); }

    std::string m_strName;
    int32_t m_nExtra = 0;  // kept, not acted on; 0 for files before 153
    std::string m_strFile;
    int32_t m_nCellW = 32;  // cells side by side in one row
    int32_t m_nCellH = 32;
    int32_t m_bScalable = 0;
    std::vector<cEffectFrame> m_Frames;

    void Fields(cFieldVisitor& v, uint32_t version) override;
    void Load(cRecordReader& reader) override;
    void Save(cRecordWriter& writer) override;
    // Cleared, 32 x 32 cells, not scalable, one default frame.
    void SetDefaults();
};

inline constexpr int kEffectParamCount = 5;

// The fields shared by the two kinds of display effect. Parameter 0 is the running
// time in tenths of a second; the rest depend on the kind.
class cDisplayEffectFields {
public:
    std::string m_strName;
    int32_t m_nKind = 1;  // 0 = no effect
    int32_t m_nParam[kEffectParamCount] = {};

protected:
    void RegisterDisplayFields(cFieldVisitor& v)
    {
        v.I32(m_nKind);
        v.Arr(m_nParam);
        v.Str(m_strName);
    }
};

class cCharaEffectDef : public cTypedRecord<cCharaEffectDef>, public cDisplayEffectFields {
public:
    void Fields(cFieldVisitor& v, uint32_t) override { RegisterDisplayFields(v); }
    void Load(cRecordReader& reader) override;
    // Start and end values exchanged, for playing the effect backwards.
    void Reverse();
};

class cScrEffectDef : public cTypedRecord<cScrEffectDef>, public cDisplayEffectFields {
public:
    void Fields(cFieldVisitor& v, uint32_t) override { RegisterDisplayFields(v); }
    void Load(cRecordReader& reader) override;
    void Reverse();
};

struct EffectParamDesc {
    const char* pName;  // empty: the kind has no such parameter
    int16_t nMin;
    int16_t nMax;
    int16_t nDefault;
};

inline constexpr size_t kLastCharaEffectKind = 16;
inline constexpr size_t kLastScrEffectKind = 13;

// Kind names (index kind - 1, then one empty string), speed notes for the two
// drawing back ends (same index), and five descriptors per kind from kind 0, so
// descriptor (kind, p) is entry kind * 5 + p.
extern const std::array<const char*, kLastCharaEffectKind + 1> g_CharaEffectNames;
extern const std::array<const char*, kLastCharaEffectKind + 1> g_CharaEffectSpeedNotes;
extern const std::array<EffectParamDesc, (kLastCharaEffectKind + 1) * kEffectParamCount>
    g_CharaEffectParams;
extern const std::array<const char*, kLastScrEffectKind + 1> g_ScrEffectNames;
extern const std::array<const char*, kLastScrEffectKind + 1> g_ScrEffectSpeedNotes;
extern const std::array<EffectParamDesc, (kLastScrEffectKind + 1) * kEffectParamCount>
    g_ScrEffectParams;

} // namespace tv

/*
 * Mutates a stage-play input by its structure: the bytes are split into choices, script and stage,
 * the stage is loaded into records, one to three random edits are made, and all of it is joined
 * into bytes again. A stage edit first walks the stage to gather pointers to its records and
 * lists, then picks one and changes it in place. Those pointers serve a single edit, because a
 * list that grows or shrinks can move its elements. The random choices all come from the generator
 * passed in, and the caller's bytes are replaced only after the edited stage has been saved.
 */
#include "stage_mutator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "records/enum_tables.h"
#include "records/field_visitor.h"
#include "records/flow.h"
#include "records/record_stream.h"
#include "records/stage_data.h"

namespace tv::fuzz {

bool SplitStagePlayInput(const uint8_t* data, size_t size, cStagePlayInput& out)
{
    if (size < 2) return false;
    // The size check above keeps size - 2 from wrapping. A length byte larger than the rest is cut
    // to it: with size 10 and data[1] = 200, n is 8, the script takes all eight bytes and the
    // stage is empty.
    const size_t n = std::min<size_t>(data[1], size - 2);
    out.nChoices = data[0];
    out.vScript.assign(data + 2, data + 2 + n);
    out.vStage.assign(data + 2 + n, data + size);
    return true;
}

std::vector<uint8_t> JoinStagePlayInput(const cStagePlayInput& in)
{
    // The length has one byte, so a script of 300 bytes is written as its first 255. The copy
    // below uses out[1] rather than the script's size, which keeps the length byte and the bytes
    // after it in step.
    std::vector<uint8_t> out{in.nChoices, static_cast<uint8_t>(std::min<size_t>(in.vScript.size(), 255))};
    out.insert(out.end(), in.vScript.begin(), in.vScript.begin() + out[1]);
    out.insert(out.end(), in.vStage.begin(), in.vStage.end());
    return out;
}

namespace {

using Rng = std::mt19937;

// For n = 0 the result is 0, as n - 1 would wrap to the largest size_t. That 0 is no valid index
// into an empty list, so callers test for empty before they index.
size_t Below(Rng& rng, size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng); }
bool OneIn(Rng& rng, size_t n) { return Below(rng, n) == 0; }

// The registered fields and strings of one record.
class cCollect final : public cFieldVisitor {
public:
    // A run of nCount elements of nSize bytes each, inside the visited record. It is an address
    // and not a copy, so it holds only while the record stays where it is.
    struct sField {
        void* pData;
        uint32_t nCount, nSize;
    };
    std::vector<sField> m_vFields;
    std::vector<std::string*> m_vStrings;
    void Field(void* data, uint32_t count, uint32_t size) override { m_vFields.push_back({data, count, size}); }
    // A discarded field comes with a size and no address, so there is nothing to change.
    void Discard(uint32_t) override {}
    void Str(std::string& text) override { m_vStrings.push_back(&text); }
};

// Values that sit on the edges of what play takes: small choices, sizes, the limits of
// each width and of the editor's ranges.
int64_t InterestingInt(Rng& rng)
{
    static const int64_t kValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 19, 20, 24, 31, 32, 39, 40, 63,
                                      64, 99, 100, 120, 127, 128, 180, 255, 256, 360, 480, 511, 640, 999, 1000, 7200,
                                      9999, 32767, 32768, 65535, 999999, 1000000, 2147483647, -1, -2, -7, -10, -32,
                                      -100, -128, -640, -999, -7200, -32768, -999999, -2147483647 - 1};
    // A quarter of the draws come from -300 to 300, so that values between the listed edges turn
    // up too.
    if (OneIn(rng, 4)) return std::uniform_int_distribution<int64_t>(-300, 300)(rng);
    return kValues[Below(rng, std::size(kValues))];
}

double InterestingDouble(Rng& rng)
{
    static const double kValues[] = {0.0, 1.0, -1.0, 0.5, 0.4, 2.0, 10.0, 100.0, -100.0, 1e-9, 1e9, -1e9, 1e300,
                                     std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL};
    return kValues[Below(rng, std::size(kValues))];
}

// One element of a field run set to an interesting value (or bits flipped).
void MutateField(const cCollect::sField& f, Rng& rng)
{
    // Steps to one random element: with nSize 4 and index 3 the write lands 12 bytes into the run.
    uint8_t* at = static_cast<uint8_t*>(f.pData) + f.nSize * Below(rng, f.nCount);
    // The visitor passes on a size and no type, so every eight-byte element is taken for a double.
    if (f.nSize == 8) {
        const double d = InterestingDouble(rng);
        std::memcpy(at, &d, 8);
        return;
    }
    // One time in six a single bit flips, which reaches values near the present one that the table
    // does not hold.
    if (OneIn(rng, 6)) {
        at[Below(rng, f.nSize)] ^= static_cast<uint8_t>(1u << Below(rng, 8));
        return;
    }
    // Cut to the field's width when copied: in a one-byte field 255 stores 0xFF, 256 stores 0 and
    // -1 stores 0xFF. The copy reads from an eight-byte variable, so nSize must not exceed eight.
    const int64_t v = InterestingInt(rng);
    const uint64_t bits = static_cast<uint64_t>(v);
    std::memcpy(at, &bits, f.nSize);   // little-endian: the low bytes
}

// Expressions of the "code" command and message texts: every status, system value,
// object prefix and operator of the language, and a few malformed ones.
const char* const kExpressions[] = {
    "C1 = C2 + hp",
    "S5 = pl.hp / 3 v2 = tg.mhp",
    "tg1.power = -2000000 cid = 300 z = 9 mark = 1000 stop = 77",
    "imp = -50 impd = 50 def = 5 getsc = 12 v8 = imp",
    "hp = 99999 sp = 3 msp = 0 mhp = 0",
    "tg.hp = 0 tg2.hp = 1 tg3.sp = 2 tg4.v1 = 3",
    "C1 = time + score scrlx = 1000 scrly = -1000 time = -5 score = 7",
    "C1 = life life = 5 life = 999999",
    "sight = 30 pl.sight = 12 pl.z = 3",
    "sys.hp = 1 C1 = sys.mhp sys.v1 = 1",
    "S1 = (S2 + 3) * (C4 - 5) / 0 % 0",
    "S999 = -2147483648 / -1 C1 = 2147483647 + 1",
    "v1 = v2 * v3 - v4 v5 = -v6 v7 = v8 % 3",
    "C1 = ((((1",
    "= = =",
    "my.hp = tg.hp pl.power = my.power",
};

std::string SomeText(Rng& rng)
{
    // A quarter of the texts are 0 to 39 random bytes, zero bytes included; the others come whole
    // from the table above.
    if (OneIn(rng, 4)) {
        std::string s;
        const size_t n = Below(rng, 40);
        for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(Below(rng, 256)));
        return s;
    }
    return kExpressions[Below(rng, std::size(kExpressions))];
}

// Every record of the stage and the lists whose elements can be added, dropped or
// moved, gathered once per mutation.
struct sTree {
    // These pointers lead into the stage's own vectors and parts. An insert or erase in one list
    // may leave others dangling, so a tree must not be used again after a list has changed.
    std::vector<cDataRecord*> vRecords;
    std::vector<std::vector<cFlow>*> vFlowLists;
    std::vector<std::vector<cFlowCommand>*> vCommandLists;
    std::vector<std::vector<cCond>*> vCondLists;
    std::vector<cFlowCommand*> vCommands;
    std::vector<cFlow*> vFlows;
};

// Declared ahead because flows hold commands and commands can hold flows, so the two functions
// call each other.
void AddCommands(sTree& t, std::vector<cFlowCommand>& list, int depth);

void AddFlows(sTree& t, std::vector<cFlow>& flows, int depth)
{
    // The list is noted before the depth test, so one that lies too deep can still gain or lose
    // elements although its contents are not walked. Starting from a character, flows are walked
    // at depths 0, 2 and 4, and at depth 6 only the list itself is noted.
    t.vFlowLists.push_back(&flows);
    if (depth > 4) return;
    for (cFlow& f : flows) {
        t.vRecords.push_back(&f);
        t.vFlows.push_back(&f);
        t.vCondLists.push_back(&f.m_vConds);
        for (cCond& c : f.m_vConds) t.vRecords.push_back(&c);
        for (cKeyCond& k : f.m_vKeyConds) t.vRecords.push_back(&k);
        AddCommands(t, f.m_vCommands, depth + 1);
    }
}

void AddCommands(sTree& t, std::vector<cFlowCommand>& list, int depth)
{
    t.vCommandLists.push_back(&list);
    for (cFlowCommand& c : list) {
        t.vRecords.push_back(&c);
        t.vCommands.push_back(&c);
        if (c.m_pMove) t.vRecords.push_back(c.m_pMove.Get());
        if (c.m_pShot) t.vRecords.push_back(c.m_pShot.Get());
        // The conditions of this part join the same list of lists as a flow's own, so condition
        // edits reach both.
        if (c.m_pCondList) {
            t.vRecords.push_back(c.m_pCondList.Get());
            t.vCondLists.push_back(&c.m_pCondList->m_vConds);
            for (cCond& cond : c.m_pCondList->m_vConds) t.vRecords.push_back(&cond);
        }
        AddFlows(t, c.m_vFlows, depth + 1);
    }
}

sTree Gather(cStageData& stage)
{
    sTree t;
    // With the stage itself in front, vRecords is never empty, and the field edit in MutateStage
    // can use what Pick returns without a null test.
    t.vRecords.push_back(&stage);
    for (cStageBackground& b : stage.m_Backgrounds) t.vRecords.push_back(&b);
    for (auto* list : {&stage.m_PaletteBlocks, &stage.m_Blocks})
        for (cBlockDef& b : *list) t.vRecords.push_back(&b);
    for (auto* list : {&stage.m_PaletteCharas, &stage.m_Charas}) {
        for (cCharaDef& c : *list) {
            t.vRecords.push_back(&c);
            AddFlows(t, c.m_vFlows, 0);
        }
    }
    for (auto* list : {&stage.m_PaletteItems, &stage.m_Items}) {
        for (cItemDef& i : *list) {
            t.vRecords.push_back(&i);
            AddCommands(t, i.m_vCommands, 0);
        }
    }
    return t;
}

template <class T>
T* Pick(std::vector<T*>& v, Rng& rng)
{
    // An empty list gives nullptr, which callers must expect: a stage may have no flows or no
    // commands at all.
    return v.empty() ? nullptr : v[Below(rng, v.size())];
}

// A command of a random type of its set with parameters of interesting values and the
// parts its type reads.
void Retype(cFlowCommand& c, Rng& rng)
{
    // The kind has to be settled first, since it decides which name table bounds the type below.
    // Seven times in eight it stays as it was.
    if (OneIn(rng, 8)) c.m_byKind = static_cast<uint8_t>(OneIn(rng, 2));
    const size_t types = c.m_byKind == 0 ? CommandKindNames.size() : FlowCommandKindNames.size();
    c.m_byType = static_cast<uint8_t>(Below(rng, types));
    // Asked after the new kind and type are in place. A part is made only if the command lacks it,
    // and parts the new type has no use for are left, so 12 adds a shot but keeps an earlier move.
    const int chara = c.CharaType();
    if (((chara >= 2 && chara <= 8) || chara == 20) && !c.m_pMove) c.m_pMove.Make();
    if ((chara >= 11 && chara <= 15) && !c.m_pShot) c.m_pShot.Make();
    if (chara == 19 || chara == 37) c.m_strText = SomeText(rng);
    // A negative count is raised to 0 before the cast, as it would otherwise become a huge size.
    // Old parameters are all dropped; each new one is an edge value one time in three, else 0 to
    // 3.
    const int n = CommandParamCount(c.m_byKind, c.m_byType);
    c.m_vParams.assign(static_cast<size_t>(std::max(n, 0)), 0);
    for (int32_t& p : c.m_vParams) p = OneIn(rng, 3) ? static_cast<int32_t>(InterestingInt(rng)) : static_cast<int32_t>(Below(rng, 4));
}

// Makes one of four equally likely edits. Duplicating, dropping and moving do nothing on a list
// too short for them, while the last branch also works on an empty one. Both branches that add an
// element stop at 64, which bounds growth over repeated mutations.
template <class T>
void ListEdit(std::vector<T>& list, Rng& rng, const T* donor)
{
    switch (Below(rng, 4)) {
    case 0:   // duplicate
        if (!list.empty() && list.size() < 64) {
            // Copied out before the insert, which may reallocate the list. The position is drawn
            // from size + 1 places, so three elements allow 0 to 3, the last being the end.
            T copy = list[Below(rng, list.size())];
            list.insert(list.begin() + Below(rng, list.size() + 1), std::move(copy));
        }
        break;
    case 1:   // drop
        if (!list.empty()) list.erase(list.begin() + Below(rng, list.size()));
        break;
    case 2:   // move
        if (list.size() > 1) std::swap(list[Below(rng, list.size())], list[Below(rng, list.size())]);
        break;
    default:  // one from elsewhere in the stage, or a new default one
        if (list.size() < 64) {
            // The donor may be an element of this very list, so it too is copied before anything
            // moves.
            T copy = donor ? *donor : T{};
            list.insert(list.begin() + Below(rng, list.size() + 1), std::move(copy));
        }
        break;
    }
}

// A parameter as the modes of commands take it: mostly a small value (which mode, which
// slot, which group, a flag), now and then an edge of its range.
int32_t SomeParam(Rng& rng)
{
    // One draw in five is an edge value, two in five are 0 to 2 and two in five are 0 to 15, so
    // the lowest values come up most.
    if (OneIn(rng, 5)) return static_cast<int32_t>(InterestingInt(rng));
    return static_cast<int32_t>(Below(rng, OneIn(rng, 2) ? 3 : 16));
}

// The command that sets a target slot (the hero, the nearest, the first of a group, a
// parent or child, another slot, with its filters), which the commands that act on a
// target need first.
constexpr uint8_t kSetTargetType = 21;

void MutateStage(cStageData& stage, Rng& rng)
{
    sTree t = Gather(stage);
    // Repeated labels set the weights: out of 14 draws a field edit gets three and a single
    // parameter two. Number 11 has no label and falls to the default branch.
    switch (Below(rng, 14)) {
    case 0:
    case 1:
    case 2: {   // one field of any record (stage settings, definitions, flows, conditions, parts)
        // The stage is one record among possibly many, so a quarter of these edits go straight to
        // it. The visitor collects addresses, so MutateField writes into the record itself.
        cDataRecord* r = OneIn(rng, 4) ? &stage : Pick(t.vRecords, rng);
        cCollect fields;
        r->Fields(fields, g_DataVersion);
        if (!fields.m_vFields.empty()) MutateField(fields.m_vFields[Below(rng, fields.m_vFields.size())], rng);
        break;
    }
    case 3: {   // a command's type, with parameters and parts to suit
        if (cFlowCommand* c = Pick(t.vCommands, rng)) Retype(*c, rng);
        break;
    }
    case 4:
    case 5: {   // a command's parameter
        cFlowCommand* c = Pick(t.vCommands, rng);
        if (c && !c->m_vParams.empty()) {
            int32_t& p = c->m_vParams[Below(rng, c->m_vParams.size())];
            p = OneIn(rng, 2) ? static_cast<int32_t>(InterestingInt(rng)) : static_cast<int32_t>(Below(rng, 8));
        }
        break;
    }
    case 6: {   // a command's parts and text
        cFlowCommand* c = Pick(t.vCommands, rng);
        if (!c) break;
        switch (Below(rng, 5)) {
        case 0: if (c->m_pMove) c->m_pMove.Reset(); else c->m_pMove.Make(); break;
        case 1: if (c->m_pShot) c->m_pShot.Reset(); else c->m_pShot.Make(); break;
        case 2:
            if (c->m_pCondList) c->m_pCondList.Reset();
            else {
                // A new list is switched on and given exactly one condition of a random kind, so
                // that it has something to test.
                c->m_pCondList.Make();
                c->m_pCondList->m_bEnabled = 1;
                c->m_pCondList->m_vConds.resize(1);
                c->m_pCondList->m_vConds[0].m_byKind = static_cast<uint8_t>(Below(rng, CondKindNames.size()));
            }
            break;
        case 3: c->m_strText = SomeText(rng); break;
        default:
            // The picked flow may be the one that holds this command, so it is copied whole before
            // the push changes the command. Such a copy nests the flow inside itself one level
            // deeper; four flows per command is the limit here.
            if (c->m_vFlows.size() < 4 && !t.vFlows.empty()) {
                cFlow copy = *Pick(t.vFlows, rng);
                c->m_vFlows.push_back(std::move(copy));
            }
            break;
        }
        break;
    }
    case 7: {   // commands added, dropped, moved
        std::vector<cFlowCommand>* list = Pick(t.vCommandLists, rng);
        if (!list) break;
        cFlowCommand fresh;
        // With no command in the stage there is no donor, so a fresh one is always made; this is
        // how an empty command list gets its first entry.
        if (OneIn(rng, 2) || t.vCommands.empty()) {
            Retype(fresh, rng);
            list->insert(list->begin() + Below(rng, list->size() + 1), fresh);
        } else {
            ListEdit(*list, rng, Pick(t.vCommands, rng));
        }
        break;
    }
    case 8: {   // flows copied between definitions, dropped, moved
        std::vector<cFlow>* list = Pick(t.vFlowLists, rng);
        // If the stage has no flows, the donor is null and the last branch of ListEdit inserts a
        // default flow.
        if (list) ListEdit(*list, rng, Pick(t.vFlows, rng));
        break;
    }
    case 9: {   // conditions added (any kind), dropped, moved
        std::vector<cCond>* list = Pick(t.vCondLists, rng);
        if (!list) break;
        cCond cond;
        // The drawn condition goes in only when ListEdit takes its last branch; the other three
        // rework what the list already holds.
        cond.m_byKind = static_cast<uint8_t>(Below(rng, CondKindNames.size()));
        cond.m_byOp = static_cast<uint8_t>(Below(rng, 8));
        cond.m_nValue = static_cast<int32_t>(Below(rng, 4));
        ListEdit(*list, rng, &cond);
        break;
    }
    case 10: {   // a flow's trigger and gates
        cFlow* f = Pick(t.vFlows, rng);
        if (!f) break;
        // The + 1 lets the draw go one past the last named trigger, so an unknown value is tried
        // as well.
        f->m_byTrigger = static_cast<uint8_t>(Below(rng, TriggerNames.size() + 1));
        if (OneIn(rng, 2)) f->m_byId = static_cast<uint8_t>(Below(rng, 27));
        if (OneIn(rng, 3)) f->m_bySwitch = static_cast<uint8_t>(Below(rng, 27));
        // Leaves 0 to 2 key conditions: surplus ones are cut from the end, missing ones are added
        // with default values.
        if (OneIn(rng, 3)) f->m_vKeyConds.resize(Below(rng, 3));
        break;
    }
    case 12: {   // every parameter of a command drawn afresh: another combination of its modes
        cFlowCommand* c = Pick(t.vCommands, rng);
        // The number of parameters stays the same; only their values are drawn again.
        if (c)
            for (int32_t& p : c->m_vParams) p = SomeParam(rng);
        break;
    }
    case 13: {   // a target set (parameters drawn) at the front of a flow's commands
        cFlow* f = Pick(t.vFlows, rng);
        if (!f || f->m_vCommands.size() >= 64) break;
        cFlowCommand target;
        target.m_byKind = 0;
        target.m_byType = kSetTargetType;
        target.m_vParams.assign(static_cast<size_t>(std::max(CommandParamCount(0, kSetTargetType), 0)), 0);
        for (int32_t& p : target.m_vParams) p = SomeParam(rng);
        f->m_vCommands.insert(f->m_vCommands.begin(), std::move(target));
        break;
    }
    default: {   // definitions and placements copied, dropped, moved
        switch (Below(rng, 3)) {
        // The palettes serve as donors and keep their own length; only the placed lists grow,
        // shrink or change order. With an empty palette the donor is null and a default element
        // may go in.
        case 0: ListEdit(stage.m_Charas, rng, stage.m_PaletteCharas.empty() ? nullptr : &stage.m_PaletteCharas[Below(rng, stage.m_PaletteCharas.size())]); break;
        case 1: ListEdit(stage.m_Items, rng, stage.m_PaletteItems.empty() ? nullptr : &stage.m_PaletteItems[Below(rng, stage.m_PaletteItems.size())]); break;
        default: ListEdit(stage.m_Blocks, rng, stage.m_PaletteBlocks.empty() ? nullptr : &stage.m_PaletteBlocks[Below(rng, stage.m_PaletteBlocks.size())]); break;
        }
        break;
    }
    }
}

void MutateSession(cStagePlayInput& in, Rng& rng)
{
    // Flips one bit of the choices, overwrites one script byte, or changes the script's length by
    // one.
    switch (Below(rng, 3)) {
    case 0: in.nChoices ^= static_cast<uint8_t>(1u << Below(rng, 8)); break;
    case 1:
        if (!in.vScript.empty()) in.vScript[Below(rng, in.vScript.size())] = static_cast<uint8_t>(Below(rng, 256));
        break;
    default:
        // The limit of 255 is what the length byte can hold; a full script can only shrink.
        // Appended bytes stay below 128 and so are never the pause byte 0xFF, which the overwrite
        // above can produce.
        if (in.vScript.size() < 255 && OneIn(rng, 2)) in.vScript.push_back(static_cast<uint8_t>(Below(rng, 128)));
        else if (!in.vScript.empty()) in.vScript.pop_back();
        break;
    }
}

} // namespace

bool MutateStagePlayInput(std::vector<uint8_t>& input, std::mt19937& rng)
{
    cStagePlayInput in;
    if (!SplitStagePlayInput(input.data(), input.size(), in)) return false;
    cRecordReader reader = cRecordReader::FromBytes(in.vStage);
    // The stage is loaded straight from this reader, so a version newer than the records know is
    // turned away here.
    if (!reader.Ok() || reader.Version() > g_DataVersion) return false;
    cStageData stage;
    {
        cNestGuard nest(reader);
        if (!nest.Entered()) return false;
        stage.Load(reader);
    }
    // Load reports trouble through the reader, so its state is checked again and a half-read stage
    // is dropped with the input still untouched.
    if (!reader.Ok()) return false;
    // One to three edits, each going to the session one time in six. Later edits work on the
    // result of earlier ones.
    const size_t changes = 1 + Below(rng, 3);
    for (size_t i = 0; i < changes; ++i) {
        if (OneIn(rng, 6)) MutateSession(in, rng);
        else MutateStage(stage, rng);
    }
    cRecordWriter writer;
    stage.Save(writer);
    in.vStage = writer.Bytes();
    // No size limit is applied here; the caller compares the result with its own maximum.
    input = JoinStagePlayInput(in);
    return true;
}

} // namespace tv::fuzz

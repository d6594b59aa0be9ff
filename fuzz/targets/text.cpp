// The readers of text the game is given: the expression language of the code command,
// Shift-JIS text and its conversions, and game paths.
#include <array>
#include <string>
#include <vector>

#include "flow/expression.h"
#include "fuzz_support.h"
#include "fuzz_target.h"
#include "graphics/text.h"
#include "base/host_path.h"
#include "base/sjis.h"
#include "kernel/helpers.h"

using namespace tv;

namespace {

// Two characters (the executing one and its target) and the variables of a stage.
class cFuzzExprContext final : public cExprContext {
public:
    cFuzzExprContext()
    {
        // Valid indexes run from 0 to 1000 for the common variables and from 0 to 999 for the
        // stage variables.
        m_Common.assign(1001, 0);
        m_Stage.assign(1000, 0);
    }
    // The handle is the address of a status array dressed as a character pointer, and Of casts it
    // back. There is no cCharaBase behind it, so it may only be compared or passed to Of. i must
    // be 0 or 1.
    cCharaBase* Handle(int i) { return reinterpret_cast<cCharaBase*>(&m_Status[i]); }
    std::array<int, EXPRST_COUNT>& Of(cCharaBase* c) { return *reinterpret_cast<std::array<int, EXPRST_COUNT>*>(c); }

    cCharaBase* ResolveObject(int object, cCharaBase* self) override
    {
        // The executing character resolves to itself and two kinds to no character. Every other
        // object becomes Handle(1), the one IsHero accepts.
        if (object == EXPROBJ_MY) return self;
        if (object == EXPROBJ_SYS || object == EXPROBJ_TG4) return nullptr;
        return Handle(1);
    }
    bool IsHero(cCharaBase* chara) override { return chara == Handle(1); }
    int GetStatus(cCharaBase* chara, int status) override
    {
        // An index outside the table reads as 0, and SetStatus drops such a write.
        return status >= 0 && status < EXPRST_COUNT ? Of(chara)[status] : 0;
    }
    void SetStatus(cCharaBase* chara, int status, int value) override
    {
        if (status >= 0 && status < EXPRST_COUNT) Of(chara)[status] = value;
    }
    std::vector<int>& CommonVars() override { return m_Common; }
    std::vector<int>& StageVars() override { return m_Stage; }
    int GetSystemValue(int index) override { return index >= 0 && index < EXPRSYS_COUNT ? m_System[index] : 0; }
    void SetSystemValue(int index, int value) override
    {
        if (index >= 0 && index < EXPRSYS_COUNT) m_System[index] = value;
    }
    // Bit 0 of system value 0 decides this, so a SetSystemValue call can switch it in mid-run:
    // storing 3 turns it on, storing 2 off.
    bool Compat752() override { return (m_System[0] & 1) != 0; }
    bool UnlimitedLivesReadZero() override { return false; }
    void ReportStatusWithoutObject(const std::string&) override {}
    void SetKillCheck() override {}
    void RebuildHeroSight(cCharaBase*) override {}
    void RestartAutoScroll(int) override {}
    void ShowHpDelta(cCharaBase*, int) override {}
    void ShowSpDelta(cCharaBase*, int) override {}

private:
    std::array<std::array<int, EXPRST_COUNT>, 2> m_Status{};
    std::vector<int> m_Common, m_Stage;
    std::array<int, EXPRSYS_COUNT> m_System{};
};

} // namespace

TV_FUZZ_TARGET(expression)
{
    fuzz::PrepareWorld();
    // A new context for each input keeps variables from carrying over, so a finding repeats from
    // its input alone.
    cFuzzExprContext context;
    const std::string text(reinterpret_cast<const char*>(data), size);
    EvalCode(text, context.Handle(0), context);
    return 0;
}

TV_FUZZ_TARGET(sjis)
{
    const fuzz::cSplit in = fuzz::Split(data, size);
    const std::string text(reinterpret_cast<const char*>(in.pData), in.nSize);
    // The strict way back runs only when the first conversion gave a result; the lossy pair below
    // runs for every input.
    if (auto utf8 = SjisToUtf8(text)) Utf8ToSjis(*utf8);
    Utf8ToSjisLossy(SjisToUtf8Lossy(text));
    Utf8ToSjisLossy(text);
    DecodeUtf8(text);
    std::string cut = text;
    SjisTruncate(cut, in.nSelector);
    SjisCutLength(text, in.nSelector);
    // Going through c_str() ends the copy at the first zero byte, as the pointer-taking functions
    // below see it.
    const std::string terminated(text.c_str());
    CountChars(terminated.c_str());
    LineLength(terminated.c_str());
    // One selector gives both numbers: 37 yields 37 % 16 - 4 = 1 and 37 / 16 = 2.
    SubString(text, in.nSelector % 16 - 4, in.nSelector / 16);
    return 0;
}

TV_FUZZ_TARGET(paths)
{
    fuzz::PrepareWorld();
    const std::string path(reinterpret_cast<const char*>(data), size);
    HostPath(path);
    HostPathForWrite(path);
    std::string absolute = path;
    // A path made absolute is turned back; the raw path goes through ToRelativePath separately
    // below.
    if (ToAbsolutePath(absolute)) ToRelativePath(absolute);
    std::string relative = path;
    ToRelativePath(relative);
    std::string stripped = path;
    StripDirectory(stripped);
    std::string out;
    GetExtension(out, path);
    ChangeExtension(out, path, "rkg");
    std::string bare = path;
    RemoveExtension(bare);
    MakeNumberedName(out, path, 7);
    return 0;
}

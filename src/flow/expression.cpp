/*
 * Evaluates one code-command expression for a character and writes its assignments through the
 * context. The free EvalCode builds an evaluator, whose EvalCode member measures the HP and SP
 * change around ExpandParens. ExpandParens recurses into parentheses and rand arguments, then
 * hands each flat text to EvalFlat, which gets its operand tokens from MakeOperand and has Reduce
 * fold them through Combine and Assign. Failure travels in m_bError, because a returned 0 is also
 * an ordinary value, so a recursive caller must test the flag before it uses a result. EvalFlat
 * sets m_pSelf before Reduce, since Assign compares objects with it.
 */
#include "flow/expression.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/sjis.h"
#include "play/play_progress.h"
#include "kernel/checked_access.h"
#include "kernel/helpers.h"
#include "kernel/log.h"
#include "kernel/run_end.h"

namespace tv {

namespace {

// ---- lexical tables ----

struct cObjectPrefix {
    const char* m_pName;
    int m_nObject;
};

// Names are matched exactly and in lower case. A bare "my." selects the same object as no prefix
// at all.
const cObjectPrefix kObjectPrefixes[] = {
    {"my", EXPROBJ_MY},   {"tg", EXPROBJ_TG},   {"tg1", EXPROBJ_TG1}, {"tg2", EXPROBJ_TG2},
    {"tg3", EXPROBJ_TG3}, {"tg4", EXPROBJ_TG4}, {"pl", EXPROBJ_PL},   {"sys", EXPROBJ_SYS},
};

// The values index kOperators and are stored in a token's m_nIndex, so the enum and that table
// must keep the same order.
enum ExprOperator : int { OP_ASSIGN = 0, OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_COUNT };

// Operations other than the assignment on 32-bit values that wrap. false: division by 0.
using OperatorFn = bool (*)(int a, int b, int& out);

// The arithmetic runs on unsigned values because signed overflow is undefined in C++. 2147483647 +
// 1 comes back as -2147483648.
int Wrap(uint32_t value) { return static_cast<int>(value); }

bool OpAdd(int a, int b, int& out) { out = Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); return true; }
bool OpSub(int a, int b, int& out) { out = Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); return true; }
bool OpMul(int a, int b, int& out) { out = Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); return true; }

// Division truncates toward zero: -7 / 2 gives -3. INT_MIN / -1 is answered by hand because its
// quotient does not fit an int and the native division is undefined.
bool OpDiv(int a, int b, int& out)
{
    if (b == 0) return false;
    out = (a == INT_MIN && b == -1) ? INT_MIN : a / b;   // the one quotient that wraps
    return true;
}

bool OpMod(int a, int b, int& out)
{
    if (b == 0) return false;
    // A remainder by -1 is 0 for every value, and answering it here avoids the undefined INT_MIN %
    // -1. Otherwise the result takes the sign of the left side: -7 % 3 gives -1.
    out = (b == -1) ? 0 : a % b;
    return true;
}

// Level 0 binds tightest and is reduced first; level 2, the assignment, comes last. Combine sends
// the null entry to Assign before it would call m_pFn.
struct cOperatorEntry {
    const char* m_pName;
    int m_nLevel;
    OperatorFn m_pFn;   // null for the assignment
};

const cOperatorEntry kOperators[OP_COUNT] = {
    {"=", 2, nullptr}, {"+", 1, OpAdd}, {"-", 1, OpSub},
    {"*", 0, OpMul},   {"/", 0, OpDiv}, {"%", 0, OpMod},
};

// m_nWidth is in bytes, and m_nLow to m_nHigh is the range an assigned value is clamped to. The
// range has to fit the width, because the cut to the width comes after the clamp.
struct cStatusEntry {
    const char* m_pName;
    int m_nStatus;
    int m_nWidth;
    int m_nLow;
    int m_nHigh;   // hp and sp take their maximum instead
};

// MakeOperand tests for a leading capital C or S before it searches this table, so a status name
// starting with either letter would never be found.
const cStatusEntry kStatuses[] = {
    {"v1", EXPRST_V1 + 0, 4, -999999, 999999}, {"v2", EXPRST_V1 + 1, 4, -999999, 999999},
    {"v3", EXPRST_V1 + 2, 4, -999999, 999999}, {"v4", EXPRST_V1 + 3, 4, -999999, 999999},
    {"v5", EXPRST_V1 + 4, 4, -999999, 999999}, {"v6", EXPRST_V1 + 5, 4, -999999, 999999},
    {"v7", EXPRST_V1 + 6, 4, -999999, 999999}, {"v8", EXPRST_V1 + 7, 4, -999999, 999999},
    {"hp", EXPRST_HP, 4, 0, 0},                {"sp", EXPRST_SP, 4, 0, 0},
    {"mhp", EXPRST_MHP, 4, 1, 999999},         {"msp", EXPRST_MSP, 4, 1, 999999},
    {"cid", EXPRST_CID, 1, 0, 99},             {"z", EXPRST_Z, 1, 0, 7},
    {"mark", EXPRST_MARK, 2, 0, 119},          {"sight", EXPRST_SIGHT, 1, 0, 40},
    {"power", EXPRST_POWER, 4, -999999, 999999}, {"imp", EXPRST_IMP, 1, -20, 20},
    {"def", EXPRST_DEF, 4, 0, 999999},         {"impd", EXPRST_IMPD, 1, 0, 20},
    {"stop", EXPRST_STOP, 2, 0, 200},          {"getsc", EXPRST_GETSC, 4, -999999, 999999},
};

struct cSystemEntry {
    const char* m_pName;
    int m_nIndex;
    int m_nLow;
    int m_nHigh;
};

// This table is searched after kStatuses, so a name present in both would be read as a status. The
// range of "life" applies to counted lives; MakeOperand replaces it when lives are unlimited.
const cSystemEntry kSystemValues[] = {
    {"time", EXPRSYS_TIME, 0, 999},      {"scrlx", EXPRSYS_SCRLX, -480, 480},
    {"scrly", EXPRSYS_SCRLY, -480, 480}, {"score", EXPRSYS_SCORE, 0, 999999},
    {"life", EXPRSYS_LIFE, 0, 99},
};


// Shift-JIS trail bytes start at 0x40, so scanning bytes for blanks, '.', ',' and
// parentheses never cuts a double-byte character.
bool IsBlank(char c) { return c == ' '; }

// The C run-time's decimal conversion: leading white space, a sign, digits up to the
// first other character; 0 without digits; out-of-range values stop at the int limits.
int CrtAtoi(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // The running value is held at one above INT_MAX, so a long row of digits cannot overflow
        // the 64 bits. The extra one lets "-2147483648" convert exactly, while the positive form
        // is cut to INT_MAX below.
        if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The whole token has to be the operator, so operators need blanks around them. In "3 -5" the
// second token is the number -5, and "C1=5" is a single token that reads variable 1 and assigns
// nothing.
int FindOperator(const std::string& name)
{
    for (int i = 0; i < OP_COUNT; ++i)
        if (name == kOperators[i].m_pName) return i;
    return -1;
}

// The narrowing casts keep the low bits and extend the sign: width 1 turns 200 into -56, while 99
// stays 99.
int CutToWidth(int value, int width)
{
    if (width == 1) return static_cast<int8_t>(value);
    if (width == 2) return static_cast<int16_t>(value);
    return value;
}

// The ")" that closes the "(" before from, counting nested pairs; npos when none.
size_t FindClosingParen(const std::string& text, size_t from)
{
    // nest counts the pairs opened after from. For "((1) + 2)" with from = 1 it rises to 1 at the
    // second "(", returns to 0 at the first ")", and the ")" at index 8 is the answer.
    int nest = 0;
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '(') ++nest;
        else if (text[i] == ')') {
            if (nest == 0) return i;
            --nest;
        }
    }
    return std::string::npos;
}

// The note that names an expression; of a text too long to evaluate, its start is
// enough to find it by.
std::string QuotedExpression(const std::string& text)
{
    constexpr size_t kQuotedStart = 80;
    if (text.size() <= kMaxExprText) return "式 (expression): \"" + text + "\"";
    std::string start = text;
    // A plain cut at byte 80 could halve a double-byte character.
    SjisTruncate(start, kQuotedStart);
    return "式 (expression): \"" + start + "\"...";
}

} // namespace

// The low bound wins over a high bound below it (a maximum of hit points under 0 from
// corrupt data still keeps the points at 0 or more).
int cExprEvaluator::ClampInt(int value, int low, int high)
{
    // The order of the two tests decides the result when the bounds cross: value 5 with low 0 and
    // high -3 becomes -3 and then 0.
    if (value > high) value = high;
    if (value < low) value = low;
    return value;
}

cExprToken cExprEvaluator::NewNumberToken(int value)
{
    cExprToken token;
    token.m_nKind = EXPRTOK_NUMBER;
    token.m_nValue = value;
    return token;
}

// Sets the flag without a message, so a caller that wants one shows it first. The 0 lets functions
// returning int write "return Fail()"; those returning bool call it and return false themselves.
int cExprEvaluator::Fail()
{
    m_bError = true;
    return 0;
}

int cExprEvaluator::EvalCode(const std::string& text, cCharaBase* chara)
{
    m_bError = false;
    std::string work = text.substr(0, text.find('\0'));   // the text ends at its first NUL
    // The points are taken before anything runs, so the change shown at the end is the net one
    // over the whole expression, including points pulled down by a lower maximum.
    int hp = chara ? m_Context.GetStatus(chara, EXPRST_HP) : 0;
    int sp = chara ? m_Context.GetStatus(chara, EXPRST_SP) : 0;
    {
        // The expression's own errors and an end met on the way (a variable or an
        // operand that is not there) quote the text after the place, so that the author
        // finds which code command it was.
        const cEndNote note(QuotedExpression(work));
        // The length is tested before ExpandParens, which copies the text at each nesting level
        // and rebuilds it at each splice.
        if (work.size() > kMaxExprText) {
            PlaceErrorBoxF("式が長すぎます！");
            return Fail();
        }
        // The value of the expression is dropped here; callers learn only whether it succeeded.
        ExpandParens(work, chara, 0);
    }
    // After an error no change of points is shown, even if an assignment made before it has
    // already altered them.
    if (m_bError) return 0;
    if (chara) {
        int newHp = m_Context.GetStatus(chara, EXPRST_HP);
        int newSp = m_Context.GetStatus(chara, EXPRST_SP);
        if (newHp != hp) m_Context.ShowHpDelta(chara, Wrap(static_cast<uint32_t>(newHp) - static_cast<uint32_t>(hp)));
        if (newSp != sp) m_Context.ShowSpDelta(chara, Wrap(static_cast<uint32_t>(newSp) - static_cast<uint32_t>(sp)));
    }
    return 1;
}

int cExprEvaluator::ExpandParens(const std::string& text, cCharaBase* chara, int depth)
{
    // The whole text is depth 0, so 64 nested levels are accepted and the 65th is refused. The
    // limit bounds the recursion, and with it the stack used.
    if (depth > kMaxExprDepth) {
        PlaceErrorBoxF("括弧の入れ子が深すぎます！");
        return Fail();
    }
    std::string work = text;
    size_t start = 0;   // where the current token starts
    size_t i = 0;
    while (i < work.size()) {
        char c = work[i];
        if (IsBlank(c)) {
            start = ++i;
            continue;
        }
        if (c != '(') {
            ++i;
            continue;
        }
        // A "(" opens a parenthesised part only as the first character of a token; after other
        // characters it is either a call of rand or ordinary text.
        if (i == start) {
            // A parenthesised part: its value replaces it, and the scan goes on from there.
            size_t close = FindClosingParen(work, i + 1);
            if (close == std::string::npos) {
                PlaceErrorBoxF("\")\"が見つかりません！");
                return Fail();
            }
            // Parentheses run before any operand outside them is read. In "C1 + (C1 = 5)" the
            // assignment is made first, the text becomes "C1 + 5", and C1 then reads 5, giving 10.
            // An empty "()" yields 0.
            int value = ExpandParens(work.substr(i + 1, close - i - 1), chara, depth + 1);
            if (m_bError) return 0;
            work = work.substr(0, start) + std::to_string(value) + work.substr(close + 1);
            // The scan restarts at the spliced number while start stays put, so characters
            // directly after the ")" join the same token.
            i = start;
            continue;
        }
        std::string name = work.substr(start, i - start);
        // The name must touch its "(", since a blank would have moved start. For "12(3" the name
        // is "12", so the text stays as it is and CrtAtoi later reads 12.
        if (name != "rand") {   // not a function: the token later reads as a number
            ++i;
            continue;
        }
        // Arguments up to the matching ")", split at commas outside nested parentheses;
        // each non-empty one is evaluated as it is split off.
        std::vector<int> values;
        size_t argStart = i + 1;
        size_t k = argStart;
        int nest = 0;
        bool closed = false;
        for (; k < work.size(); ++k) {
            char ch = work[k];
            if (ch == '(') {
                ++nest;
                continue;
            }
            if (ch == ')' && nest > 0) {
                --nest;
                continue;
            }
            if (ch != ',' && ch != ')') continue;
            // A comma inside nested parentheses belongs to an inner call: "rand(rand(1,2),9)" is
            // split only before the 9, and the inner call is evaluated by the recursion.
            if (ch == ',' && nest > 0) continue;
            // An empty argument adds no value, so "rand(,5)" ends with one value and fails the
            // count test below.
            if (k > argStart) {
                int value = ExpandParens(work.substr(argStart, k - argStart), chara, depth + 1);
                if (m_bError) return 0;
                values.push_back(value);
            }
            argStart = k + 1;
            if (ch == ')') {
                closed = true;
                break;
            }
        }
        if (!closed) {
            PlaceErrorBoxF("関数 %s で\")\"が見つかりません！", name.c_str());
            return Fail();
        }
        if (values.size() != 2) {
            PlaceErrorBoxF("関数 %s の引数が不正です！", name.c_str());
            return Fail();
        }
        int result = RandBetween(values[0], values[1]);
        // k stands on the closing ")", so the text resumes one character after it.
        work = work.substr(0, start) + std::to_string(result) + work.substr(k + 1);
        i = start;
    }
    return EvalFlat(work, chara);
}

int cExprEvaluator::EvalFlat(const std::string& text, cCharaBase* chara)
{
    std::vector<cExprToken> tokens;
    std::string collected;
    int object = EXPROBJ_MY;
    bool anyToken = false;
    // Holds the last operand read and later the last operation's result. Text without operators
    // therefore yields its last operand, and blank text yields 0.
    int lastValue = 0;
    size_t end = text.find('\0');
    if (end == std::string::npos) end = text.size();

    for (size_t i = 0; i <= end; ++i) {
        // One step past the text a NUL is supplied, which ends the last token just as a blank
        // would.
        char c = i < end ? text[i] : '\0';
        if (c == '.') {
            int found = -1;
            for (const cObjectPrefix& prefix : kObjectPrefixes)
                if (collected == prefix.m_pName) found = prefix.m_nObject;
            // An unknown prefix is an error only before the first token. Later its text is dropped
            // and the object selected so far is kept.
            if (found >= 0) {
                object = found;
            } else if (!anyToken) {
                PlaceErrorBoxF("オブジェクト \"%s.\" が認識できません！", collected.c_str());
                return Fail();
            }
            collected.clear();
            continue;
        }
        if (!IsBlank(c) && c != '\0') {
            collected += c;
            continue;
        }
        if (collected.empty()) continue;
        anyToken = true;
        int op = FindOperator(collected);
        if (op >= 0) {
            cExprToken token;
            token.m_nKind = EXPRTOK_OPERATOR;
            token.m_nIndex = op;
            tokens.push_back(token);
        } else {
            if (!MakeOperand(collected, object, chara, tokens, lastValue)) return 0;
            // A prefix holds for one operand: in "tg.hp - hp" the second hp is that of the
            // executing character.
            object = EXPROBJ_MY;
        }
        collected.clear();
    }
    m_pSelf = chara;
    if (!Reduce(tokens, text.substr(0, end), lastValue)) return 0;
    return lastValue;
}

bool cExprEvaluator::MakeOperand(const std::string& text, int object, cCharaBase* chara,
                                 std::vector<cExprToken>& tokens, int& lastValue)
{
    cCharaBase* target = nullptr;
    switch (object) {
    case EXPROBJ_MY: target = chara; break;
    case EXPROBJ_SYS: target = nullptr; break;
    case EXPROBJ_TG: case EXPROBJ_TG1: case EXPROBJ_TG2: case EXPROBJ_TG3: case EXPROBJ_TG4:
    case EXPROBJ_PL:
        // The object is resolved before the operand's text is looked at, so an empty target slot
        // ends the expression even for "tg.C1" or "tg.5", which need no character.
        target = m_Context.ResolveObject(object, chara);
        if (!target) {   // an empty slot ends the expression without a message
            Fail();
            return false;
        }
        break;
    default:
        PlaceErrorBoxF("オブジェクトの設定エラー!");
        Fail();
        return false;
    }

    cExprToken token;
    token.m_pObject = target;
    // Any token with a leading capital C or S is taken as a variable, and the digits after the
    // letter are its index: "C12" is common variable 12, a bare "C" is variable 0.
    if (text[0] == 'C' || text[0] == 'S') {
        const int kind = text[0] == 'C' ? EXPRVAR_COMMON : EXPRVAR_STAGE;
        std::vector<int>& vars = kind == EXPRVAR_COMMON ? m_Context.CommonVars() : m_Context.StageVars();
        int index = CrtAtoi(text.c_str() + 1);
        if (vars.empty()) {   // no storage at all: report as a bad index and give up
            ReportBadVectorIndex(index, 0, sizeof(int), VarKindName(kind), index);
            Fail();
            return false;
        }
        int& slot = CheckedAt(vars, index, VarKindName(kind));   // a bad index reports and yields element 0
        token.m_nKind = EXPRTOK_VARIABLE;
        token.m_nVarKind = kind;
        // The index is taken from the element actually reached, not from the text. After a bad
        // index a later assignment therefore goes to the element that was read, without a second
        // report.
        token.m_nIndex = static_cast<int>(&slot - vars.data());
        token.m_nValue = slot;
        token.m_bStorage = true;
    } else if (const cStatusEntry* status = [&]() -> const cStatusEntry* {
                   for (const cStatusEntry& entry : kStatuses)
                       if (text == entry.m_pName) return &entry;
                   return nullptr;
               }()) {
        if (!target) {   // "sys." or no executing character: there is no status to read
            m_Context.ReportStatusWithoutObject(text);
            Fail();
            return false;
        }
        token.m_nKind = EXPRTOK_STATUS;
        token.m_nIndex = status->m_nStatus;
        token.m_nWidth = status->m_nWidth;
        token.m_nLow = status->m_nLow;
        token.m_nHigh = status->m_nHigh;
        // The upper bound is the maximum at the moment the token is made. With mhp 80, "hp = 500"
        // stores 80.
        if (status->m_nStatus == EXPRST_HP) token.m_nHigh = m_Context.GetStatus(target, EXPRST_MHP);
        if (status->m_nStatus == EXPRST_SP) token.m_nHigh = m_Context.GetStatus(target, EXPRST_MSP);
        token.m_nValue = m_Context.GetStatus(target, status->m_nStatus);
        token.m_bStorage = true;
    } else if (const cSystemEntry* system = [&]() -> const cSystemEntry* {
                   for (const cSystemEntry& entry : kSystemValues)
                       if (text == entry.m_pName) return &entry;
                   return nullptr;
               }()) {
        token.m_nKind = EXPRTOK_SYSTEM;
        token.m_nIndex = system->m_nIndex;
        token.m_nLow = system->m_nLow;
        token.m_nHigh = system->m_nHigh;
        token.m_nValue = m_Context.GetSystemValue(system->m_nIndex);
        token.m_bStorage = true;
        if (system->m_nIndex == EXPRSYS_LIFE && token.m_nValue == kUnlimitedLives) {
            // Unlimited lives read as a count and stay unlimited when assigned.
            token.m_nValue = m_Context.UnlimitedLivesReadZero() ? 0 : 100;
            // With both bounds equal, whatever is assigned is clamped back to the unlimited mark.
            // "life = life - 1" may read 100 and compute 99, but it stores the mark again.
            token.m_nLow = token.m_nHigh = kUnlimitedLives;
        }
    } else {
        // Whatever matched nothing above becomes a number, so a misspelt status name reads as 0
        // without a message.
        token = NewNumberToken(CrtAtoi(text.c_str()));
        token.m_pObject = target;
    }
    tokens.push_back(token);
    lastValue = token.m_nValue;
    return true;
}

// Each level is searched again from the left after every reduction. "2 + 3 * 4" becomes "2 + 12"
// at level 0 and 14 at level 1. Every pass removes one operator token, so the loop ends.
bool cExprEvaluator::Reduce(std::vector<cExprToken>& tokens, const std::string& text,
                            int& lastValue)
{
    const bool keepRight = m_Context.Compat752();
    for (int level = 0; level <= 2; ++level) {
        for (;;) {
            size_t at = tokens.size();
            for (size_t i = 0; i < tokens.size(); ++i) {
                const cExprToken& token = tokens[i];
                if (token.m_nKind == EXPRTOK_OPERATOR && kOperators[token.m_nIndex].m_nLevel == level) {
                    at = i;
                    break;
                }
            }
            if (at == tokens.size()) break;
            // A missing neighbour is reported by the checked access and stands in as token 0.
            const int index = static_cast<int>(at);
            const cExprToken left = CheckedAt(tokens, index - 1, "expression token");
            const cExprToken right = CheckedAt(tokens, index + 1, "expression token");
            int result = 0;
            if (!Combine(left, tokens[at], right, text, result)) return false;
            lastValue = result;
            // An operator at the very start has no left neighbour to erase, and the min below
            // keeps the range inside the list when the right one is absent.
            size_t first = at > 0 ? at - 1 : at;
            // With the compatibility switch the right operand stays in the list after the result.
            // "1 + 2 + 3" becomes 3, 2, +, 3, so the second sum is 2 + 3 and the value is 5
            // instead of 6.
            size_t last = keepRight ? at + 1 : std::min(at + 2, tokens.size());
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(first),
                         tokens.begin() + static_cast<std::ptrdiff_t>(last));
            // The result is a plain number without storage. In "C1 = C2 = 3", without the
            // compatibility switch, C1 takes the old value of C2, and the second "=" then fails
            // because its left side is that number.
            tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(first), NewNumberToken(result));
        }
    }
    return true;
}

bool cExprEvaluator::Combine(const cExprToken& left, const cExprToken& op, const cExprToken& right,
                             const std::string& text, int& result)
{
    if (op.m_nIndex < 0 || op.m_nIndex >= OP_COUNT) {
        DebugBoxF("演算子のエラー（未定義？）");
        Fail();
        return false;
    }
    // An assignment needs the whole left token to know where to write, but only the value of the
    // right one.
    if (op.m_nIndex == OP_ASSIGN) return Assign(left, right.m_nValue, result);
    if (!kOperators[op.m_nIndex].m_pFn(left.m_nValue, right.m_nValue, result)) {
        PlaceErrorBoxF("0除算が行われました！(%s)", text.c_str());
        Fail();
        return false;
    }
    return true;
}

bool cExprEvaluator::Assign(const cExprToken& left, int value, int& result)
{
    if (!left.m_bStorage) {
        PlaceErrorBoxF("代入先が不正です！");
        Fail();
        return false;
    }
    // Clamping comes before the cut, so an oversized value stops at its bound instead of wrapping.
    // Variables keep the token's default range, so "C1 = 2000000" stores 999999.
    const int stored = CutToWidth(ClampInt(value, left.m_nLow, left.m_nHigh), left.m_nWidth);
    cCharaBase* object = left.m_pObject;
    switch (left.m_nKind) {
    case EXPRTOK_VARIABLE: {
        std::vector<int>& vars =
            left.m_nVarKind == EXPRVAR_COMMON ? m_Context.CommonVars() : m_Context.StageVars();
        CheckedAt(vars, left.m_nIndex, VarKindName(left.m_nVarKind)) = stored;
        break;
    }
    case EXPRTOK_STATUS:
        m_Context.SetStatus(object, left.m_nIndex, stored);
        if (left.m_nIndex == EXPRST_HP) {
            // The kill check is raised only for a character other than the executing one.
            if (object != m_pSelf && m_Context.GetStatus(object, EXPRST_HP) < 1) m_Context.SetKillCheck();
        } else if (left.m_nIndex == EXPRST_MHP || left.m_nIndex == EXPRST_MSP) {
            // The current points follow a new maximum and never drop below 1.
            const int points = left.m_nIndex == EXPRST_MHP ? EXPRST_HP : EXPRST_SP;
            // The new maximum is already stored and is at least 1 by its table range. With hp 50,
            // "mhp = 30" leaves hp at 30; with hp 0 it raises hp to 1.
            m_Context.SetStatus(object, points, ClampInt(m_Context.GetStatus(object, points), 1, stored));
        } else if (left.m_nIndex == EXPRST_SIGHT) {
            if (m_Context.IsHero(object)) m_Context.RebuildHeroSight(object);
        }
        break;
    case EXPRTOK_SYSTEM:
        m_Context.SetSystemValue(left.m_nIndex, stored);
        if (left.m_nIndex == EXPRSYS_SCRLX) m_Context.RestartAutoScroll(0);
        if (left.m_nIndex == EXPRSYS_SCRLY) m_Context.RestartAutoScroll(1);
        break;
    default:
        DebugBoxF("変数の識別エラー（未定義？）");
        Fail();
        return false;
    }
    // The assignment's value is what was stored, not what was asked for: "(C1 = 2000000)" puts
    // 999999 into the surrounding text.
    result = stored;
    return true;
}

int EvalCode(const std::string& text, cCharaBase* chara, cExprContext& context)
{
    // A new evaluator for each call means that no error flag or executing character carries over
    // from an earlier expression.
    cExprEvaluator evaluator(context);
    return evaluator.EvalCode(text, chara);
}

} // namespace tv

#pragma once
// The expression language of the code command: integer numbers, game, stage and
// character variables, character statuses and system values, the operators
// "=", "+", "-", "*", "/", "%", parentheses and the function "rand".
//
// Evaluation works on text: parenthesised parts and function calls are evaluated
// first and their decimal results spliced back into the text; the flat text is then
// split at blanks into tokens and reduced by precedence ("*" "/" "%", then "+" "-",
// then "="), each level from the left. Operand values are read when their token is
// made. Any error shows its message and abandons the expression; assignments already
// made stay.
#include <string>
#include <vector>

#include "flow/expr_context.h"

namespace tv {

// Longest text and deepest nesting of parentheses and function calls an expression
// may have; longer or deeper text is refused with a message instead of being
// evaluated (the text arrives from stage files).
inline constexpr size_t kMaxExprText = 8192;
inline constexpr int kMaxExprDepth = 64;

enum ExprTokenKind : int {
    EXPRTOK_NUMBER = 0,
    EXPRTOK_VARIABLE = 1,
    EXPRTOK_STATUS = 2,
    EXPRTOK_SYSTEM = 3,
    EXPRTOK_OPERATOR = 4,
};

enum ExprVarKind : int { EXPRVAR_COMMON = 0, EXPRVAR_STAGE = 1 };

// A variable list as the author knows it, for the checked access's message; the status
// commands and conditions number their variable kinds the same way.
inline const char* VarKindName(int varKind) { return varKind == EXPRVAR_COMMON ? "common variable" : "stage variable"; }

struct cExprToken {
    int m_nKind = EXPRTOK_NUMBER;
    int m_nValue = 0;
    bool m_bStorage = false;        // an assignment may write it
    int m_nWidth = 4;               // bytes of the stored field: 1, 2 or 4
    int m_nLow = -999999;
    int m_nHigh = 999999;
    int m_nIndex = 0;               // status, system value, variable index or operator
    int m_nVarKind = EXPRVAR_COMMON;
    cCharaBase* m_pObject = nullptr;
};

class cExprEvaluator {
public:
    explicit cExprEvaluator(cExprContext& context) : m_Context(context) {}

    // 1 done, 0 error. Shows the executing character's HP and SP changes on success.
    int EvalCode(const std::string& text, cCharaBase* chara);

    // The parenthesis and function pass, then EvalFlat; depth counts the nesting.
    int ExpandParens(const std::string& text, cCharaBase* chara, int depth = 0);
    // Tokenizer and evaluator of text without parentheses.
    int EvalFlat(const std::string& text, cCharaBase* chara);

    bool HasError() const { return m_bError; }

    static int ClampInt(int value, int low, int high);
    static cExprToken NewNumberToken(int value);

private:
    bool MakeOperand(const std::string& text, int object, cCharaBase* chara,
                     std::vector<cExprToken>& tokens, int& lastValue);
    bool Reduce(std::vector<cExprToken>& tokens, const std::string& text, int& lastValue);
    bool Combine(const cExprToken& left, const cExprToken& op, const cExprToken& right,
                 const std::string& text, int& result);
    bool Assign(const cExprToken& left, int value, int& result);
    int Fail();

    cExprContext& m_Context;
    bool m_bError = false;
    cCharaBase* m_pSelf = nullptr;   // the executing character of the flat text being reduced
};

// The code command's entry: evaluates text for the executing character.
int EvalCode(const std::string& text, cCharaBase* chara, cExprContext& context);

} // namespace tv

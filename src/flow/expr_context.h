#pragma once
// What the expression evaluator needs of the running stage: the characters its object
// prefixes name, their statuses, the game and stage variables and the system values.
// The play screen implements it; the evaluator never touches play objects itself, it
// only hands their handles back here.
#include <string>
#include <vector>

namespace tv {

class cCharaBase;   // a character on the stage; only passed back to the context

// Objects an operand prefix selects.
enum ExprObject : int {
    EXPROBJ_MY = 0,    // the executing character
    EXPROBJ_TG = 1,    // target slot 1
    EXPROBJ_TG1 = 2,   // target slot 1
    EXPROBJ_TG2 = 3,
    EXPROBJ_TG3 = 4,
    EXPROBJ_TG4 = 5,
    EXPROBJ_PL = 6,    // the hero
    EXPROBJ_SYS = 7,   // no character
};

// Character statuses an expression reads and writes.
enum ExprStatus : int {
    EXPRST_V1 = 0,   // character variables 1..8 are EXPRST_V1 + 0..7
    EXPRST_V8 = 7,
    EXPRST_HP,
    EXPRST_SP,
    EXPRST_MHP,
    EXPRST_MSP,
    EXPRST_CID,     // s8
    EXPRST_Z,       // s8
    EXPRST_MARK,    // s16
    EXPRST_SIGHT,   // s8, half blocks
    EXPRST_POWER,
    EXPRST_IMP,     // s8
    EXPRST_DEF,
    EXPRST_IMPD,    // s8
    EXPRST_STOP,    // s16
    EXPRST_GETSC,
    EXPRST_COUNT
};

// System values.
enum ExprSystem : int {
    EXPRSYS_TIME = 0,    // the stage timer
    EXPRSYS_SCRLX = 1,   // horizontal auto-scroll speed
    EXPRSYS_SCRLY = 2,   // vertical auto-scroll speed
    EXPRSYS_SCORE = 3,   // score of the current attempt
    EXPRSYS_LIFE = 4,    // lives, 999999 = unlimited
    EXPRSYS_COUNT
};

class cExprContext {
public:
    virtual ~cExprContext() = default;

    // The character of a target slot of self (EXPROBJ_TG and EXPROBJ_TG1 both name slot
    // 1, EXPROBJ_TG2..EXPROBJ_TG4 slots 2-4), or the hero (EXPROBJ_PL, read through the
    // checked accessor); nullptr when the slot is empty or there is no hero. "my" and
    // "sys" never come here.
    virtual cCharaBase* ResolveObject(int object, cCharaBase* self) = 0;
    virtual bool IsHero(cCharaBase* chara) = 0;

    // A status of a character; values of s8 / s16 fields come sign-extended. The
    // evaluator writes only values it has already clamped and cut to the field's width.
    virtual int GetStatus(cCharaBase* chara, int status) = 0;
    virtual void SetStatus(cCharaBase* chara, int status, int value) = 0;

    // The save data's game variables (1001 entries) and the play screen's stage
    // variables (1000 entries), indexed through the checked accessor.
    virtual std::vector<int>& CommonVars() = 0;
    virtual std::vector<int>& StageVars() = 0;

    // System values as stored (the stage timer as counted, lives 999999 when unlimited).
    virtual int GetSystemValue(int index) = 0;
    virtual void SetSystemValue(int index, int value) = 0;

    // System data switches: splice behaviour of older projects, and unlimited lives
    // reading as 0 instead of 100.
    virtual bool Compat752() = 0;
    virtual bool UnlimitedLivesReadZero() = 0;

    // A character status named where there is no character ("sys.hp", or no executing
    // character): the evaluator abandons the expression and the context shows why.
    virtual void ReportStatusWithoutObject(const std::string& status) = 0;

    // Consequences of assignments.
    virtual void SetKillCheck() = 0;                        // some HP went below 1
    virtual void RebuildHeroSight(cCharaBase* hero) = 0;    // sight dots and mask
    virtual void RestartAutoScroll(int axis) = 0;           // 0 horizontal, 1 vertical
    virtual void ShowHpDelta(cCharaBase* chara, int delta) = 0;
    virtual void ShowSpDelta(cCharaBase* chara, int delta) = 0;
};

} // namespace tv

// Commands stored by older programs: fewer parameters, parameters in other places,
// and type numbers from before a command was inserted. Each step sees what the
// earlier ones left; the parameter count of the type is fixed afterwards by Validate.
#include <algorithm>
#include <cstddef>

#include "records/flow_command.h"
#include "kernel/int32.h"

namespace tv {
namespace {

using Params = std::vector<int32_t>;

void ResizeTo(Params& p, size_t n) { p.resize(n, 0); }

// After resizing to n, parameters k..n-2 move up one place (the last one drops out)
// and value goes to k.
void InsertWithin(Params& p, size_t k, size_t n, int32_t value)
{
    ResizeTo(p, n);
    p.insert(p.begin() + static_cast<std::ptrdiff_t>(k), value);
    p.pop_back();
}

int32_t& At(Params& p, size_t i)
{
    if (p.size() <= i) p.resize(i + 1, 0);
    return p[i];
}

// Stored parameters may sit at the ends of the 32-bit range: the steps wrap as the
// game's arithmetic does.
void AddTo(int32_t& value, int32_t n) { value = WrapAdd(value, n); }

// Parameters read as 0 when the list is shorter, so that old short lists compare as
// the original's zero-filled ones did.
int32_t Get(const Params& p, size_t i) { return i < p.size() ? p[i] : 0; }

// A status was inserted at `from` in the status operation: its two status numbers
// (owner 2 was the system then) move up.
void RaiseOperatedStatus(Params& p, int32_t from)
{
    if (Get(p, 0) == 0 && Get(p, 3) != 2 && Get(p, 4) >= from) AddTo(At(p, 4), 1);
    if (Get(p, 6) == 2 && Get(p, 12) != 2 && Get(p, 13) >= from) AddTo(At(p, 13), 1);
}

} // namespace

void cFlowCommand::Migrate(uint32_t v)
{
    if (v >= g_DataVersion) return;
    if (m_byKind != 0 && m_byKind != 1) return;
    const bool item = m_byKind == 1;
    Params& p = m_vParams;

    // The character type a stored type stands for in the numbering of its file's
    // time; item type 1 and item type 0 stand for none.
    auto is = [&](int charaType) {
        if (!item) return m_byType == charaType;
        return charaType >= 17 && m_byType >= 2 && m_byType + 15 == charaType;
    };

    if (v < 145 && is(17)) ResizeTo(p, 9);
    if (v < 166 && is(35)) {
        ResizeTo(p, 2);
        p[1] = 1;
    }
    if (v < 168 && is(22)) RaiseOperatedStatus(p, 10);
    if (v < 189 && is(21)) InsertWithin(p, 2, 16, 0);
    if (v < 194 && is(31)) InsertWithin(p, 6, 15, 1);
    if (v < 195 && (is(29) || is(30))) InsertWithin(p, 1, 3, 0);
    if (v < 203) {
        if (!item && (m_byType == 14 || m_byType == 15)) p.clear();
        if (!item && m_byType == 16) ResizeTo(p, 4);
        if (is(22)) RaiseOperatedStatus(p, 5);
    }
    if (v < 210 && is(23) && Get(p, 0) != 2 && Get(p, 1) >= 6) AddTo(At(p, 1), 1);
    if (v < 219 && is(25) && Get(p, 0) == 3) At(p, 1) = std::min(WrapAdd(Get(p, 1), 1), 119);
    if (v < 220 && !item && m_byType == 11 && m_pShot) {
        m_pShot->m_wGraphic = static_cast<uint16_t>(std::min(m_pShot->m_wGraphic + 1, 119));
    }
    if (v < 514 && !item && m_byType == 5 && m_pMove) {
        m_pMove->m_wAngle = 0;
        m_pMove->m_wAnglePerClone = 0;
        m_pMove->m_byAngleMirror = 1;
    }
    if (v < 545) {
        if (is(19)) {
            ResizeTo(p, 18);
            p[10] = 1;
        } else if (is(31)) {
            ResizeTo(p, 15);
            p[11] = 0;
        }
    }
    if (v < 546 && is(19)) At(p, 10) = (Get(p, 0) == 0 || Get(p, 0) == 7) ? 1 : 0;
    if (v < 547) {
        if (is(19)) {
            ResizeTo(p, 18);
            p[11] = 0;
            p[12] = 0;
            p[13] = 0;
            p[14] = 1;
            p[15] = 0;
        } else if (is(31)) {
            ResizeTo(p, 15);
            p[12] = 0;
            p[13] = 0;
        }
    }
    if (v < 556 && is(19)) {
        ResizeTo(p, 18);
        p[16] = 1;
    }
    if (v < 722 && is(17) && Get(p, 0) >= 2) AddTo(At(p, 0), 1);
    if (v < 723) {
        if (is(19)) {
            ResizeTo(p, 18);
            p[17] = 0;
        } else if (is(31)) {
            ResizeTo(p, 15);
            p[14] = 0;
        }
    }
    // The arrangement command targeted the shot command alone.
    if (v < 726 && is(37)) {
        ResizeTo(p, 5);
        p[0] = 11;
    }
    if (v < 727 && is(37) && Get(p, 0) == 11) {
        int32_t& what = At(p, 1);
        for (int32_t from : {2, 3, 4, 14, 15, 16, 17}) {
            if (what >= from) AddTo(what, 1);
        }
    }
    // The vanish command was inserted as character type 24 (item type 9).
    if (v < 734) {
        if (!item) {
            if (m_byType >= 24) ++m_byType;
        } else if (m_byType >= 9) {
            ++m_byType;
        }
        if (is(38) && Get(p, 0) >= 24) AddTo(At(p, 0), 1);
    }
    if (v < 747 && is(21)) {
        ResizeTo(p, 16);
        p[10] = 0;
        p[11] = 1;
        p[14] = 0;
    }
    if (v < 760 && !item && m_byType == 16) {
        ResizeTo(p, 4);
        p[3] = 0;
    }
    if (v < 764 && !item && m_byType == 16) m_pCondList.Make();
    // One target slot became four: choices after the first target moved up three.
    if (v < 767) {
        if (!item && m_byType == 9 && Get(p, 0) >= 4) AddTo(At(p, 0), 6);
        if (is(20) && m_pMove && m_pMove->m_byDirMode >= 2) {
            m_pMove->m_byDirMode = static_cast<uint8_t>(m_pMove->m_byDirMode + 3);
        }
        if (is(21)) InsertWithin(p, 0, 16, 0);
        if (is(22)) {
            if (Get(p, 0) == 0 && Get(p, 3) >= 2) AddTo(At(p, 3), 3);
            if (Get(p, 6) == 2 && Get(p, 12) >= 2) AddTo(At(p, 12), 3);
        }
        if (is(23) && Get(p, 0) >= 2) AddTo(At(p, 0), 3);
    }
    if (v < 820 && is(23)) ResizeTo(p, 5);
}

} // namespace tv

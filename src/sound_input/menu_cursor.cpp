/*
 * Keeps a stack of menu cursor positions and moves a cursor by the frame's direction word. Opening
 * a submenu can push a position and closing it pops back, with the stack holding at least one
 * entry throughout. MoveGrid wraps at its edges, while MoveList stops at the ends and scrolls a
 * window whose first row the caller keeps in top.
 */
#include "sound_input/menu_cursor.h"

#include <algorithm>

#include "sound_input/input.h"

namespace tv {

cMenuCursor::cMenuCursor()
{
    Reset();
}

void cMenuCursor::Reset()
{
    m_Stack.assign(1, CursorPos{});
}

void cMenuCursor::Push(int copy)
{
    // A copy rather than a reference, since push_back may reallocate the stack.
    const CursorPos below = m_Stack.back();
    m_Stack.push_back(copy == 1 ? below : CursorPos{});
}

void cMenuCursor::Pop(int mode)
{
    if (m_Stack.size() <= 1) return;
    const CursorPos removed = m_Stack.back();
    m_Stack.pop_back();
    // Mode 0 restarts the uncovered menu at a fresh position, 2 carries the closed menu's position
    // down, and other values restore what was saved.
    if (mode == 0) m_Stack.back() = CursorPos{};
    else if (mode == 2) m_Stack.back() = removed;
}

namespace {

// A wrapped grid axis. An axis of no cells holds 0: an empty menu has no cell to point
// at, and a negative index would reach the command lookups.
int32_t WrapAxis(int32_t index, int count)
{
    if (count <= 0) return 0;
    if (index < 0) return count - 1;
    if (index >= count) return 0;
    return index;
}

} // namespace

void cMenuCursor::MoveGrid(const cPlayerInput& input, int x0, int y0, int stepX, int stepY, int columns, int rows)
{
    if (columns < 0 || rows < 0) return;
    CursorPos& cur = Cur();
    if (input.m_wDir & kDirLeft) --cur.nCol;
    else if (input.m_wDir & kDirRight) ++cur.nCol;
    if (input.m_wDir & kDirUp) --cur.nRow;
    else if (input.m_wDir & kDirDown) ++cur.nRow;
    // Wrapped before the coordinates are computed: with 4 columns, right from 3 gives 4 and then
    // 0, left from 0 gives -1 and then 3.
    cur.nRow = WrapAxis(cur.nRow, rows);
    cur.nCol = WrapAxis(cur.nCol, columns);
    cur.nX = x0 + stepX * cur.nCol;
    cur.nY = y0 + stepY * cur.nRow;
}

void cMenuCursor::MoveList(const cPlayerInput& input, int vertical, int& top, int origin, int step, int other,
                           int rows, int total, int paging)
{
    CursorPos& cur = Cur();
    int32_t& index = vertical ? cur.nRow : cur.nCol;
    const uint16_t dir = input.m_wDir;

    if (dir & kDirUp) {
        if (index - top <= 0) --top;
        --index;
    } else if (dir & kDirDown) {
        if (index - top >= rows - 1) ++top;
        ++index;
    }
    if (paging) {
        if (dir & kDirRight) {
            if (top == total - rows) {
                index = total - 1;
            } else {
                // A page is rows - 1, so one line stays in view. With 10 rows of 25, index 3 moves
                // to 12 and top to 9; the next page gives 21 and top 18, clamped to 15; one more
                // jumps to 24.
                top += rows - 1;
                index += rows - 1;
            }
        } else if (dir & kDirLeft) {
            if (top == 0) {
                index = 0;
            } else {
                top -= rows - 1;
                index -= rows - 1;
            }
        }
    }

    // The lower bound comes last so that an empty list ends at 0 and not at -1.
    index = std::min(index, total - 1);
    index = std::max(index, 0);
    top = std::max(top, 0);
    top = std::min(top, std::max(total - rows, 0));

    const int32_t along = origin + step * (index - top);
    if (vertical) {
        cur.nY = along;
        cur.nX = other;
    } else {
        cur.nX = along;
        cur.nY = other;
    }
}

} // namespace tv

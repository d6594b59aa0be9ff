#pragma once
// The one menu cursor of the program: a stack of cursor positions, one level per open
// menu, so a sub-menu can push its own level and give the parent its cursor back when
// it closes. Two movement rules: a wrapping grid and a scrolling list.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tv {

class cPlayerInput;

struct CursorPos {
    int32_t nCol = 0;
    int32_t nRow = 0;
    int32_t nX = 0;   // pixel position of the pointer
    int32_t nY = 0;
};

class cMenuCursor {
public:
    cMenuCursor();

    // Exactly one zeroed level.
    void Reset();
    // One more level on top, zeroed, or (copy 1) holding the values of the level below.
    void Push(int copy);
    // Removes the top level; the level below becomes current. mode 0 zeroes it, 1 keeps
    // it, 2 gives it the removed level's values. Nothing on a single level.
    void Pop(int mode);

    // Grid of columns x rows with wrap-around at both ends of each axis, one step per
    // axis per call; the pixel position follows the cell.
    void MoveGrid(const cPlayerInput& input, int x0, int y0, int stepX, int stepY, int columns, int rows);
    // Scrolling list of `total` entries seen through a window of `rows`; `top` is the
    // caller's first visible entry. Up/down move one entry, left/right page when
    // paging is on; no wrap. vertical: the row moves and the pixel y follows it,
    // else the column and pixel x; the other pixel coordinate becomes `other`.
    void MoveList(const cPlayerInput& input, int vertical, int& top, int origin, int step, int other, int rows,
                  int total, int paging);

    CursorPos& Cur() { return m_Stack.back(); }
    const CursorPos& Cur() const { return m_Stack.back(); }
    // The level below the current one; nullptr on a single level.
    CursorPos* Below() { return m_Stack.size() > 1 ? &m_Stack[m_Stack.size() - 2] : nullptr; }
    size_t Depth() const { return m_Stack.size(); }

private:
    std::vector<CursorPos> m_Stack;   // never empty; the back is the current level
};

extern cMenuCursor g_MenuCursor;

} // namespace tv

/*
 * Implements the dialogs' controls and the panel that owns them. The panel routes keys to the
 * focused widget, a mouse press to the widget under the pointer, and later moves and the release
 * to the widget that took the press. Widgets change their own state first and then report through
 * the panel's Notify to its sink. Their rectangles are relative to the client area, click
 * positions are relative to the widget, and Draw gets frame coordinates. Edit text is Shift-JIS
 * addressed by byte offsets, so the caret and selection must stay on character boundaries; text
 * from the player and the clipboard is UTF-8 and is converted on the way.
 */
#include "shell/ui_widgets.h"

#include <algorithm>

#include "base/sjis.h"

namespace tv {

// The order of the tests matters: while text is being composed, Return and Tab belong to the input
// method and must not press a button or move the focus. Escape is dropped in both states.
eUiKeyAction UiKeyAction(int vk, bool composing)
{
    if (vk == kVkEscape) return eUiKeyAction::Ignore;
    if (composing) return eUiKeyAction::ToInputMethod;
    if (vk == kVkReturn) return eUiKeyAction::PressDefault;
    if (vk == kVkTab) return eUiKeyAction::MoveFocus;
    return eUiKeyAction::ToControl;
}

namespace {

sWindowRect Offset(const sWindowRect& r, int dx, int dy)
{
    return {r.nLeft + dx, r.nTop + dy, r.nRight + dx, r.nBottom + dy};
}

sWindowRect Inset(const sWindowRect& r, int d)
{
    return {r.nLeft + d, r.nTop + d, r.nRight - d, r.nBottom - d};
}

// With nTop 10, height 20 and a 12-pixel line the text starts at 10 + 8 / 2 = 14. A line taller
// than r starts above it, and the caller's clip cuts it.
int CentreTextY(const sWindowRect& r, int lineHeight) { return r.nTop + (r.Height() - lineHeight) / 2; }

// The text the player gave, in Shift-JIS; nullopt when a character has no such form.
std::optional<std::string> TypedText(const std::string& utf8) { return Utf8ToSjis(utf8); }

} // namespace

// --- cWidget ---

cWidget::cWidget(eWidgetKind kind, int id, const sWindowRect& rc, std::string sjisText)
    : m_eKind(kind), m_nId(id), m_rc(rc), m_strText(std::move(sjisText))
{
}

bool cWidget::Focusable() const
{
    if (!m_bEnabled) return false;
    return m_eKind == eWidgetKind::Button || m_eKind == eWidgetKind::Check || m_eKind == eWidgetKind::Radio;
}

void cWidget::Draw(cUiCanvas& canvas, const sWindowRect& abs, bool focused, cUiPanel&)
{
    const uint32_t text = m_bEnabled ? kUiText : kUiGreyText;
    const int lh = canvas.LineHeight();
    switch (m_eKind) {
    case eWidgetKind::Label: canvas.TextWrapped(abs, m_strText, text); break;
    case eWidgetKind::Picture: break;
    case eWidgetKind::Group: {
        // The box starts half a line down so that the caption sits across its top side: abs.nTop
        // 40 with a 12-pixel line puts the side at 46.
        const sWindowRect box{abs.nLeft, abs.nTop + lh / 2, abs.nRight, abs.nBottom};
        canvas.Frame(box, kUiShadow);
        // The light frame one pixel right and down of the dark one makes the line look engraved.
        canvas.Frame(Offset(Inset(box, 0), 1, 1), kUiLight);
        const int w = canvas.TextWidth(m_strText);
        const sWindowRect label{abs.nLeft + 6, abs.nTop, abs.nLeft + 10 + w, abs.nTop + lh};
        // Covers the piece of the frame behind the caption; the label is the text's width plus two
        // pixels on either side.
        canvas.Fill(label, kUiFace);
        canvas.Text(label.nLeft + 2, label.nTop, m_strText, text, label);
        break;
    }
    case eWidgetKind::Button: {
        canvas.Fill(abs, kUiFace);
        if (m_bDefault) canvas.Frame(abs, kUiDark);
        // A default button's dark outline takes the outer pixel, so its raised edge moves in by
        // one.
        canvas.Edge(m_bDefault ? Inset(abs, 1) : abs, false);
        const int w = canvas.TextWidth(m_strText);
        canvas.Text(abs.nLeft + (abs.Width() - w) / 2, CentreTextY(abs, lh), m_strText, text, Inset(abs, 2));
        if (focused) canvas.Frame(Inset(abs, 4), kUiFocus);
        break;
    }
    case eWidgetKind::Check:
    case eWidgetKind::Radio: {
        // The mark is a square of one line's height, made smaller when the widget is lower than
        // that.
        const int box = std::min(lh, abs.Height());
        const sWindowRect mark{abs.nLeft, CentreTextY(abs, box), abs.nLeft + box, CentreTextY(abs, box) + box};
        canvas.Fill(mark, kUiField);
        canvas.Edge(mark, true);
        if (m_bChecked) canvas.Fill(Inset(mark, 3), kUiText);
        const sWindowRect label{mark.nRight + 4, abs.nTop, abs.nRight, abs.nBottom};
        canvas.Text(label.nLeft, CentreTextY(abs, lh), m_strText, text, label);
        if (focused) canvas.Frame(label, kUiFocus);
        break;
    }
    default: break;
    }
}

// Space does what a click does. False hands the key back; for Return the panel then presses the
// default button.
bool cWidget::OnKey(const sUiEvent& key, cUiPanel& panel)
{
    if (key.nKey == kVkSpace) {
        if (m_eKind == eWidgetKind::Button) {
            panel.Press(this);
            return true;
        }
        if (m_eKind == eWidgetKind::Check) {
            m_bChecked = !m_bChecked;
            panel.Notify(m_nId, BN_CLICKED);
            return true;
        }
        if (m_eKind == eWidgetKind::Radio) {
            panel.CheckRadio(this);
            return true;
        }
    }
    // Left, Up, Right and Down have consecutive virtual-key codes, so one range test takes in all
    // four.
    if (m_eKind == eWidgetKind::Radio && (key.nKey >= kVkLeft && key.nKey <= kVkDown)) {
        // The arrows go round the buttons of the group, checking the one they reach.
        const bool forward = key.nKey == kVkRight || key.nKey == kVkDown;
        std::vector<cWidget*> group;
        for (const auto& w : panel.Widgets())
            if (w->m_eKind == eWidgetKind::Radio && w->m_nGroup == m_nGroup && w->m_bEnabled) group.push_back(w.get());
        auto it = std::find(group.begin(), group.end(), this);
        // With no other enabled button to go to, the arrow is used up without a notification.
        if (it == group.end() || group.size() < 2) return true;
        size_t i = static_cast<size_t>(it - group.begin());
        // The size is added before 1 is taken off because the index is unsigned: going back from 0
        // of 3 buttons gives (0 + 3 - 1) % 3 = 2.
        i = forward ? (i + 1) % group.size() : (i + group.size() - 1) % group.size();
        // The focus moves along with the check, so the next arrow goes on from the button just
        // reached.
        panel.SetFocus(group[i]);
        panel.CheckRadio(group[i]);
        return true;
    }
    return false;
}

// Runs when the mouse button goes down, not when it is released, so a press acts at once.
void cWidget::OnClick(int, int, int, cUiPanel& panel)
{
    switch (m_eKind) {
    case eWidgetKind::Button: panel.Press(this); break;
    case eWidgetKind::Check:
        m_bChecked = !m_bChecked;
        panel.Notify(m_nId, BN_CLICKED);
        break;
    case eWidgetKind::Radio: panel.CheckRadio(this); break;
    default: break;
    }
}

// --- cUiEdit ---

cUiEdit::cUiEdit(int id, const sWindowRect& rc) : cWidget(eWidgetKind::Edit, id, rc, "") {}

// Puts the caret at the end with nothing selected. Unlike Insert and DeleteRange it sends no
// EN_UPDATE, so a sink can set the text without being called again.
void cUiEdit::SetText(const std::string& sjis)
{
    m_strText = sjis;
    m_nAnchor = m_nCaret = m_strText.size();
}

// The anchor stays where the selection began and the caret moves, so the caret may come first;
// callers get start <= end either way.
void cUiEdit::GetSel(size_t& start, size_t& end) const
{
    start = std::min(m_nAnchor, m_nCaret);
    end = std::max(m_nAnchor, m_nCaret);
}

void cUiEdit::SetSel(size_t start, size_t end)
{
    // A position past the end is first brought back to the text's size, then cut so that it does
    // not fall inside a two-byte character.
    auto snap = [&](size_t pos) {
        pos = std::min(pos, m_strText.size());
        return SjisCutLength(m_strText, pos);
    };
    m_nAnchor = snap(start);
    m_nCaret = snap(end);
}

// Walks from the start of the text because a Shift-JIS trail byte can look like a lead byte or a
// plain character, so stepping back by bytes is not reliable. In a one-byte character followed by
// a two-byte one, position 3 gives 1.
size_t cUiEdit::PrevBoundary(size_t pos) const
{
    size_t at = 0;
    for (size_t i = 0; i < pos && i < m_strText.size();) {
        at = i;
        i += SjisCharLength(m_strText, i);
    }
    return pos == 0 ? 0 : at;
}

// Needs pos to be on a character boundary, since the length is read from the byte found there.
size_t cUiEdit::NextBoundary(size_t pos) const
{
    if (pos >= m_strText.size()) return m_strText.size();
    return pos + SjisCharLength(m_strText, pos);
}

void cUiEdit::DeleteRange(size_t start, size_t end, cUiPanel& panel)
{
    // An empty range sends nothing, so Backspace at the start and Delete at the end have no
    // effect.
    if (start >= end) return;
    m_strText.erase(start, end - start);
    // Anchor and caret are set before the notification, so a sink that reads the selection finds
    // offsets that fit the shortened text.
    m_nAnchor = m_nCaret = start;
    panel.Notify(m_nId, EN_UPDATE);
}

// Replaces the selection, or inserts at the caret when there is none. sjis must hold whole
// characters: the caret lands right behind it, so 4 bytes put in at 2 leave it at 6.
void cUiEdit::Insert(const std::string& sjis, cUiPanel& panel)
{
    size_t start, end;
    GetSel(start, end);
    m_strText.replace(start, end - start, sjis);
    m_nAnchor = m_nCaret = start + sjis.size();
    panel.Notify(m_nId, EN_UPDATE);
}

bool cUiEdit::OnKey(const sUiEvent& key, cUiPanel& panel)
{
    size_t start, end;
    GetSel(start, end);
    const bool shift = key.bShift || panel.ShiftHeld();
    const bool ctrl = key.bCtrl || panel.CtrlHeld();
    // With Shift the anchor stays and the selection grows or shrinks; without it both ends move
    // together.
    auto moveTo = [&](size_t pos) {
        m_nCaret = pos;
        if (!shift) m_nAnchor = pos;
    };
    switch (key.nKey) {
    // Without Shift an existing selection collapses to its near end instead of moving one
    // character on: with anchor 2 and caret 5, Left goes to 2 and Right to 5.
    case kVkLeft: moveTo(!shift && start != end ? start : PrevBoundary(m_nCaret)); return true;
    case kVkRight: moveTo(!shift && start != end ? end : NextBoundary(m_nCaret)); return true;
    case kVkHome: moveTo(0); return true;
    case kVkEnd: moveTo(m_strText.size()); return true;
    case kVkBack:
        if (start != end) DeleteRange(start, end, panel);
        else DeleteRange(PrevBoundary(m_nCaret), m_nCaret, panel);
        return true;
    case kVkDelete:
        if (start != end) DeleteRange(start, end, panel);
        else DeleteRange(m_nCaret, NextBoundary(m_nCaret), panel);
        return true;
    default: break;
    }
    // Letter keys come as virtual-key codes, which equal the capital letters whether or not Shift
    // is held.
    if (ctrl && key.nKey == 'A') {
        m_nAnchor = 0;
        m_nCaret = m_strText.size();
        return true;
    }
    if (ctrl && (key.nKey == 'C' || key.nKey == 'X')) {
        CopySelection(key.nKey == 'X', panel);
        return true;
    }
    if (ctrl && key.nKey == 'V') {
        std::string utf8 = panel.Clipboard();
        // A one-line box takes the clipboard's first line.
        const size_t br = utf8.find_first_of("\r\n");
        if (br != std::string::npos) utf8.resize(br);
        if (utf8.empty()) return true;
        // Clipboard text that cannot be converted is refused whole, and the selection it would
        // have replaced stays.
        if (auto sjis = TypedText(utf8)) Insert(*sjis, panel);
        return true;
    }
    // Character keys end here unused, as their text arrives in a separate Text event. Return is
    // also handed back, which lets the panel press the default button.
    return false;
}

void cUiEdit::CopySelection(bool cut, cUiPanel& panel)
{
    size_t start, end;
    GetSel(start, end);
    // Copying with nothing selected leaves the clipboard as it was.
    if (start == end) return;
    panel.SetClipboardText(SjisToUtf8Lossy(m_strText.substr(start, end - start)));
    if (cut) DeleteRange(start, end, panel);
}

size_t cUiEdit::PosAt(int x) const
{
    size_t pos = 0;
    int pen = 3;
    while (pos < m_strText.size()) {
        const size_t len = SjisCharLength(m_strText, pos);
        const int w = len == 2 ? kUiFontHeight : kUiFontHeight / 2;
        // A click in the left half of a character goes before it, in the right half behind it. For
        // a first one-byte character, 6 wide from pen 3, x = 5 gives position 0 and x = 6 gives 1.
        if (pen + w / 2 > x) break;
        pen += w;
        pos += len;
    }
    return pos;
}

void cUiEdit::OnClick(int x, int, int clicks, cUiPanel&)
{
    // A double click selects the whole text.
    if (clicks >= 2) {
        m_nAnchor = 0;
        m_nCaret = m_strText.size();
        return;
    }
    m_nAnchor = m_nCaret = PosAt(x);
}

// A drag from the press selects from where it began to where the pointer is.
void cUiEdit::OnDrag(int x, int, cUiPanel&) { m_nCaret = PosAt(x); }

void cUiEdit::OnFocusLost(cUiPanel& panel) { panel.Notify(m_nId, EN_KILLFOCUS); }

sWindowRect cUiEdit::CaretRect(const sWindowRect& abs, cUiCanvas& canvas) const
{
    const int x = abs.nLeft + 3 + canvas.TextWidth(std::string_view(m_strText).substr(0, m_nCaret));
    const int lh = canvas.TextHeight();
    const int y = CentreTextY(abs, lh);
    return {x, y, x + 1, y + lh};
}

void cUiEdit::Draw(cUiCanvas& canvas, const sWindowRect& abs, bool focused, cUiPanel& panel)
{
    canvas.Fill(abs, m_bEnabled ? kUiField : kUiFace);
    canvas.Edge(abs, true);
    const sWindowRect inner = Inset(abs, 2);
    // The line is placed by the rows the face's glyphs cover, its descenders included,
    // and the selection and caret span them all.
    const int lh = canvas.TextHeight();
    const int y = CentreTextY(abs, lh);
    size_t start, end;
    GetSel(start, end);
    const std::string_view text = m_strText;
    const std::string comp = focused ? panel.Composition() : std::string();
    // Keep the caret in view: the text starts further left when it would pass the box.
    const int caretX = canvas.TextWidth(text.substr(0, m_nCaret)) + canvas.TextWidth(comp);
    // With an inner width of 96 and the caret 120 pixels into the text, the shift is 120 - 92 =
    // 28. The caret then stands at abs.nLeft + 95, just inside the inner edge at abs.nLeft + 98.
    const int shift = std::max(0, caretX - (inner.Width() - 4));
    int x = abs.nLeft + 3 - shift;
    // The text is drawn in three pieces, before, in and behind the selection, so that the middle
    // one can have its own colour; these widths place the pieces.
    const int before = canvas.TextWidth(text.substr(0, start));
    const int selected = canvas.TextWidth(text.substr(start, end - start));
    canvas.Text(x, y, text.substr(0, start), kUiText, inner);
    if (focused && end > start) {
        const sWindowRect sel{x + before, y, x + before + selected, y + lh};
        // Fill takes no clip as Text does, so the highlight is limited to the box here; a shifted
        // text may begin left of it.
        canvas.Fill({std::max(sel.nLeft, inner.nLeft), sel.nTop, std::min(sel.nRight, inner.nRight), sel.nBottom},
                    kUiSelection);
        canvas.Text(x + before, y, text.substr(start, end - start), kUiSelectionText, inner);
    } else {
        canvas.Text(x + before, y, text.substr(start, end - start), kUiText, inner);
    }
    canvas.Text(x + before + selected, y, text.substr(end), kUiText, inner);
    if (!focused) return;
    const int caret = x + canvas.TextWidth(text.substr(0, m_nCaret));
    if (!comp.empty()) {
        // The composition shows at the caret, underlined, until the input method commits it.
        const int w = canvas.TextWidth(comp);
        // The composition is laid over the text behind the caret, which does not move aside, so
        // its background is cleared first.
        canvas.Fill({caret, y, std::min(caret + w, inner.nRight), y + lh}, kUiField);
        canvas.Text(caret, y, comp, kUiText, inner);
        canvas.Fill({caret, y + lh - 1, std::min(caret + w, inner.nRight), y + lh}, kUiText);
        return;
    }
    // The bar is drawn only inside the box, and not while a composition is showing.
    if (caret >= inner.nLeft && caret < inner.nRight) canvas.Fill({caret, y, caret + 1, y + lh}, kUiText);
}

// --- cUiList ---

cUiList::cUiList(int id, const sWindowRect& rc)
    : cWidget(eWidgetKind::List, id, rc, ""), m_nRowHeight(std::max(kUiFontHeight, cUiCanvas().TextHeight()))
{
}

// The 4 is the two-pixel edge at top and bottom: height 100 with 13-pixel rows gives 96 / 13 = 7.
// At least one row is reported, however low the list.
int cUiList::Rows() const { return std::max(1, (m_rc.Height() - 4) / m_nRowHeight); }

bool cUiList::HasScrollBar() const { return static_cast<int>(m_vItems.size()) > Rows(); }

// Relative to the widget, like the positions OnClick receives; drawing adds the widget's place in
// the frame.
sWindowRect cUiList::ScrollBarRect() const
{
    return {m_rc.Width() - 2 - kScrollBarWidth, 2, m_rc.Width() - 2, m_rc.Height() - 2};
}

// The largest first row that still fills the list: 20 items in 7 rows give 13, and a list that
// fits gives 0.
int cUiList::MaxTop() const { return std::max(0, static_cast<int>(m_vItems.size()) - Rows()); }

int cUiList::TrackTop() const { return 2 + kScrollBarWidth; }

int cUiList::TrackLength() const { return std::max(0, m_rc.Height() - 4 - 2 * kScrollBarWidth); }

sWindowRect cUiList::ThumbRect() const
{
    const sWindowRect bar = ScrollBarRect();
    const int length = TrackLength();
    const int count = std::max(1, static_cast<int>(m_vItems.size()));
    // The thumb's share of the track is the visible share of the items: 64 * 7 / 20 = 22 pixels.
    // It keeps at least 8 pixels in a long list, but not more than the track has.
    const int thumb = std::min(length, std::max(8, length * Rows() / count));
    const int travel = length - thumb;
    // With 42 pixels of travel and MaxTop 13, first row 6 puts the thumb 42 * 6 / 13 = 19 pixels
    // down. The test avoids a division by zero when there is nothing to scroll.
    const int top = TrackTop() + (MaxTop() > 0 ? travel * m_nTop / MaxTop() : 0);
    return {bar.nLeft, top, bar.nRight, top + thumb};
}

void cUiList::ScrollTo(int top) { m_nTop = std::clamp(top, 0, MaxTop()); }

void cUiList::SetItems(std::vector<sItem> items, int selected)
{
    m_vItems = std::move(items);
    m_nTop = 0;
    // -1 stands for no selection and is accepted here. No notification is sent for the new
    // selection.
    m_nSel = m_vItems.empty() ? -1 : std::clamp(selected, -1, static_cast<int>(m_vItems.size()) - 1);
    Scroll();
}

// Cannot clear the selection, as a negative index becomes 0. It does not notify; the key and click
// handlers do that after calling it.
void cUiList::Select(int index)
{
    if (m_vItems.empty()) return;
    m_nSel = std::clamp(index, 0, static_cast<int>(m_vItems.size()) - 1);
    Scroll();
}

// Moves the view only as far as needed to show the selection: with 7 rows from 0, selecting 9
// makes row 3 the first.
void cUiList::Scroll()
{
    if (m_nSel < 0) return;
    if (m_nSel < m_nTop) m_nTop = m_nSel;
    if (m_nSel >= m_nTop + Rows()) m_nTop = m_nSel - Rows() + 1;
}

bool cUiList::OnKey(const sUiEvent& key, cUiPanel& panel)
{
    int to = m_nSel;
    switch (key.nKey) {
    case kVkUp: to = m_nSel - 1; break;
    case kVkDown: to = m_nSel + 1; break;
    case kVkPrior: to = m_nSel - Rows(); break;
    case kVkNext: to = m_nSel + Rows(); break;
    case kVkHome: to = 0; break;
    case kVkEnd: to = static_cast<int>(m_vItems.size()) - 1; break;
    // Return on a selected row counts as a double click. Without a selection it is handed back,
    // and the panel presses the default button.
    case kVkReturn:
        if (m_nSel >= 0) panel.Notify(m_nId, LBN_DBLCLK);
        return m_nSel >= 0;
    case kVkBack: panel.Notify(m_nId, LBN_BACK); return true;
    default: return false;
    }
    if (m_vItems.empty()) return true;
    // Clamping makes a page step stop at the first or last item, and turns a step from no
    // selection (-1) into item 0. LBN_SELCHANGE is sent only if the selection really changed.
    to = std::clamp(to, 0, static_cast<int>(m_vItems.size()) - 1);
    if (to != m_nSel) {
        Select(to);
        panel.Notify(m_nId, LBN_SELCHANGE);
    }
    return true;
}

void cUiList::OnClick(int x, int y, int clicks, cUiPanel& panel)
{
    if (HasScrollBar() && x >= ScrollBarRect().nLeft) {
        // The bar scrolls the list; the selection stays where it is.
        const sWindowRect bar = ScrollBarRect();
        const sWindowRect thumb = ThumbRect();
        // The arrow buttons scroll by one row and the track beside the thumb by one page. On the
        // thumb itself the distance from its top is kept, so that a drag does not make it jump to
        // the pointer.
        if (y < bar.nTop + kScrollBarWidth) ScrollTo(m_nTop - 1);
        else if (y >= bar.nBottom - kScrollBarWidth) ScrollTo(m_nTop + 1);
        else if (y < thumb.nTop) ScrollTo(m_nTop - Rows());
        else if (y >= thumb.nBottom) ScrollTo(m_nTop + Rows());
        else m_nThumbGrab = y - thumb.nTop;
        return;
    }
    // Division rounds towards zero, so a click on the two-pixel top edge still counts as the first
    // visible row.
    const int row = (y - 2) / m_nRowHeight;
    const int index = m_nTop + row;
    if (row < 0 || index >= static_cast<int>(m_vItems.size())) return;
    if (index != m_nSel) {
        Select(index);
        panel.Notify(m_nId, LBN_SELCHANGE);
    }
    // A double click that also changes the selection sends LBN_SELCHANGE first, so the sink knows
    // the item before it is opened.
    if (clicks >= 2) panel.Notify(m_nId, LBN_DBLCLK);
}

void cUiList::OnDrag(int, int y, cUiPanel&)
{
    // Negative means the press was not on the thumb; a drag that began on a row scrolls nothing.
    if (m_nThumbGrab < 0) return;
    const int travel = TrackLength() - ThumbRect().Height();
    if (travel <= 0) return;
    const int at = std::clamp(y - m_nThumbGrab - TrackTop(), 0, travel);
    // The reverse of ThumbRect's placing, rounded to the nearest row: 19 pixels of 42 with MaxTop
    // 13 give (247 + 21) / 42 = 6.
    ScrollTo((at * MaxTop() + travel / 2) / travel);
}

void cUiList::OnRelease(cUiPanel&) { m_nThumbGrab = -1; }

// A positive count scrolls towards the first item, three rows a step: from 5, one step gives 2.
// The selection does not follow.
void cUiList::OnWheel(int rows, cUiPanel&) { ScrollTo(m_nTop - rows * 3); }

void cUiList::DrawScrollBar(cUiCanvas& canvas, const sWindowRect& abs) const
{
    const sWindowRect bar = Offset(ScrollBarRect(), abs.nLeft, abs.nTop);
    canvas.Fill(bar, kUiLight);
    const sWindowRect up{bar.nLeft, bar.nTop, bar.nRight, bar.nTop + kScrollBarWidth};
    const sWindowRect down{bar.nLeft, bar.nBottom - kScrollBarWidth, bar.nRight, bar.nBottom};
    for (const sWindowRect& button : {up, down}) {
        canvas.Fill(button, kUiFace);
        canvas.Edge(button, false);
    }
    // The arrows: small triangles of rows narrowing towards their point.
    const int cx = bar.nLeft + kScrollBarWidth / 2;
    // The four rows are 1, 3, 5 and 7 pixels wide, growing downwards from the upper arrow's point
    // and upwards from the lower one's.
    for (int i = 0; i < 4; ++i) {
        canvas.Fill({cx - i, up.nTop + 6 + i, cx + i + 1, up.nTop + 7 + i}, kUiText);
        canvas.Fill({cx - i, down.nBottom - 7 - i, cx + i + 1, down.nBottom - 6 - i}, kUiText);
    }
    const sWindowRect thumb = Offset(ThumbRect(), abs.nLeft, abs.nTop);
    canvas.Fill(thumb, kUiFace);
    canvas.Edge(thumb, false);
}

void cUiList::Draw(cUiCanvas& canvas, const sWindowRect& abs, bool focused, cUiPanel&)
{
    canvas.Fill(abs, kUiField);
    canvas.Edge(abs, true);
    sWindowRect inner = Inset(abs, 2);
    const int lh = m_nRowHeight;
    if (HasScrollBar()) {
        // Rows end where the bar begins, so neither the highlight nor long text runs under it.
        inner.nRight = abs.nLeft + ScrollBarRect().nLeft;
        DrawScrollBar(canvas, abs);
    }
    for (int row = 0; row < Rows(); ++row) {
        const int index = m_nTop + row;
        if (index >= static_cast<int>(m_vItems.size())) break;
        const sWindowRect line{inner.nLeft, inner.nTop + row * lh, inner.nRight, inner.nTop + (row + 1) * lh};
        const sItem& item = m_vItems[static_cast<size_t>(index)];
        uint32_t colour = item.bDim ? kUiGreyText : kUiText;
        if (index == m_nSel) {
            // Without the focus the selected row is marked in the face colour and keeps its usual
            // text colour; dim items stay distinct in both states.
            canvas.Fill(line, focused ? kUiSelection : kUiFace);
            if (focused) colour = item.bDim ? kUiFace : kUiSelectionText;
        }
        canvas.Text(line.nLeft + 2, line.nTop, item.strText, colour, line);
    }
}

// --- cUiPanel ---

void cUiPanel::Place(int x, int y, int windowW, int windowH, int frameL, int frameT)
{
    m_rcWindow = {x, y, x + windowW, y + windowH};
    m_nClientX = x + frameL;
    m_nClientY = y + frameT;
}

sWindowRect cUiPanel::ClientToFrame(const sWindowRect& rc) const { return Offset(rc, m_nClientX, m_nClientY); }

// The panel owns the widget. The returned pointer stays good when more are added, because the
// vector holds pointers and not the widgets. The order of adding is also the drawing and Tab
// order.
cWidget* cUiPanel::Add(std::unique_ptr<cWidget> widget)
{
    m_vWidgets.push_back(std::move(widget));
    return m_vWidgets.back().get();
}

cWidget* cUiPanel::Find(int id)
{
    for (const auto& w : m_vWidgets)
        if (w->m_nId == id) return w.get();
    return nullptr;
}

void cUiPanel::SetFocus(cWidget* widget)
{
    if (widget == m_pFocus) return;
    cWidget* old = m_pFocus;
    // The new focus is stored before the old widget is told, so a sink called from OnFocusLost
    // already sees the new state.
    m_pFocus = widget;
    if (old) old->OnFocusLost(*this);
}

void cUiPanel::MoveFocus(bool back)
{
    std::vector<cWidget*> order;
    for (const auto& w : m_vWidgets)
        if (w->Focusable()) order.push_back(w.get());
    if (order.empty()) return;
    auto it = std::find(order.begin(), order.end(), m_pFocus);
    // If the focused widget is not in the order, or there is none, the first focusable one is
    // taken, for either direction.
    size_t i = it == order.end() ? 0 : static_cast<size_t>(it - order.begin());
    if (it != order.end()) i = back ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
    SetFocus(order[i]);
}

cWidget* cUiPanel::DefaultButton()
{
    for (const auto& w : m_vWidgets)
        if (w->m_eKind == eWidgetKind::Button && w->m_bDefault) return w.get();
    return nullptr;
}

void cUiPanel::Notify(int id, int code)
{
    // The sink runs at once, inside the key or mouse handling that led here, so callers bring
    // their state up to date first.
    if (m_Sink) m_Sink(id, code);
}

// Clears the other buttons of the group, disabled ones too, and notifies once for the chosen one,
// even if it was checked before.
void cUiPanel::CheckRadio(cWidget* radio)
{
    for (const auto& w : m_vWidgets)
        if (w->m_eKind == eWidgetKind::Radio && w->m_nGroup == radio->m_nGroup) w->m_bChecked = w.get() == radio;
    Notify(radio->m_nId, BN_CLICKED);
}

void cUiPanel::Press(cWidget* button)
{
    // Null is accepted, so Return in a panel without a default button does nothing.
    if (button && button->m_bEnabled) Notify(button->m_nId, BN_CLICKED);
}

cWidget* cUiPanel::HitTest(int x, int y)
{
    // Goes backwards because later widgets are drawn over earlier ones. Labels, groups and
    // pictures are passed over, so buttons inside a group box can still be hit.
    for (auto it = m_vWidgets.rbegin(); it != m_vWidgets.rend(); ++it) {
        const sWindowRect r = ClientToFrame((*it)->m_rc);
        if ((*it)->m_bEnabled && (*it)->m_eKind != eWidgetKind::Label && (*it)->m_eKind != eWidgetKind::Group &&
            (*it)->m_eKind != eWidgetKind::Picture && x >= r.nLeft && x < r.nRight && y >= r.nTop && y < r.nBottom)
            return it->get();
    }
    return nullptr;
}

void cUiPanel::HandleEvent(const sUiEvent& e)
{
    switch (e.eKind) {
    case eUiEventKind::KeyDown: {
        m_KeysDown.insert(e.nKey);
        // 16, 160 and 161 are the virtual-key codes of Shift, left Shift and right Shift; 17, 162
        // and 163 are the same for Ctrl.
        if (e.nKey == 16 || e.nKey == 160 || e.nKey == 161) m_bShift = true;
        if (e.nKey == 17 || e.nKey == 162 || e.nKey == 163) m_bCtrl = true;
        switch (UiKeyAction(e.nKey, Composing())) {
        case eUiKeyAction::Ignore:
        case eUiKeyAction::ToInputMethod: break;
        case eUiKeyAction::PressDefault:
            // A focused button takes Return before the default button does. Other widgets are
            // asked first, which lets a list open its selected row.
            if (m_pFocus && m_pFocus->m_eKind == eWidgetKind::Button) Press(m_pFocus);
            else if (!(m_pFocus && m_pFocus->OnKey(e, *this))) Press(DefaultButton());
            break;
        case eUiKeyAction::MoveFocus: MoveFocus(e.bShift || m_bShift); break;
        case eUiKeyAction::ToControl:
            if (m_pFocus) m_pFocus->OnKey(e, *this);
            break;
        }
        break;
    }
    case eUiEventKind::KeyUp:
        m_KeysDown.erase(e.nKey);
        if (e.nKey == 16 || e.nKey == 160 || e.nKey == 161) m_bShift = false;
        if (e.nKey == 17 || e.nKey == 162 || e.nKey == 163) m_bCtrl = false;
        break;
    case eUiEventKind::Text:
        // Arriving text ends the composition, so the preview is cleared even when no edit box has
        // the focus.
        m_strComposition.clear();
        if (auto* edit = dynamic_cast<cUiEdit*>(m_pFocus)) {
            // Text with a character that has no Shift-JIS form is refused whole.
            if (auto sjis = TypedText(e.strUtf8); sjis && !sjis->empty()) edit->Insert(*sjis, *this);
        }
        break;
    // The lossy conversion is enough here because this text is only displayed; what gets inserted
    // comes with the Text event.
    case eUiEventKind::Composition: m_strComposition = Utf8ToSjisLossy(e.strUtf8); break;
    case eUiEventKind::MouseDown: {
        cWidget* hit = HitTest(e.nX, e.nY);
        // Also set to null by a press on empty ground, so the moves and release that follow reach
        // no widget.
        m_pCapture = hit;
        if (!hit) break;
        // The focus moves before the click is handled, so an edit box being left sends
        // EN_KILLFOCUS before the clicked widget reports anything.
        if (hit->Focusable()) SetFocus(hit);
        const sWindowRect r = ClientToFrame(hit->m_rc);
        hit->OnClick(e.nX - r.nLeft, e.nY - r.nTop, e.nClicks, *this);
        break;
    }
    case eUiEventKind::MouseMove:
        if (m_pCapture) {
            const sWindowRect r = ClientToFrame(m_pCapture->m_rc);
            // The captured widget gets moves from outside its rectangle too, so the position may
            // be negative or past its size.
            m_pCapture->OnDrag(e.nX - r.nLeft, e.nY - r.nTop, *this);
        }
        break;
    case eUiEventKind::MouseUp:
        if (m_pCapture) m_pCapture->OnRelease(*this);
        m_pCapture = nullptr;
        break;
    case eUiEventKind::Wheel: {
        cWidget* hit = HitTest(e.nX, e.nY);
        // Over no usable widget, the wheel goes to the focused one.
        if (!hit) hit = m_pFocus;
        if (hit) hit->OnWheel(e.nWheel, *this);
        break;
    }
    default: break;
    }
}

void cUiPanel::Draw(cUiCanvas& canvas)
{
    canvas.Fill(m_rcWindow, kUiFace);
    canvas.Edge(m_rcWindow, false);
    if (m_bCaption) {
        // The caption bar fills the space between the window's edge and the top of the client
        // area.
        const sWindowRect bar{m_rcWindow.nLeft + 2, m_rcWindow.nTop + 2, m_rcWindow.nRight - 2, m_nClientY};
        canvas.Fill(bar, kUiCaption);
        canvas.Text(bar.nLeft + 4, bar.nTop + (bar.Height() - canvas.LineHeight()) / 2, m_strTitle, kUiCaptionText, bar);
    }
    for (const auto& w : m_vWidgets) w->Draw(canvas, ClientToFrame(w->m_rc), w.get() == m_pFocus, *this);
}

sWindowRect cUiPanel::CaretRect(cUiCanvas& canvas)
{
    auto* edit = dynamic_cast<cUiEdit*>(m_pFocus);
    // An empty rectangle tells the caller that no edit box has the focus.
    if (!edit) return {};
    return edit->CaretRect(ClientToFrame(edit->m_rc), canvas);
}

} // namespace tv

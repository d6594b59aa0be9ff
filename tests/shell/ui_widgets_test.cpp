// The edit box's copy, cut and selection, and the list's scroll bar: what the desktop's
// controls gave the dialogs, driven through a panel as a dialog drives it. Text in an
// edit box and a label seen whole in the installed font.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "platform/gfx/font_engine.h"
#include "shell/ui_canvas.h"
#include "shell/ui_widgets.h"
#include "support/fake_font_engine.h"
#include "support/u8.h"

namespace tv::test {
namespace {

constexpr int kEditId = 10;
constexpr int kListId = 11;

sUiEvent KeyEvent(int vk, bool shift = false, bool ctrl = false)
{
    sUiEvent e;
    e.nKey = vk;
    e.bShift = shift;
    e.bCtrl = ctrl;
    return e;
}

sUiEvent Mouse(eUiEventKind kind, int x, int y)
{
    sUiEvent e;
    e.eKind = kind;
    e.nX = x;
    e.nY = y;
    return e;
}

// A panel at the frame's origin (no frame), with a clipboard of its own.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Panel.Place(0, 0, 400, 300, 0, 0);
        m_Panel.SetClipboard([this] { return m_strClipboard; }, [this](const std::string& t) { m_strClipboard = t; });
        m_Panel.SetSink([this](int id, int code) { m_vNotes.push_back({id, code}); });
    }
    void Reset()
    {
        m_Panel = cUiPanel{};
        m_strClipboard = "before";
        m_vNotes.clear();
        SetUp();
    }
    cUiEdit& AddEdit(const std::string& text)
    {
        auto* edit = static_cast<cUiEdit*>(m_Panel.Add(std::make_unique<cUiEdit>(kEditId, sWindowRect{0, 0, 200, 20})));
        edit->SetText(text);
        m_Panel.SetFocus(edit);
        return *edit;
    }
    cUiList& AddList(int items, int height)
    {
        auto* list = static_cast<cUiList*>(m_Panel.Add(std::make_unique<cUiList>(kListId, sWindowRect{0, 0, 200, height})));
        std::vector<cUiList::sItem> v;
        for (int i = 0; i < items; ++i) v.push_back({"file" + std::to_string(i), false});
        list->SetItems(std::move(v), 0);
        m_Panel.SetFocus(list);
        return *list;
    }
    void Click(int x, int y)
    {
        m_Panel.HandleEvent(Mouse(eUiEventKind::MouseDown, x, y));
        m_Panel.HandleEvent(Mouse(eUiEventKind::MouseUp, x, y));
    }
    std::string Selection(const cUiEdit& edit) const
    {
        size_t start, end;
        edit.GetSel(start, end);
        return edit.Text().substr(start, end - start);
    }

    cUiPanel m_Panel;
    std::string m_strClipboard = "before";
    std::vector<std::pair<int, int>> m_vNotes;
};

// The x of the boundary before character n of an ASCII text (cells of half the font's
// height, from 3 pixels in).
int CharX(int n) { return 3 + n * (kUiFontHeight / 2); }

TEST_F(WidgetTest, EditSelectsByShiftArrowsAndDragAndCopiesOrCutsTheSelection)
{
    struct sCase {
        const char* name;
        std::string text;
        std::vector<sUiEvent> events;
        std::string textAfter;
        std::string clipboard;
        bool changed;   // a change was reported
    } cases[] = {
        {"shift+left twice, copy",
         "abcdef",
         {KeyEvent(kVkLeft, true), KeyEvent(kVkLeft, true), KeyEvent('C', false, true)},
         "abcdef",
         "ef",
         false},
        {"shift+home, cut", "abcdef", {KeyEvent(kVkLeft), KeyEvent(kVkHome, true), KeyEvent('X', false, true)}, "f",
         "abcde", true},
        {"drag from the second to the fifth character, cut",
         "abcdef",
         {Mouse(eUiEventKind::MouseDown, CharX(1), 10), Mouse(eUiEventKind::MouseMove, CharX(4), 10),
          Mouse(eUiEventKind::MouseUp, CharX(4), 10), KeyEvent('X', false, true)},
         "aef",
         "bcd",
         true},
        {"drag backwards, copy",
         "abcdef",
         {Mouse(eUiEventKind::MouseDown, CharX(5), 10), Mouse(eUiEventKind::MouseMove, CharX(2), 10),
          Mouse(eUiEventKind::MouseUp, CharX(2), 10), KeyEvent('C', false, true)},
         "abcdef",
         "cde",
         false},
        {"nothing selected: copy and cut keep the clipboard",
         "abc",
         {KeyEvent('C', false, true), KeyEvent('X', false, true)},
         "abc",
         "before",
         false},
        {"double-byte text copies as UTF-8", "表示", {KeyEvent('A', false, true), KeyEvent('C', false, true)}, "表示",
         U8(u8"表示"), false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        cUiEdit& edit = AddEdit(c.text);
        for (const sUiEvent& e : c.events) m_Panel.HandleEvent(e);
        EXPECT_EQ(c.textAfter, edit.Text());
        EXPECT_EQ(c.clipboard, m_strClipboard);
        EXPECT_EQ(c.changed, !m_vNotes.empty());
    }
}

TEST_F(WidgetTest, DragSelectionFollowsThePointerUntilTheRelease)
{
    cUiEdit& edit = AddEdit("abcdef");
    m_Panel.HandleEvent(Mouse(eUiEventKind::MouseDown, CharX(1), 10));
    m_Panel.HandleEvent(Mouse(eUiEventKind::MouseMove, CharX(3), 10));
    EXPECT_EQ("bc", Selection(edit));
    m_Panel.HandleEvent(Mouse(eUiEventKind::MouseMove, 500, 10));   // past the box: to the end
    EXPECT_EQ("bcdef", Selection(edit));
    m_Panel.HandleEvent(Mouse(eUiEventKind::MouseUp, 500, 10));
    m_Panel.HandleEvent(Mouse(eUiEventKind::MouseMove, CharX(0), 10));   // released: no more
    EXPECT_EQ("bcdef", Selection(edit));
}

TEST_F(WidgetTest, ListWithMoreNamesThanFitHasAScrollBar)
{
    // Rows as tall as the fake face's 12-dot lines; 100 pixels: (100 - 4) / 12 = 8 rows.
    struct sFakeFonts {
        cFakeFontEngine fonts;
        sFakeFonts() { gfx::SetFontEngine(&fonts); }
        ~sFakeFonts() { gfx::SetFontEngine(nullptr); }
    } fakeFonts;
    cUiList& list = AddList(30, 100);
    ASSERT_EQ(8, list.Rows());
    ASSERT_TRUE(list.HasScrollBar());
    const sWindowRect bar = list.ScrollBarRect();
    const int barX = bar.nLeft + 2;
    struct sStep {
        const char* name;
        std::function<void()> act;
        int top;
        int selected;
    } steps[] = {
        {"down arrow", [&] { Click(barX, bar.nBottom - 2); }, 1, 0},
        {"up arrow", [&] { Click(barX, bar.nTop + 2); }, 0, 0},
        {"track below the thumb: a page", [&] { Click(barX, list.ThumbRect().nBottom + 1); }, 8, 0},
        {"track above the thumb: a page back", [&] { Click(barX, list.ThumbRect().nTop - 1); }, 0, 0},
        {"thumb dragged to the end",
         [&] {
             const sWindowRect thumb = list.ThumbRect();
             m_Panel.HandleEvent(Mouse(eUiEventKind::MouseDown, barX, thumb.nTop + 1));
             m_Panel.HandleEvent(Mouse(eUiEventKind::MouseMove, barX, 1000));
             m_Panel.HandleEvent(Mouse(eUiEventKind::MouseUp, barX, 1000));
         },
         22, 0},
        {"thumb dragged half way back",
         [&] {
             const sWindowRect thumb = list.ThumbRect();
             const int travel = (100 - 4 - 2 * cUiList::kScrollBarWidth) - thumb.Height();
             m_Panel.HandleEvent(Mouse(eUiEventKind::MouseDown, barX, thumb.nTop));
             m_Panel.HandleEvent(Mouse(eUiEventKind::MouseMove, barX, thumb.nTop - travel / 2));
             m_Panel.HandleEvent(Mouse(eUiEventKind::MouseUp, barX, thumb.nTop - travel / 2));
         },
         11, 0},
        {"wheel towards the player", [&] {
             sUiEvent e = Mouse(eUiEventKind::Wheel, 10, 10);
             e.nWheel = -2;
             m_Panel.HandleEvent(e);
         },
         17, 0},
        {"page down key moves the choice and the view", [&] { m_Panel.HandleEvent(KeyEvent(kVkNext)); }, 8, 8},
        {"end key", [&] { m_Panel.HandleEvent(KeyEvent(kVkEnd)); }, 22, 29},
    };
    for (const sStep& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(s.top, list.Top());
        EXPECT_EQ(s.selected, list.Selected());
    }
    // The thumb's top follows the view from the track's top to its bottom.
    EXPECT_EQ(100 - 2 - cUiList::kScrollBarWidth, list.ThumbRect().nBottom);
}

TEST_F(WidgetTest, ScrollBarIsDrawnOnlyWhenTheNamesDoNotFit)
{
    cFakeFontEngine fonts;
    gfx::SetFontEngine(&fonts);
    for (const int items : {8, 9}) {
        SCOPED_TRACE(items);
        Reset();
        cUiList& list = AddList(items, 100);
        cUiCanvas canvas;
        canvas.Load(std::vector<uint32_t>(640 * 480, 0));
        m_Panel.Draw(canvas);
        const bool bar = items > 8;
        EXPECT_EQ(bar, list.HasScrollBar());
        // Inside the thumb (face colour) where a bar is, the list's field colour where none is.
        const int x = 200 - 2 - cUiList::kScrollBarWidth / 2;
        const int y = 2 + cUiList::kScrollBarWidth + 3;
        EXPECT_EQ(bar ? kUiFace : kUiField, canvas.Pixel(x, y));
        // A click at the right edge picks a row where there is no bar.
        Click(x, 2 + kUiFontHeight * 3 + 1);
        EXPECT_EQ(bar ? 0 : 3, list.Selected());
    }
    gfx::SetFontEngine(nullptr);
}

// The dots a face draws for a text, relative to the top left of the cell it is drawn
// at (the rows below the cell included).
std::vector<std::pair<int, int>> InkOf(gfx::cFontFace& face, const std::string& sjis)
{
    constexpr int kPad = 16;
    gfx::cPixelBuffer buffer;
    buffer.Allocate(640, 64, gfx::ePixelFormat::A8R8G8B8);
    buffer.Fill(0, 0, 640, 64, 0);
    face.Draw(buffer, kPad, kPad, sjis, 1);
    std::vector<std::pair<int, int>> ink;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 640; ++x)
            if (buffer.Get(x, y) != 0) ink.emplace_back(x - kPad, y - kPad);
    return ink;
}

// Whether the text shows whole in the canvas inside box: at some place in it, every dot
// of the text is the text's colour and every other dot of the text's rectangle is the
// ground's.
bool ShowsWhole(cUiCanvas& canvas, const std::vector<std::pair<int, int>>& ink, const sWindowRect& box,
                uint32_t text, uint32_t ground)
{
    if (ink.empty()) return false;
    int left = ink[0].first, right = left, top = ink[0].second, bottom = top;
    for (const auto& [x, y] : ink) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    std::vector<char> isInk(static_cast<size_t>(right - left + 1) * (bottom - top + 1), 0);
    for (const auto& [x, y] : ink) isInk[static_cast<size_t>(y - top) * (right - left + 1) + (x - left)] = 1;
    for (int oy = box.nTop - top; oy + bottom < box.nBottom; ++oy) {
        for (int ox = box.nLeft - left; ox + right < box.nRight; ++ox) {
            bool all = true;
            for (int y = top; y <= bottom && all; ++y) {
                for (int x = left; x <= right && all; ++x) {
                    const bool dot = isInk[static_cast<size_t>(y - top) * (right - left + 1) + (x - left)] != 0;
                    all = canvas.Pixel(ox + x, oy + y) == (dot ? text : ground);
                }
            }
            if (all) return true;
        }
    }
    return false;
}

// The replay save's proposed name in the file dialog's name box (316 x 20) as it opens
// (all of it selected), and once the selection is gone; the dialog's type label: every
// dot the installed font draws for them, the descenders of "g", "p" and "y" and the
// underscores included, shows inside the box on its ground.
TEST(WidgetText, EditBoxAndLabelTextShowsWholeInTheInstalledFont)
{
    gfx::SetFontEngine(nullptr);
    std::unique_ptr<gfx::cFontFace> face = gfx::InstalledFontEngine().OpenFace("ＭＳ Ｐゴシック", kUiFontHeight, 0);
    if (!face) GTEST_SKIP() << "no Japanese font installed";
    const std::string name = "stage1__2026__12_25__10_00.rpl4_870";
    const std::string label = Utf8ToSjisLossy(U8(u8"種類: ReplayFile ( *.rpl4_870 )"));
    const sWindowRect editBox{96, 230, 412, 250}, labelBox{8, 258, 412, 272};
    struct sCase {
        const char* what;
        bool selected;
    };
    for (const sCase c : {sCase{"the name selected", true}, sCase{"the name with the caret at its end", false}}) {
        SCOPED_TRACE(c.what);
        cUiPanel panel;
        panel.Place(0, 0, 640, 480, 0, 0);
        auto* edit = static_cast<cUiEdit*>(panel.Add(std::make_unique<cUiEdit>(kEditId, editBox)));
        panel.Add(std::make_unique<cWidget>(eWidgetKind::Label, kListId, labelBox, label));
        edit->SetText(name);
        if (c.selected) edit->SetSel(0, name.size());
        panel.SetFocus(edit);
        cUiCanvas canvas;
        canvas.Load(std::vector<uint32_t>(640 * 480, kUiFace));
        panel.Draw(canvas);
        // The text stays off the box's sunken edge (two dots each side).
        const sWindowRect inner{editBox.nLeft + 2, editBox.nTop + 2, editBox.nRight - 2, editBox.nBottom - 2};
        EXPECT_TRUE(ShowsWhole(canvas, InkOf(*face, name), inner, c.selected ? kUiSelectionText : kUiText,
                               c.selected ? kUiSelection : kUiField));
        EXPECT_TRUE(ShowsWhole(canvas, InkOf(*face, label), labelBox, kUiText, kUiFace));
    }
}

// The file dialog's list (404 x 200) with replay names, one of them chosen: each row
// shows its whole name, descenders and underscores included, on its own ground (the
// chosen one's inside its selection), and a click on a row's lowest dot picks that row.
TEST(WidgetText, ListRowsShowTheirNamesWholeInTheInstalledFont)
{
    gfx::SetFontEngine(nullptr);
    std::unique_ptr<gfx::cFontFace> face = gfx::InstalledFontEngine().OpenFace("ＭＳ Ｐゴシック", kUiFontHeight, 0);
    if (!face) GTEST_SKIP() << "no Japanese font installed";
    const std::vector<std::string> names = {"..", "stage1__2026__12_25__10_00.rpl4_870", "jumpy_gq.rpl4_870",
                                            "stage2__2026__12_25__10_05.rpl4_870"};
    const sWindowRect listBox{8, 22, 412, 222};
    cUiPanel panel;
    panel.Place(0, 0, 640, 480, 0, 0);
    auto* list = static_cast<cUiList*>(panel.Add(std::make_unique<cUiList>(kListId, listBox)));
    std::vector<cUiList::sItem> items;
    for (const std::string& n : names) items.push_back({n, false});
    list->SetItems(std::move(items), 2);
    panel.SetFocus(list);
    cUiCanvas canvas;
    canvas.Load(std::vector<uint32_t>(640 * 480, kUiFace));
    panel.Draw(canvas);
    // A row is a line of the face tall.
    const int rh = std::max(kUiFontHeight, canvas.TextHeight());
    for (size_t row = 0; row < names.size(); ++row) {
        SCOPED_TRACE(names[row]);
        const int top = listBox.nTop + 2 + static_cast<int>(row) * rh;
        const sWindowRect rowBox{listBox.nLeft + 2, top, listBox.nRight - 2, top + rh};
        const bool chosen = row == 2;
        EXPECT_TRUE(ShowsWhole(canvas, InkOf(*face, names[row]), rowBox, chosen ? kUiSelectionText : kUiText,
                               chosen ? kUiSelection : kUiField));
    }
    sUiEvent down;
    down.eKind = eUiEventKind::MouseDown;
    down.nX = listBox.nLeft + 40;
    down.nY = listBox.nTop + 2 + 2 * rh - 1;   // the last dot of row 1
    panel.HandleEvent(down);
    down.eKind = eUiEventKind::MouseUp;
    panel.HandleEvent(down);
    EXPECT_EQ(1, list->Selected());
}

} // namespace
} // namespace tv::test

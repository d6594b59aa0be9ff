/*
 * Runs the modal name dialog against a scripted host and checks its return value and the stored
 * name. The tests queue keys, text or a close first and then open the dialog, which works through
 * that script and returns 1 for OK or 0 for a cancel. The host takes UTF-8, while the expected
 * names are narrow literals held as Shift-JIS. Where a test opens the dialog twice, the close
 * request or the stored name of the first run can matter to the second.
 */
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "kernel/close_request.h"
#include "shell/name_dialog.h"
#include "support/u8.h"

namespace tv::test {
namespace {

class NameDialogTest : public cDialogFixture {
protected:
    int Run(bool english = false) { return RunNameDialog(&m_strName, english); }
    std::string m_strName = "aaa";
};

TEST_F(NameDialogTest, TypingReplacesTheSelectedNameAndOkStoresIt)
{
    m_Host.Type("b");
    m_Host.Key(kVkReturn);
    EXPECT_EQ(1, Run());
    EXPECT_EQ("b", m_strName);
    EXPECT_EQ(0, m_Host.ModalDepth());
    EXPECT_FALSE(m_Host.TextInputOn());
    // The pointer went over the OK button.
    EXPECT_EQ(kNameDialogX + 80, m_Host.WarpX());
    EXPECT_EQ(kNameDialogY + 65, m_Host.WarpY());
}

TEST_F(NameDialogTest, CancelAndCloseLeaveTheNameUntouched)
{
    m_Host.Type("xyz");
    m_Host.Close();   // the window's close box
    EXPECT_EQ(0, Run());
    EXPECT_EQ("aaa", m_strName);
    EXPECT_TRUE(IsCloseRequested());

    m_Host.Type("q");   // then nobody answers any more
    EXPECT_EQ(0, Run());
    EXPECT_EQ("aaa", m_strName);
}

TEST_F(NameDialogTest, CloseRequestedElsewhereEndsTheDialogAsCancelled)
{
    // A close of another thread, or a termination signal.
    for (const bool signal : {false, true}) {
        SCOPED_TRACE(signal);
        // The first pass leaves a close requested. Without this reset the second dialog would
        // already find it on opening, and the check after the join would hold even if the signal
        // did nothing.
        ResetCloseRequestsForTest();
        m_Host.Type("zz");
        m_Host.SetIdleWaitMs(1000000);
        // Waits until the dialog is open and has taken the queued text, so the close meets an
        // edited but unconfirmed name.
        std::thread other([this, signal] {
            while (m_Host.ModalDepth() == 0 || m_Host.Pending() > 0) RealSleepMs(1);
            if (signal) RaiseCloseSignal();
            else RequestClose(true);
        });
        EXPECT_EQ(0, Run());
        other.join();
        EXPECT_EQ("aaa", m_strName);
        EXPECT_TRUE(IsCloseRequested());
    }
}

TEST_F(NameDialogTest, EscapeIsInertAndEnterWaitsForTheComposition)
{
    m_Host.Key(kVkEscape);
    m_Host.Compose(U8(u8"か"));
    m_Host.Key(kVkReturn);   // the input method's: it commits the composition
    m_Host.Type(U8(u8"か"));
    m_Host.Type(U8(u8"な"));
    m_Host.Key(kVkReturn);
    EXPECT_EQ(1, Run());
    EXPECT_EQ("かな", m_strName);
}

TEST_F(NameDialogTest, FourthCharacterAndCharactersWithoutShiftJisAreRefused)
{
    // This replaces the selected "aaa". With 表 and "c" the box holds three characters, so "d" is
    // refused; 1 + 2 + 1 bytes give the size of 4.
    m_Host.Type("a");
    m_Host.Type(U8(u8"表"));
    m_Host.Type(U8(u8"😀"));   // no Shift-JIS form
    m_Host.Type("c");
    m_Host.Type("d");
    m_Host.Key(kVkReturn);
    EXPECT_EQ(1, Run());
    EXPECT_EQ("a表c", m_strName);
    EXPECT_EQ(4u, m_strName.size());
}

TEST_F(NameDialogTest, PasteIsCutAtSixBytesOrRefused)
{
    m_Host.SetClipboard(U8(u8"あいうえ"));
    m_Host.Key('V', false, true);
    m_Host.Key(kVkReturn);
    EXPECT_EQ(1, Run());
    EXPECT_EQ("あいう", m_strName);

    m_strName = "";
    // Six bytes would fit, but they are six characters, over the limit of three. This paste is
    // refused whole, while the four two-byte characters above (8 bytes) were cut to three (6
    // bytes).
    m_Host.SetClipboard("abcdef");
    m_Host.Key('V', false, true);
    m_Host.Key(kVkReturn);
    EXPECT_EQ(1, Run());
    EXPECT_EQ("", m_strName);
}

// The name is selected when the dialog opens: copy puts it on the display's clipboard,
// cut too and leaves the box empty, paste brings it back.
TEST_F(NameDialogTest, CopyAndCutReachTheClipboardAndPasteBringsItBack)
{
    m_strName = "表ab";
    m_Host.SetClipboard("");
    m_Host.Key('C', false, true);
    m_Host.Key(kVkReturn);
    EXPECT_EQ(1, Run());
    EXPECT_EQ(U8(u8"表ab"), m_Host.ClipboardText());
    EXPECT_EQ("表ab", m_strName);

    m_Host.SetClipboard("");
    m_Host.Key('X', false, true);
    m_Host.Key(kVkReturn);
    EXPECT_EQ(1, Run());
    EXPECT_EQ(U8(u8"表ab"), m_Host.ClipboardText());
    EXPECT_EQ("", m_strName);

    m_Host.Key('V', false, true);
    m_Host.Key(kVkReturn);
    EXPECT_EQ(1, Run());
    EXPECT_EQ("表ab", m_strName);
}

TEST_F(NameDialogTest, UnboundBoxStoresNothingAndEnglishRelabels)
{
    m_Host.Type("abc");
    m_Host.Key(kVkReturn);
    EXPECT_EQ(1, RunNameDialog(nullptr, true));
    EXPECT_EQ(1, m_Fonts.m_vDrawn.empty() ? 0 : 1);
    bool relabelled = false;
    // One match among the drawn texts is enough, but it must be exact, leading spaces included.
    for (const auto& call : m_Fonts.m_vDrawn) relabelled |= call.m_strText == "     Name";
    EXPECT_TRUE(relabelled);
}

TEST_F(NameDialogTest, NoDisplayMeansCancelled)
{
    SetDialogHost(nullptr);
    EXPECT_EQ(0, Run());
    EXPECT_EQ("aaa", m_strName);
}

} // namespace
} // namespace tv::test

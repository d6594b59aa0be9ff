#pragma once
// Dialog tests: the shell's state reset, a scripted dialog host and box glyphs
// installed, so dialogs run on the test thread and are driven by scripted events.
#include <gtest/gtest.h>

#include "support/fake_font_engine.h"
#include "hosts/headless/headless_dialog_host.h"
#include "scene_fixture.h"
#include "shell/ui_widgets.h"

namespace tv::test {

class cDialogFixture : public cShellFixture {
protected:
    void SetUp() override
    {
        cShellFixture::SetUp();
        gfx::SetFontEngine(&m_Fonts);
        SetDialogHost(&m_Host);
    }
    void TearDown() override
    {
        SetDialogHost(nullptr);
        gfx::SetFontEngine(nullptr);
        cShellFixture::TearDown();
    }

    cFakeFontEngine m_Fonts;
    cHeadlessDialogHost m_Host;
};

} // namespace tv::test

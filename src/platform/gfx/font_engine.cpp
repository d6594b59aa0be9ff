// The engine switch.
#include "platform/gfx/font_engine.h"

namespace tv::gfx {

namespace {
// Null while no engine is set, so FontEngine falls back on the installed one.
cFontEngine* g_pFontEngine = nullptr;
}

cFontEngine& FontEngine() { return g_pFontEngine ? *g_pFontEngine : InstalledFontEngine(); }

void SetFontEngine(cFontEngine* engine) { g_pFontEngine = engine; }

} // namespace tv::gfx

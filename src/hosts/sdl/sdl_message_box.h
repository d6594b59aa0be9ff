#pragma once
// Message boxes on SDL: shown by the UI thread over the main window; a box asked
// for by another thread is carried to the UI thread as a cancellable send, so a box
// requested while the program closes answers at once as a cautious user would.
#include <SDL.h>

#include <functional>

#include "base/message_box.h"

namespace tv {

class cSdlMessageBoxBackend final : public cMessageBoxBackend {
public:
    // parent: the main window while it exists (may answer null).
    explicit cSdlMessageBoxBackend(std::function<SDL_Window*()> parent);
    int Show(const std::string& sjisText, const std::string& sjisCaption, int type) override;

private:
    std::function<SDL_Window*()> m_fnParent;
};

} // namespace tv

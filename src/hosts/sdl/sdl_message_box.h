#pragma once
// The desktop's own box on SDL, for the time before the game window exists (once it
// exists, boxes are drawn in it). The desktop toolkit's box draws only what its own
// fonts hold, which on an ordinary desktop has no Japanese: it is used only for plain
// ASCII texts (its buttons then read OK, Yes, No, Cancel), and any other box is left
// to stderr. Shown by the UI thread; a box asked for by another thread is carried to
// the UI thread as a cancellable send, so a box requested while the program closes
// answers at once as a cautious user would.
#include <SDL.h>

#include <functional>

#include "base/message_box.h"

namespace tv {

// The text and caption can be shown by the desktop's box: printable ASCII, line breaks
// and tabs only.
bool DesktopBoxCanShow(const std::string& sjisText, const std::string& sjisCaption);

class cSdlMessageBoxBackend final : public cMessageBoxBackend {
public:
    // parent: the main window while it exists (may answer null).
    explicit cSdlMessageBoxBackend(std::function<SDL_Window*()> parent);
    int Show(const std::string& sjisText, const std::string& sjisCaption, int type) override;

private:
    std::function<SDL_Window*()> m_fnParent;
};

} // namespace tv

#pragma once
// The box service: every message box of the program ends here. The window layer
// installs a backend that shows the box on the UI thread; headless runs install a
// scripted one. Texts are Shift-JIS.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tv {

// Box types and results, with the values the program stores and compares.
constexpr int MB_OK = 0x0;
constexpr int MB_OKCANCEL = 0x1;
constexpr int MB_YESNOCANCEL = 0x3;
constexpr int MB_YESNO = 0x4;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// What a backend answers when it could not show the box at all (no desktop box on
// this display, or one that cannot show the text).
constexpr int kBoxNotShown = -1;

// The desktop's own box, for the boxes the program cannot draw itself.
class cMessageBoxBackend {
public:
    virtual ~cMessageBoxBackend() = default;
    // Shows a modal box and returns the button chosen (IDOK, IDYES, ...), or
    // kBoxNotShown.
    virtual int Show(const std::string& sjisText, const std::string& sjisCaption, int type) = 0;
};

// Installs the backend (nullptr: none).
void SetMessageBoxBackend(std::shared_ptr<cMessageBoxBackend> backend);

// The box drawn with the program's own font (the dialog layer), in the game window or,
// before it exists, in a small window of its own: the first way tried, so every box
// looks like the game's own. It answers nullopt when it cannot show the box (no display
// for dialogs).
// Empty: none.
using WindowMessageBox =
    std::function<std::optional<int>(const std::string& sjisText, const std::string& sjisCaption, int type)>;
void SetWindowMessageBox(WindowMessageBox box);
bool HasWindowMessageBox();

// Shows a box in the game window, else through the desktop's box, else nowhere: a box
// that neither can show is answered as a cautious user would (DefaultBoxAnswer). A
// message (an OK box) is always also written to stderr, a question only when nobody
// could be asked, so whoever started the program reads what went wrong even where no
// box can be seen. Any thread may call it.
int ShowMessageBox(const std::string& sjisText, const std::string& sjisCaption, int type);

// The answer given when nobody can be asked: OK for a plain box, No for yes/no, and
// Cancel where there is one.
int DefaultBoxAnswer(int type);

} // namespace tv

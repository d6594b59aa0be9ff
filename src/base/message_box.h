#pragma once
// The box service: every message box of the program ends here. The window layer
// installs a backend that shows the box on the UI thread; headless runs install a
// scripted one. Texts are Shift-JIS.
#include <memory>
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

class cMessageBoxBackend {
public:
    virtual ~cMessageBoxBackend() = default;
    // Shows a modal box and returns the button chosen (IDOK, IDYES, ...).
    virtual int Show(const std::string& sjisText, const std::string& sjisCaption, int type) = 0;
};

// Installs the backend (nullptr: the default one, which writes the box to stderr and
// answers as a cautious user would, see DefaultBoxAnswer).
void SetMessageBoxBackend(std::shared_ptr<cMessageBoxBackend> backend);

// Shows a box through the installed backend. Any thread may call it.
int ShowMessageBox(const std::string& sjisText, const std::string& sjisCaption, int type);

// The answer given when nobody can be asked: OK for a plain box, No for yes/no, and
// Cancel where there is one.
int DefaultBoxAnswer(int type);

} // namespace tv

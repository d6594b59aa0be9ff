/*
 * Shows a message box through SDL and returns the id of the chosen button. Show turns away text
 * that is not plain ASCII, then has CallOnUi run ShowOnUi on the UI thread, which builds the
 * buttons for the type and waits for the answer. kBoxNotShown is no button but the sign that
 * another way of showing the text is needed.
 */
#include "hosts/sdl/sdl_message_box.h"

#include <string>
#include <vector>

#include "base/sjis.h"
#include "kernel/ui_call.h"

namespace tv {
namespace {
// Bytes from 0x7F up fail the text, which covers every Shift-JIS lead byte. An empty text passes.
bool PlainAscii(const std::string& text)
{
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x7F || (u < 0x20 && u != '\n' && u != '\r' && u != '\t')) return false;
    }
    return true;
}

int ShowOnUi(SDL_Window* parent, const std::string& text, const std::string& caption, int type)
{
    std::vector<SDL_MessageBoxButtonData> buttons;
    auto add = [&](int id, const char* label, uint32_t flags) {
        buttons.push_back(SDL_MessageBoxButtonData{flags, id, label});
    };
    // The low four bits choose the button set; the icon bits lie above them and must be masked off
    // before comparing.
    switch (type & 0xF) {
    case MB_YESNO:
        add(IDYES, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(IDNO, "No", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    case MB_YESNOCANCEL:
        add(IDYES, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(IDNO, "No", 0);
        add(IDCANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    case MB_OKCANCEL:
        add(IDOK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(IDCANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    // A type without a case of its own gets a lone OK, which both Return and Escape press.
    default:
        add(IDOK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    }
    // Named strings, because data keeps bare pointers into them until the box closes. The button
    // pointer is likewise taken after the last add, since a growing vector moves its elements.
    std::string utf8Text = SjisToUtf8Lossy(text);
    std::string utf8Caption = SjisToUtf8Lossy(caption);
    SDL_MessageBoxData data{};
    data.flags = (type & MB_ICONEXCLAMATION) ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    data.window = parent;
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    // SDL stores -1 here when the box is closed without a button, so only a positive value is a
    // choice.
    int chosen = 0;
    // No desktop box on this display (none of its dialog programs): the box service
    // shows it another way.
    if (SDL_ShowMessageBox(&data, &chosen) != 0) return kBoxNotShown;
    // Closed without a button: the cautious answer.
    return chosen > 0 ? chosen : DefaultBoxAnswer(type);
}
} // namespace

bool DesktopBoxCanShow(const std::string& sjisText, const std::string& sjisCaption)
{
    return PlainAscii(sjisText) && PlainAscii(sjisCaption);
}

cSdlMessageBoxBackend::cSdlMessageBoxBackend(std::function<SDL_Window*()> parent)
    : m_fnParent(std::move(parent))
{
}

int cSdlMessageBoxBackend::Show(const std::string& sjisText, const std::string& sjisCaption, int type)
{
    // Garbled text is no message: stderr has it readable.
    if (!DesktopBoxCanShow(sjisText, sjisCaption)) return kBoxNotShown;
    // Copies: a caller that stops waiting must not leave the box with dangling text.
    std::function<SDL_Window*()> parent = m_fnParent;
    // parent is called inside the lambda, so the window is looked up on the UI thread when the box
    // opens.
    return static_cast<int>(CallOnUi(
        [parent, sjisText, sjisCaption, type]() -> intptr_t {
            return ShowOnUi(parent ? parent() : nullptr, sjisText, sjisCaption, type);
        },
        DefaultBoxAnswer(type)));
}

} // namespace tv

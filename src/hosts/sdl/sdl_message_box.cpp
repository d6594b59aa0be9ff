#include "hosts/sdl/sdl_message_box.h"

#include <string>
#include <vector>

#include "base/sjis.h"
#include "kernel/ui_call.h"

namespace tv {
namespace {
int ShowOnUi(SDL_Window* parent, const std::string& text, const std::string& caption, int type)
{
    std::vector<SDL_MessageBoxButtonData> buttons;
    auto add = [&](int id, const char8_t* label, uint32_t flags) {
        buttons.push_back(SDL_MessageBoxButtonData{flags, id, reinterpret_cast<const char*>(label)});
    };
    switch (type & 0xF) {
    case MB_YESNO:
        add(IDYES, u8"はい", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(IDNO, u8"いいえ", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    case MB_YESNOCANCEL:
        add(IDYES, u8"はい", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(IDNO, u8"いいえ", 0);
        add(IDCANCEL, u8"キャンセル", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    case MB_OKCANCEL:
        add(IDOK, u8"OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(IDCANCEL, u8"キャンセル", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    default:
        add(IDOK, u8"OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    }
    std::string utf8Text = SjisToUtf8Lossy(text);
    std::string utf8Caption = SjisToUtf8Lossy(caption);
    SDL_MessageBoxData data{};
    data.flags = (type & MB_ICONEXCLAMATION) ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    data.window = parent;
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int chosen = 0;
    // No desktop box on this display (none of its dialog programs): the box service
    // shows it another way.
    if (SDL_ShowMessageBox(&data, &chosen) != 0) return kBoxNotShown;
    // Closed without a button: the cautious answer.
    return chosen > 0 ? chosen : DefaultBoxAnswer(type);
}
} // namespace

cSdlMessageBoxBackend::cSdlMessageBoxBackend(std::function<SDL_Window*()> parent)
    : m_fnParent(std::move(parent))
{
}

int cSdlMessageBoxBackend::Show(const std::string& sjisText, const std::string& sjisCaption, int type)
{
    // Copies: a caller that stops waiting must not leave the box with dangling text.
    std::function<SDL_Window*()> parent = m_fnParent;
    return static_cast<int>(CallOnUi(
        [parent, sjisText, sjisCaption, type]() -> intptr_t {
            return ShowOnUi(parent ? parent() : nullptr, sjisText, sjisCaption, type);
        },
        DefaultBoxAnswer(type)));
}

} // namespace tv

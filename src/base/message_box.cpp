/*
 * Gets an answer for a box from the first route that can give one. The window box and the backend
 * are shared globals behind one mutex; ShowMessageBox copies both, tries the window box, then the
 * backend, and falls back on DefaultBoxAnswer.
 */
#include "base/message_box.h"

#include <cstdio>
#include <mutex>

#include "base/sjis.h"

namespace tv {
namespace {

std::mutex s_BackendMutex;
std::shared_ptr<cMessageBoxBackend> s_Backend;
WindowMessageBox s_WindowBox;

void WriteToStderr(const std::string& text, const std::string& caption)
{
    std::string line = "[" + SjisToUtf8Lossy(caption) + "] " + SjisToUtf8Lossy(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

int DefaultBoxAnswer(int type)
{
    // The low four bits select the buttons, so icon bits do not disturb the choice: 0x34 & 0xF is
    // 4, MB_YESNO, which gives IDNO.
    switch (type & 0xF) {
    case MB_YESNO: return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL: return IDCANCEL;
    default: return IDOK;
    }
}

void SetMessageBoxBackend(std::shared_ptr<cMessageBoxBackend> backend)
{
    std::lock_guard<std::mutex> lock(s_BackendMutex);
    s_Backend = std::move(backend);
}

void SetWindowMessageBox(WindowMessageBox box)
{
    std::lock_guard<std::mutex> lock(s_BackendMutex);
    s_WindowBox = std::move(box);
}

bool HasWindowMessageBox()
{
    std::lock_guard<std::mutex> lock(s_BackendMutex);
    return static_cast<bool>(s_WindowBox);
}

int ShowMessageBox(const std::string& sjisText, const std::string& sjisCaption, int type)
{
    std::shared_ptr<cMessageBoxBackend> backend;
    WindowMessageBox windowBox;
    {
        // Copying lets the lock go before a box opens, so other threads are not blocked while it
        // waits for the user. The shared_ptr copy keeps the backend alive if it is replaced
        // meanwhile.
        std::lock_guard<std::mutex> lock(s_BackendMutex);
        backend = s_Backend;
        windowBox = s_WindowBox;
    }
    const bool message = (type & 0xF) == MB_OK;
    if (message) WriteToStderr(sjisText, sjisCaption);
    if (windowBox) {
        if (std::optional<int> shown = windowBox(sjisText, sjisCaption, type)) return *shown;
    }
    const int answer = backend ? backend->Show(sjisText, sjisCaption, type) : kBoxNotShown;
    if (answer != kBoxNotShown) return answer;
    if (!message) WriteToStderr(sjisText, sjisCaption);
    return DefaultBoxAnswer(type);
}

} // namespace tv

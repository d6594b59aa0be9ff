#include "base/message_box.h"

#include <cstdio>
#include <mutex>

#include "base/sjis.h"

namespace tv {
namespace {

std::mutex s_BackendMutex;
std::shared_ptr<cMessageBoxBackend> s_Backend;

int ShowOnStderr(const std::string& text, const std::string& caption, int type)
{
    int answer = DefaultBoxAnswer(type);
    std::string line = "[" + SjisToUtf8Lossy(caption) + "] " + SjisToUtf8Lossy(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return answer;
}

} // namespace

int DefaultBoxAnswer(int type)
{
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

int ShowMessageBox(const std::string& sjisText, const std::string& sjisCaption, int type)
{
    std::shared_ptr<cMessageBoxBackend> backend;
    {
        std::lock_guard<std::mutex> lock(s_BackendMutex);
        backend = s_Backend;
    }
    if (!backend) return ShowOnStderr(sjisText, sjisCaption, type);
    return backend->Show(sjisText, sjisCaption, type);
}

} // namespace tv

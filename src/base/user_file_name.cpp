#include "base/user_file_name.h"

#include "base/sjis.h"

namespace tv {

bool IsPlainFileComponent(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (size_t i = 0; i < name.size(); i += SjisCharLength(name, i)) {
        const char c = name[i];
        if (c == '\0' || c == '\\' || c == '/') return false;
    }
    return true;
}

size_t HostNameBytes(const std::string& sjis)
{
    return SjisToUtf8Lossy(sjis).size();
}

void FitFileComponent(std::string& stem, const std::string& tail, size_t maxSjisBytes)
{
    const size_t tailHost = HostNameBytes(tail);
    if (stem.size() + tail.size() > maxSjisBytes)
        SjisTruncate(stem, maxSjisBytes > tail.size() ? maxSjisBytes - tail.size() : 0);
    // Each character takes at most three bytes more on disk than it loses, so cut by
    // characters from the end until the host form fits.
    while (!stem.empty() && HostNameBytes(stem) + tailHost > kHostComponentLimit) {
        size_t last = 0;
        for (size_t i = 0; i < stem.size(); i += SjisCharLength(stem, i)) last = i;
        stem.resize(last);
    }
}

} // namespace tv

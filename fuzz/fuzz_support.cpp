/*
 * Builds a throwaway game folder on disk and feeds fuzz inputs to it as game files. PrepareWorld
 * has to run before PutGameFile, because s_strRoot supplies the base of every host path. The same
 * string marks setup as done and tells the exit handler what to delete.
 */
#include "fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/host_path.h"
#include "base/message_box.h"
#include "kernel/close_request.h"

namespace tv::fuzz {
namespace {

// Every box is answered with its safest button and forgotten.
class cQuietBoxes final : public cMessageBoxBackend {
public:
    int Show(const std::string&, const std::string&, int) override { return IDNO; }
};

std::string s_strRoot;
const std::shared_ptr<cQuietBoxes> s_pBoxes = std::make_shared<cQuietBoxes>();

void RemoveRoot()
{
    if (s_strRoot.empty()) return;
    // The error_code overload reports a failed delete without throwing; an exception leaving an
    // exit handler would terminate the process.
    std::error_code ec;
    std::filesystem::remove_all(s_strRoot, ec);
}

} // namespace

void PrepareWorld()
{
    if (!s_strRoot.empty()) return;
    std::string dir = (std::filesystem::temp_directory_path() / "trelvane-fuzz-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so dir then holds the real folder name.
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    s_strRoot = dir;
    std::atexit(RemoveRoot);
    // The game root alone: the working directory stays, so a fuzzer's relative corpus
    // paths keep working.
    SetGameRoot(s_strRoot);
    for (const char* sub : {"data", "data/database", "data/stg4", "user_data", "user_data/story",
                            "user_data/challenge", "user_data/free", "user_data/rpl4", "bmp", "bgm", "wave"})
        std::filesystem::create_directories(std::filesystem::path(s_strRoot) / sub);
    InstallQuietBoxes();
    InvalidatePathCache();
}

void InstallQuietBoxes() { SetMessageBoxBackend(s_pBoxes); }

void ResetAfterInput() { ResetCloseRequestsForTest(); }

void PutGameFile(const std::string& gamePath, const uint8_t* data, size_t size)
{
    std::string host = gamePath;
    for (char& c : host)
        if (c == '\\') c = '/';
    // The stream creates no folders, so the parent must already exist.
    std::ofstream out(std::filesystem::path(s_strRoot) / host, std::ios::binary | std::ios::trunc);
    if (size > 0) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    InvalidatePathCache();
}

cSplit Split(const uint8_t* data, size_t size)
{
    if (size == 0) return {};
    // pData borrows the caller's buffer: bytes 7, 65, 66 give selector 7 and size 2.
    return {data[0], data + 1, size - 1};
}

} // namespace tv::fuzz

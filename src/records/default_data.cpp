#include "records/default_data.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "base/host_path.h"
#include "records/data_paths.h"
#include "kernel/log.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

std::string FolderName(const std::string& gamePath)
{
    std::string name = gamePath;
    while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    return name;
}

// A sibling of target that does not exist yet, so that nothing of the player's is
// ever overwritten or removed by the copy.
bool FreshSibling(const fs::path& target, fs::path& out)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path candidate = target;
        candidate += ".copying-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(candidate, ec))) {
            out = candidate;
            return true;
        }
    }
    return false;
}

bool CopyFolder(const fs::path& source, const fs::path& target)
{
    fs::path staging;
    if (!FreshSibling(target, staging)) return false;
    std::error_code ec;
    fs::copy(source, staging, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (!ec) fs::rename(staging, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        return false;
    }
    return true;
}

} // namespace

bool CreateDefaultData()
{
    const std::string dataFolder = FolderName(g_DataPaths[DATAPATH_DATA]);
    const std::string defaultFolder = FolderName(g_DataPaths[DATAPATH_DEFAULT]);

    if (GameDirectoryExists(dataFolder)) return true;
    if (!GameDirectoryExists(defaultFolder)) return false;
    if (MesBox("データが存在しません！デフォルトデータを作成しますか？\n", "デフォルトデータ作成の確認",
               MB_YESNO) != IDYES) {
        return false;
    }

    const std::optional<std::string> source = HostPath(defaultFolder);
    const std::optional<std::string> target = HostPathForWrite(dataFolder);
    if (!source || !target) return false;
    const bool copied = CopyFolder(*source, *target);
    InvalidatePathCache();
    return copied && GameDirectoryExists(dataFolder);
}

} // namespace tv

#pragma once
// A fresh temporary folder per test, removed afterwards. cGameRootFixture also makes
// it the game root, so game paths in the test resolve inside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/host_path.h"

namespace tv::test {

class cTempDir {
public:
    cTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tv_test_XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        if (made) m_Path = made;
    }
    ~cTempDir()
    {
        std::error_code ec;
        if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ec);
    }
    cTempDir(const cTempDir&) = delete;
    cTempDir& operator=(const cTempDir&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    std::string operator/(const std::string& rel) const { return (m_Path / rel).string(); }

    // Writes a file (relative UTF-8 host path), creating its folders.
    void WriteFile(const std::string& rel, const std::string& bytes) const
    {
        std::filesystem::path p = m_Path / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The whole file, or "<missing>" when it cannot be read.
    std::string ReadFile(const std::string& rel) const
    {
        std::ifstream in(m_Path / rel, std::ios::binary);
        if (!in) return "<missing>";
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& rel) const { return std::filesystem::exists(m_Path / rel); }

private:
    std::filesystem::path m_Path;
};

class cGameRootFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Dir.Path().empty());
        SetGameRoot(m_Dir.Path().string());
    }
    void TearDown() override { SetGameRoot(""); }

    cTempDir m_Dir;
};

} // namespace tv::test

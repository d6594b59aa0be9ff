// KeyConfig.dat: the 108-byte block, a missing, short or corrupt file.
#include <gtest/gtest.h>

#include <cstring>

#include "sound_input/key_config.h"
#include "support/logged_fixture.h"

namespace tv {
namespace {

class KeyConfigFile : public test::cLoggedGameRootFixture {};

// Copies the whole struct, spare bytes included, so comparing two strings also catches changes in
// fields a test does not name.
std::string Bytes(const KeyConfig& k)
{
    std::string s(sizeof(KeyConfig), '\0');
    std::memcpy(s.data(), &k, sizeof(KeyConfig));   // the host is little-endian like the file
    return s;
}

TEST_F(KeyConfigFile, DefaultsAreTheArrowsAndZXCVASDF)
{
    KeyConfig k;
    // Filled with a non-zero pattern first, so a checked field that DefaultKeyConfig left unset
    // would show up as a wrong value.
    std::memset(static_cast<void*>(&k), 0x55, sizeof k);
    DefaultKeyConfig(k);
    // The order is left, right, up, down and then the eight buttons; device 8 stands for the
    // keyboard.
    const int16_t codes[12] = {37, 39, 38, 40, 90, 88, 67, 86, 65, 83, 68, 70};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(8, k.m_Bindings[i].nDevice);
        EXPECT_EQ(codes[i], k.m_Bindings[i].nCode);
    }
    EXPECT_EQ(12, k.m_nBindingCount);
    EXPECT_EQ(1, k.m_nJoyCount);
    EXPECT_EQ(0, k.m_bUseBindings);
}

// Twelve bindings of 8 bytes fill offsets 0 to 95, and three 32-bit values follow at 96, 100 and
// 104, which makes 108.
TEST_F(KeyConfigFile, ReadsTheFileLayout)
{
    std::string file(108, '\0');
    // Writes the lowest byte first, independent of the host's byte order.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    put32(0, 2);                  // binding 0: joystick 2
    file[4] = 0x00;
    file[5] = 0x02;               // code 512
    put32(8 * 11, 8);
    file[8 * 11 + 4] = 'K';
    put32(96, 12);
    put32(100, 3);
    put32(104, 1);
    m_Dir.WriteFile("user_data/KeyConfig.dat", file);
    KeyConfig k;
    ASSERT_EQ(1, LoadKeyConfig("user_data\\KeyConfig.dat", k));
    EXPECT_EQ(2, k.m_Bindings[0].nDevice);
    EXPECT_EQ(512, k.m_Bindings[0].nCode);
    EXPECT_EQ('K', k.m_Bindings[11].nCode);
    EXPECT_EQ(3, k.m_nJoyCount);
    EXPECT_EQ(1, k.m_bUseBindings);
    // Writing the loaded block back gives the same bytes, so loading in-range values changes
    // nothing.
    EXPECT_EQ(Bytes(k), file);
    EXPECT_EQ(Report().find("KeyConfig"), std::string::npos);
}

TEST_F(KeyConfigFile, MissingFileLeavesTheDefaults)
{
    KeyConfig k;
    DefaultKeyConfig(k);
    std::string before = Bytes(k);
    EXPECT_EQ(0, LoadKeyConfig("user_data\\KeyConfig.dat", k));
    EXPECT_EQ(before, Bytes(k));
    // A non-default value, to show that start-up sets the defaults even when there is no file to
    // read.
    g_KeyConfig.m_bUseBindings = 1;
    StartUpKeyConfig("user_data\\KeyConfig.dat");
    EXPECT_EQ(before, Bytes(g_KeyConfig));
}

TEST_F(KeyConfigFile, ShortFileKeepsTheRestAndSaysSo)
{
    KeyConfig custom;
    DefaultKeyConfig(custom);
    custom.m_Bindings[0].nCode = 'J';
    custom.m_bUseBindings = 1;
    // 50 bytes hold bindings 0 to 5 whole (48 bytes) and two bytes of binding 6. The flag at
    // offset 104 is cut off, so the 1 written there must not arrive.
    m_Dir.WriteFile("user_data/KeyConfig.dat", Bytes(custom).substr(0, 50));
    StartUpKeyConfig("user_data\\KeyConfig.dat");
    EXPECT_EQ('J', g_KeyConfig.m_Bindings[0].nCode);
    EXPECT_EQ(0, g_KeyConfig.m_bUseBindings);   // beyond the 50 bytes: the defaults
    EXPECT_EQ(12, g_KeyConfig.m_nBindingCount);
    EXPECT_NE(Report().find("shorter than 108"), std::string::npos);
    // The global outlives this test, so it is put back for the next one.
    DefaultKeyConfig(g_KeyConfig);
}

// A count out of range becomes the default, not the nearest limit: 3 bindings become 12 and 99999
// joysticks become 1. The accepted 4 bindings and 16 joysticks are kept as they are.
TEST_F(KeyConfigFile, CorruptCountsAreBroughtIntoRange)
{
    struct sCase {
        int32_t nBindings, nJoys, nWantBindings, nWantJoys;
    } cases[] = {{1000, 1, 12, 1}, {-3, 2, 12, 2}, {3, 2, 12, 2}, {6, 99999, 6, 1}, {12, -1, 12, 1}, {4, 16, 4, 16}};
    for (const sCase& c : cases) {
        KeyConfig k;
        DefaultKeyConfig(k);
        k.m_nBindingCount = c.nBindings;
        k.m_nJoyCount = c.nJoys;
        m_Dir.WriteFile("user_data/KeyConfig.dat", Bytes(k) + "trailing bytes are not read");
        KeyConfig got;
        ASSERT_EQ(1, LoadKeyConfig("user_data\\KeyConfig.dat", got));
        EXPECT_EQ(c.nWantBindings, got.m_nBindingCount) << c.nBindings;
        EXPECT_EQ(c.nWantJoys, got.m_nJoyCount) << c.nJoys;
    }
    EXPECT_NE(Report().find("binding count 1000"), std::string::npos);
}

} // namespace
} // namespace tv

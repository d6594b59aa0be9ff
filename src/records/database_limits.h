#pragma once
// The command limits of a loaded database: the lengths of its lists and the frame
// times of its swords, read live, so a reload is seen at once.
#include "records/command_limits.h"

namespace tv {

class cDatabase;

class cDatabaseLimits final : public cCommandLimits {
public:
    explicit cDatabaseLimits(const cDatabase& database) : m_Database(database) {}
    size_t DatabaseCount(DbList list) const override;
    std::vector<int32_t> SwordFrameTimes(size_t sword) const override;

private:
    const cDatabase& m_Database;
};

} // namespace tv

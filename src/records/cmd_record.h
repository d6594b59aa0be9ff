#pragma once
// A menu command as the system data stores it: shown or not, and its label. A
// command's kind is its position in its list.
#include <cstdint>
#include <string>
#include <vector>

#include "records/data_record.h"

namespace tv {

class cCmd : public cTypedRecord<cCmd> {
public:
    uint32_t m_bEnabled = 1;
    std::string m_sLabel;

    cCmd() = default;
    cCmd(const std::string& label, uint32_t enabled = 1) : m_bEnabled(enabled), m_sLabel(label) {}

    // The same layout in every data version.
    void Fields(cFieldVisitor& v, uint32_t version) override;

    // Menus list the enabled commands in list order.
    static int GetCmdCount(const std::vector<cCmd>& list);
    // List index of the n-th enabled command (n from 0); 0 when there is none.
    static int GetCmdNum(int n, const std::vector<cCmd>& list);
};

} // namespace tv

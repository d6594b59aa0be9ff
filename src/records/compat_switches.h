#pragma once
// The behaviour switches that keep games of older editor versions playing as they
// did: 0 in new data, set to 1 by the system data's load migrations for files older
// than the switch. Stored in the system data; play and flow code receive them as this
// one struct, by reference, and never read the system data itself.
#include <cstdint>

namespace tv {

struct cCompatSwitches {
    int32_t m_bCompat214 = 0, m_bCompat261 = 0, m_bCompat272 = 0, m_bCompat287 = 0;
    int32_t m_bCompat525 = 0, m_bCompat555 = 0, m_bCompat637 = 0, m_bCompat669 = 0;
    int32_t m_bCompat677 = 0, m_bCompat695 = 0, m_bCompat696 = 0, m_bCompat697 = 0;
    int32_t m_bCompat721 = 0, m_bCompat728 = 0, m_bCompat733 = 0, m_bCompat744 = 0;
    int32_t m_bCompat749 = 0, m_bCompat752 = 0, m_bCompat763a = 0, m_bCompat763b = 0;
    int32_t m_bCompat768 = 0, m_bCompat773 = 0, m_bCompat781 = 0, m_bCompat782 = 0;
    int32_t m_bCompat783 = 0, m_bCompat793 = 0, m_bCompat805 = 0, m_bCompat808 = 0;
    int32_t m_bCompat818a = 0, m_bCompat818b = 0, m_bCompat822 = 0, m_bCompat827 = 0;
    int32_t m_bCompat831 = 0, m_bCompat833 = 0, m_bCompat837 = 0, m_bCompat839 = 0;
    int32_t m_bCompat841 = 0, m_bCompat845a = 0, m_bCompat845b = 0, m_bCompat845c = 0;
    int32_t m_bCompat845d = 0, m_bCompat861 = 0;
};

} // namespace tv

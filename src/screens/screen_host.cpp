#include "screens/screen_host.h"

#include <atomic>

#include "kernel/log.h"

namespace tv {

namespace {

class cUnconnectedScreenHost final : public cScreenHost {
public:
    bool OpenStage() override { return Missing("OpenStage"); }
    bool OpenReplay() override { return Missing("OpenReplay"); }
    void EditName(std::string&) override { Missing("EditName"); }
    bool SaveReplay(int) override { return Missing("SaveReplay"); }
    bool IsMusicRunning() override { return Missing("IsMusicRunning"); }
    void StartTitleMusic() override { Missing("StartTitleMusic"); }
    void ReleaseMusic() override { Missing("ReleaseMusic"); }
    void CycleColours() override { Missing("CycleColours"); }
    void LoadPalette(int) override { Missing("LoadPalette"); }
    bool IsEnglish() override { return Missing("IsEnglish"); }

private:
    bool Missing(const char* what)
    {
        LogUnconnectedOnce(m_bLogged, what);
        return false;
    }
    // One flag is shared by all the requests, not kept for each of them.
    std::atomic<bool> m_bLogged{false};
};

cUnconnectedScreenHost s_Unconnected;
std::atomic<cScreenHost*> s_pHost{nullptr};

} // namespace

cScreenHost& ScreenHost()
{
    // The pointer is read once, so the null test and the dereference see the same host even if
    // SetScreenHost runs in between.
    cScreenHost* host = s_pHost.load();
    return host ? *host : static_cast<cScreenHost&>(s_Unconnected);
}

void SetScreenHost(cScreenHost* host) { s_pHost.store(host); }

bool IsScreenHostConnected() { return s_pHost.load() != nullptr; }

} // namespace tv

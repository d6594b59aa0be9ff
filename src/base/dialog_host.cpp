/*
 * Keeps the process's one dialog host pointer in an atomic, initially null.
 */
#include "base/dialog_host.h"

#include <atomic>

namespace tv {
namespace {
std::atomic<cDialogHost*> s_pHost{nullptr};
} // namespace

void SetDialogHost(cDialogHost* host) { s_pHost.store(host); }
cDialogHost* GetDialogHost() { return s_pHost.load(); }

} // namespace tv

/*
 * Hands work from other threads to the UI thread through a table of numbered calls. CallOnUi
 * registers the work and sends its number; ServeUiCall looks it up, runs it and stores the result
 * for the caller.
 */
#include "kernel/ui_call.h"

#include <map>
#include <memory>
#include <mutex>

#include "base/thread_context.h"

namespace tv {
namespace {
struct sUiCall {
    std::function<intptr_t()> work;
    intptr_t result = 0;
    bool done = false;
};

std::mutex s_Mutex;
std::map<uintptr_t, std::shared_ptr<sUiCall>> s_Calls;
uintptr_t s_uNextId = 1;
} // namespace

intptr_t CallOnUi(const std::function<intptr_t()>& work, intptr_t cancelledResult)
{
    if (IsUiThread()) return work();
    auto call = std::make_shared<sUiCall>();
    call->work = work;
    uintptr_t id;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        id = s_uNextId++;
        s_Calls[id] = call;
    }
    SendToUi(WMU_UICALL, id, 0);
    std::lock_guard<std::mutex> lock(s_Mutex);
    // Once erased, a late ServeUiCall finds no entry and returns 0 without running the work.
    s_Calls.erase(id);
    return call->done ? call->result : cancelledResult;
}

intptr_t ServeUiCall(uintptr_t id)
{
    std::shared_ptr<sUiCall> call;
    {
        // The lock covers only the lookup, so other threads can register calls while the work
        // runs.
        std::lock_guard<std::mutex> lock(s_Mutex);
        auto it = s_Calls.find(id);
        if (it == s_Calls.end()) return 0;
        call = it->second;
    }
    // The call object is shared: a caller that stopped waiting leaves it to us.
    intptr_t result = call->work();
    std::lock_guard<std::mutex> lock(s_Mutex);
    call->result = result;
    call->done = true;
    return result;
}

} // namespace tv

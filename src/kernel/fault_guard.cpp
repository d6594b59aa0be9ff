#include "kernel/fault_guard.h"

#include <exception>
#include <new>
#include <string>

#include "kernel/close_request.h"
#include "kernel/log.h"
#include "kernel/run_end.h"

namespace tv {
namespace {
// The fault's text, with where it was caught, is the reason the run ends.
void ReportFault(const char* where, const char* text) { EndRunWithErrorF("%s: %s", where, text); }
} // namespace

bool RunGuarded(const char* where, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const char* text) {
        ReportFault(where, text ? text : "");
    } catch (const std::string& text) {
        ReportFault(where, text.c_str());
    } catch (const std::bad_alloc&) {
        AppendReportLogErr("%s: out of memory", where);
        OutOfMemoryError();
    } catch (const std::exception& e) {
        ReportFault(where, e.what());
    } catch (...) {
        ReportFault(where, "unknown exception");
    }
    RequestClose(true);   // in case a logging path above could not post it
    return false;
}

} // namespace tv

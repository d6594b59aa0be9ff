#include "kernel/fault_guard.h"

#include <exception>
#include <new>
#include <string>

#include "kernel/close_request.h"
#include "kernel/log.h"

namespace tv {
namespace {
void ReportFault(const char* where, const char* text)
{
    AppendReportLogErr("%s: %s", where, text);
    FatalErrorLogF("%s", text);   // diagnostic line, then the fatal close
}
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

#include "kernel/checked_access.h"

#include "kernel/close_request.h"
#include "kernel/helpers.h"
#include "kernel/log.h"

namespace tv {
namespace {

void ReportBadIndex(const char* format, int index, size_t count, size_t elementSize)
{
    std::string text;
    FormatString(text, format, index, static_cast<int>(count), static_cast<int>(elementSize));
    WriteErrorLog(text);
    AppendReportLogText(text);
    RequestClose(true);
}

template <class T>
void Fill(std::vector<T>& v, T value)
{
    for (int i = 0; i < static_cast<int>(v.size()); ++i) CheckedAt(v, i) = value;
}

} // namespace

void ReportBadVectorIndex(int index, size_t count, size_t elementSize)
{
    ReportBadIndex("err V[%d] ( %d , %d )", index, count, elementSize);
}

void ReportBadListIndex(int index, size_t count, size_t elementSize)
{
    ReportBadIndex("err L[%d] ( %d , %d )", index, count, elementSize);
}

void FillVector(std::vector<int>& v, int value) { Fill(v, value); }
void FillVector(std::vector<char>& v, char value) { Fill(v, value); }

} // namespace tv

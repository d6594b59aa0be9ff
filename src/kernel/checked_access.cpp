#include "kernel/checked_access.h"

#include "kernel/helpers.h"
#include "kernel/log.h"
#include "kernel/run_end.h"

namespace tv {
namespace {

// The logs get the access's own line (index, element count and element size, for
// whoever mends the program); the player reads which list and entry the game asked for.
void ReportBadIndex(const char* format, int index, size_t count, size_t elementSize, const char* list, int entry)
{
    std::string text;
    FormatString(text, format, index, static_cast<int>(count), static_cast<int>(elementSize));
    WriteErrorLog(text);
    AppendReportLogText(text);
    const char* name = list && list[0] ? list : "list";
    EndRunWithErrorF("存在しない項目を参照したため終了します：%s %d\n"
                     "The game refers to %s %d, which does not exist.",
                     name, entry, name, entry);
}

template <class T>
void Fill(std::vector<T>& v, T value)
{
    for (int i = 0; i < static_cast<int>(v.size()); ++i) CheckedAt(v, i, "filled list") = value;
}

} // namespace

void ReportBadVectorIndex(int index, size_t count, size_t elementSize, const char* list, int entry)
{
    ReportBadIndex("err V[%d] ( %d , %d )", index, count, elementSize, list, entry);
}

void ReportBadListIndex(int index, size_t count, size_t elementSize, const char* list, int entry)
{
    ReportBadIndex("err L[%d] ( %d , %d )", index, count, elementSize, list, entry);
}

void FillVector(std::vector<int>& v, int value) { Fill(v, value); }
void FillVector(std::vector<char>& v, char value) { Fill(v, value); }

} // namespace tv

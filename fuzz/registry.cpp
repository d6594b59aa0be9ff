#include <map>

#include "fuzz_target.h"

namespace tv::fuzz {
namespace {

std::map<std::string, FuzzFunction>& Targets()
{
    static std::map<std::string, FuzzFunction> s_Targets;
    return s_Targets;
}

} // namespace

bool Register(const char* name, FuzzFunction function)
{
    Targets()[name] = function;
    return true;
}

FuzzFunction FindTarget(const std::string& name)
{
    auto it = Targets().find(name);
    return it == Targets().end() ? nullptr : it->second;
}

std::vector<std::string> TargetNames()
{
    std::vector<std::string> names;
    for (const auto& entry : Targets()) names.push_back(entry.first);
    return names;
}

} // namespace tv::fuzz

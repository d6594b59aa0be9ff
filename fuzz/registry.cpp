/*
 * Keeps two maps from name to function, one for fuzz targets and one for mutators; registration
 * fills them, lookups read them, and a name that was not registered gives nullptr.
 */
#include <map>

#include "fuzz_target.h"

namespace tv::fuzz {
namespace {

// Built on the first call, so a registration made by another file's static initialiser finds the
// map ready whatever the initialisation order.
std::map<std::string, FuzzFunction>& Targets()
{
    static std::map<std::string, FuzzFunction> s_Targets;
    return s_Targets;
}

std::map<std::string, MutatorFunction>& Mutators()
{
    static std::map<std::string, MutatorFunction> s_Mutators;
    return s_Mutators;
}

} // namespace

bool RegisterMutator(const char* name, MutatorFunction function)
{
    Mutators()[name] = function;
    return true;
}

MutatorFunction FindMutator(const std::string& name)
{
    auto it = Mutators().find(name);
    return it == Mutators().end() ? nullptr : it->second;
}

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

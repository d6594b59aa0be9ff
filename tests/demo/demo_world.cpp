#include "demo/demo_world.h"

namespace tv::test {

std::string DemoStage1Run()
{
    std::string script = "N*60 R*155 R+1*20 R*36 R+1*20";
    for (int i = 0; i < 14; ++i) script += " R*8 R+2";
    return script + " R*300";
}

} // namespace tv::test

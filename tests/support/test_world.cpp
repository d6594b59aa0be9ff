#include "support/test_world.h"

#include "screens/save_data.h"
#include "sound_input/bgm_ports.h"

namespace tv {

void ConnectTestWorld()
{
    ConnectStageBgmStore(&SaveDataStageBgmStore());
}

} // namespace tv

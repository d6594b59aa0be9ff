/*
 * Plugs the save data's stage music store and the flow runtime into their ports.
 */
#include "support/test_world.h"

#include "flow/flow_runtime.h"
#include "play/flow_port.h"
#include "screens/save_data.h"
#include "sound_input/bgm_ports.h"

namespace tv {

void ConnectTestWorld()
{
    ConnectStageBgmStore(&SaveDataStageBgmStore());
    ConnectFlowPort(&FlowRuntime());
}

} // namespace tv

/*
 * Hands the scene manager one factory per menu screen, so a screen object is built when its
 * factory is called rather than at registration, and then has the play screen register its own
 * factory.
 */
#include "screens/menu_screens.h"

#include "screens/map_menu_scene.h"
#include "screens/option_scene.h"
#include "screens/play_session.h"
#include "screens/stage_select_scene.h"
#include "screens/title_scene.h"
#include "screens/world_map_scene.h"
#include "kernel/scene_manager.h"

namespace tv {

void RegisterMenuScreens()
{
    SetSceneFactory(SCENE_TITLE, [] { return new cTitleScene(); });
    SetSceneFactory(SCENE_WORLD_MAP, [] { return new cWorldMapScene(); });
    SetSceneFactory(SCENE_MAP_MENU, [] { return new cMapMenuScene(); });
    SetSceneFactory(SCENE_STAGE_SELECT, [] { return new cStageSelectScene(); });
    SetSceneFactory(SCENE_OPTION, [] { return new cOptionScene(); });
    RegisterPlayScreen();
}

} // namespace tv

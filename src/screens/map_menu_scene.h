#pragma once
// The map menu (scene 2), opened by cancel on the world map: the enabled commands of
// the system data's map-menu list (0 save, 1 autosave setting, 2 back to the map,
// 3 back to the title) on a plain background, with the world map's music.
#include <cstdint>

#include "screens/menu_scene.h"

namespace tv {

class cMapMenuScene : public cMenuScene {
public:
    static constexpr int kMaxCommands = 4;
    static constexpr int kMenuX = 264;
    static constexpr int kMenuY = 192;
    static constexpr int kTotalY = 260;
    static constexpr int kSlotX = 152;
    static constexpr int kSlotY = 160;
    static constexpr int kSaveMenuY = 400;
    static constexpr int kAutoSaveMenuY = 224;
    static constexpr int kNoSlotY = 232;
    static constexpr int kQuitMenuY = 224;
    static constexpr int kSlotRows = 10;

    cMapMenuScene();

    void Init() override;
    void StateFadeIn() override;
    void StateExit() override;
    void StateMenu();
    void StateSave();
    void StateAutoSave();
    void StateBackToMap();
    void StateQuit();

    int32_t m_nCount = 0;
    int32_t m_Kinds[kMaxCommands] = {};
    int32_t m_nTop = 0;
    int32_t m_nRows = 0;

private:
    void DrawScreen();
    void DrawSlotList();
    void LeaveSubMenu();
};

} // namespace tv

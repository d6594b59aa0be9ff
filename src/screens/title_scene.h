#pragma once
// The title screen (scene 0): the menu of the enabled title commands, whose kind is
// the command's position in the system data's title list (0 new story, 1 continue,
// 2 challenge, 3 free play, 4 replay, 5 options, 6 quit), and the slot lists of new
// story and continue. It sets the game type and mode, prepares the progress and
// hands over to the world map, the stage select, play or the options.
#include <cstdint>

#include "screens/menu_scene.h"

namespace tv {

class cTitleScene : public cMenuScene {
public:
    static constexpr int kMaxCommands = 7;
    static constexpr int kSlotRows = 10;

    cTitleScene();

    void Init() override;
    void StateFadeIn() override;
    void StateExit() override;
    void StateMenu();
    void StateNewGameSlot();
    void StateContinueSlot();

    int32_t m_nCount = 0;
    int32_t m_Kinds[kMaxCommands] = {};
    int32_t m_nTop = 0;
    int32_t m_nRows = 0;
    int32_t m_nMenuX = 192;
    int32_t m_nMenuY = 240;

private:
    void BuildMenuWindow();
    void DrawMenuWindow();
    void DrawScreen();
    void DrawMenuFrame();
    // The slot lists; newGame: confirm wants a free slot, else a used one.
    void StateSlots(bool newGame);

    int m_nWindow = -1;   // the menu window among the screen's own records
};

// The title's file requests: the stage file dialog (free play) and the replay file
// dialog, served by the window thread; true when a file was chosen and loaded.
bool OpenStageFromTitle();
bool OpenReplayFromTitle();

// Slot-list origin of the title.
inline constexpr int kTitleSlotX = 160;
inline constexpr int kTitleSlotY = 160;

} // namespace tv

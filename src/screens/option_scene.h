#pragma once
// The options screen (scene 5): the enabled entries of the system data's option list
// (0 palette, 1 music, 2 sound-effect volume, 3 ranking-registration mode, 4 player
// name, 5 back). Values change with up and down, wrapping over their ranges, and
// take effect at once (palette, volume) or when the screen is left (music, mode);
// leaving always writes user_data\Option.dat.
#include <cstdint>

#include "screens/menu_scene.h"

namespace tv {

// Starts the music manager for the title music when the music option is on and it is
// not running, releases it when the option is off and it runs; after either change
// the scene manager forgets its last music request, so the next screen's is sent.
void ApplyTitleBgmOption();

// Every sound of the sound table at the volume of option step `step`.
void ApplySoundVolumeStep(uint32_t step);

class cOptionScene : public cMenuScene {
public:
    static constexpr int kMaxEntries = 6;
    static constexpr int kListX = 48;
    static constexpr int kListY = 96;
    static constexpr int kValueX = 208;

    cOptionScene();

    void Init() override;
    void StateFadeIn() override;
    void StateExit() override;
    void StateMenu();

    int32_t m_nCount = 0;
    int32_t m_Kinds[kMaxEntries] = {};
    int32_t m_nEditKind = 0;
    int32_t m_nBefore = 0;
    uint32_t* m_pValue = nullptr;
    int32_t m_nMin = 0;
    int32_t m_nMax = 0;

private:
    void ApplyValue();
    void DrawPage();
    void DrawFrame();

    int m_nPage = -1;
};

} // namespace tv

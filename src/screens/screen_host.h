#pragma once
// What the menu screens ask of the application shell: the dialogs that the window
// thread shows (a stage or replay file to open, the three-character name), the music
// manager's on/off switch of the options, and the display services of the shell (the
// per-frame colour cycling, the 8-bit palette choice, the English switch). The shell implements it; start-up
// (or a test) connects it. Unconnected, every request logs once and answers as a
// cancelled dialog, so nothing is taken for a success.
#include <string>

namespace tv {

class cScreenHost {
public:
    virtual ~cScreenHost() = default;

    // The stage file dialog; on a choice the window thread prepares free play of it
    // (LoadStageForFreePlay). True only when a file was chosen and loaded.
    virtual bool OpenStage() = 0;
    // The replay file dialog; on a choice the window thread loads the replay into the
    // play stage, the replay input and the progress. True only when it loaded.
    virtual bool OpenReplay() = 0;
    // The name-entry dialog on `name` (at most three characters); returns when it has
    // closed. A cancelled dialog leaves the name as it was.
    virtual void EditName(std::string& name) = 0;
    // The replay save dialog for attempt `which` (0 the current, 1 the previous); on
    // a choice the window thread writes the replay file. True when it was written.
    virtual bool SaveReplay(int which) = 0;

    // The music manager: whether it is set up, setting it up for the title music,
    // and releasing it.
    virtual bool IsMusicRunning() = 0;
    virtual void StartTitleMusic() = 0;
    virtual void ReleaseMusic() = 0;

    // One step of the colour cycling, after a screen's drawing.
    virtual void CycleColours() = 0;
    // The palette table of the options' palette number (8-bit colour only).
    virtual void LoadPalette(int number) = 0;
    // System.ini's English switch (English texts where the game has them).
    virtual bool IsEnglish() = 0;
};

// The connected host, or the unconnected one.
cScreenHost& ScreenHost();
// Connects a host (null: back to the unconnected one). The host must outlive its use.
void SetScreenHost(cScreenHost* host);
bool IsScreenHostConnected();

} // namespace tv

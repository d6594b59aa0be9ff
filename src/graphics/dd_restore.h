#pragma once
// Recovery of lost devices and surfaces. Pictures that came from files are loaded
// again; records that were empty surfaces come back empty with bLost set, and their
// owners draw their contents again (and clear bLost).
#include <list>
#include <vector>

#include "graphics/dd_core.h"

namespace tv {

class Font;

// Render device: resets a lost device and re-creates every texture of g_SurfaceList.
// 1 when done (or when the device was not lost: then nothing changes), 0 when the
// device cannot be reset yet. Under the blit device it logs that it does not apply.
int DDRestoreSurface();
// Blit device: when the primary is lost, restores it, the back buffer and the picture
// slots (video-memory slots reloaded or flagged bLost). Always true.
bool DDRestore();

// The primary surface of the blit device is lost.
bool DDIsPrimaryLost();
// One record of a picture container: restores a lost surface; a video-memory record is
// flagged bLost and reloaded from its file. false when that reload fails.
bool RestoreSurfaceData(DDSURFACEDATA* lpSD);
bool RestoreSurface(std::vector<DDSURFACEDATA>& vSD);
bool RestoreSurface(std::list<DDSURFACEDATA>& lSD);
// The digit images (count records, font i beside record i): a lost one is restored and,
// when it lives in video memory, its digits are drawn again from its font.
void RestoreDigitSurfaces(DDSURFACEDATA* sds, int count, Font* fonts);

} // namespace tv

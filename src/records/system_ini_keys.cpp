/*
 * Describes one key entry to a field visitor and builds the built-in list, where the position and
 * not the name identifies a setting.
 */
#include "records/system_ini_keys.h"

namespace tv {

void cIniKey::Fields(cFieldVisitor& v, uint32_t)
{
    // Both values are visited whatever the kind, so the layout is the same for integer and text
    // keys.
    v.I32(m_nKeyKind);
    v.I32(m_nValue);
    v.Str(m_strName);
    v.Str(m_strText);
}

// Leaves m_strText alone; the kind tells which value counts.
void cIniKey::SetInt(const std::string& name, int32_t value)
{
    m_strName = name;
    m_nKeyKind = 0;
    m_nValue = value;
}

void cIniKey::SetText(const std::string& name, const std::string& text)
{
    m_strName = name;
    m_nKeyKind = 1;
    m_strText = text;
}

std::vector<cIniKey> DefaultIniKeys()
{
    // Sized first, since the keys are assigned by index: a new position also needs a larger
    // kIniKeyCount.
    std::vector<cIniKey> keys(kIniKeyCount);
    keys[INIKEY_DIRECT3D].SetInt("Direct3D", 2);
    keys[INIKEY_WINDOW_MODE].SetInt("WindowMode", 0);
    keys[INIKEY_BPP].SetInt("Bpp", 0);
    keys[INIKEY_VSYNC].SetInt("VSync", 2);
    keys[INIKEY_D3D_FONT_CACHE].SetInt("D3D_FontCache", 0);
    keys[INIKEY_DD_FONT_CACHE].SetInt("DD_FontCache", 1);
    keys[INIKEY_DD_VIDEO_STRETCH].SetInt("DD_VideoStretch", 0);
    keys[INIKEY_SHOW_FPS].SetInt("ShowFps", 1);
    keys[INIKEY_FREE_STAGE].SetText("FreeStage", "");
    keys[INIKEY_ENGLISH].SetInt("English", 0);
    keys[INIKEY_MIDI_DIRECT_MUSIC].SetInt("Midi_DirectMusic", 1);
    return keys;
}

} // namespace tv

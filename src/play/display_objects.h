#pragma once
// The display objects of the play screen: message windows, icons and marks, effect
// animations and shown pictures. Declared so the stage world can own their lists;
// their members and drawing come with the message, effect and picture code.
#include <cstdint>

namespace tv {

class cMessageObj {
public:
    int32_t m_nObjectId = 0;
};

class cEffectObj {
public:
    int32_t m_nObjectId = 0;
};

class cPictureObj {
public:
    int32_t m_nObjectId = 0;
};

} // namespace tv

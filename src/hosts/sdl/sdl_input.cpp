/*
 * Turns SDL's keyboard, controller and joystick events into the key table and joystick readings of
 * base/input_state.h. A device-added event opens the device into the first free entry of s_Slots,
 * and the index of that entry is the joystick number its readings are set under. Later events name
 * the device by instance id, which SlotOfInstance maps back to the slot. The event's own value is
 * not used: UpdateSlot reads the whole device afresh and replaces its reading. SdlInputInit comes
 * first, and SdlInputShutdown closes what is still open before the subsystems go.
 */
#include "hosts/sdl/sdl_input.h"

#include <array>

#include "base/input_state.h"

namespace tv {

namespace {

// A set pJoystick marks the slot as taken, for controllers too. pController is set only for a
// device opened as a controller, and decides how it is read and closed.
struct sJoySlot {
    SDL_GameController* pController = nullptr;
    SDL_Joystick* pJoystick = nullptr;   // the controller's own, or a plain joystick
    SDL_JoystickID nInstance = -1;
};

std::array<sJoySlot, kMaxJoysticks> s_Slots{};
bool s_bInitedHere = false;

// Controller buttons in the order of the joystick's button bits 1, 2, 3 ...
constexpr SDL_GameControllerButton kControllerButtons[] = {
    SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_GUIDE,
};
// SDL reports a trigger as 0 to 32767, so it counts as a pressed button from 16001 on, just under
// half its travel.
constexpr int kTriggerPressed = 16000;

// Shifts the signed axis to an unsigned range: -32768 gives 0, the centre 0 gives 32768 and 32767
// gives 65535.
uint32_t AxisToReading(Sint16 v)
{
    return static_cast<uint32_t>(static_cast<int32_t>(v) + 32768);
}

int SlotOfInstance(SDL_JoystickID id)
{
    for (int i = 0; i < kMaxJoysticks; ++i)
        if (s_Slots[static_cast<size_t>(i)].pJoystick && s_Slots[static_cast<size_t>(i)].nInstance == id) return i;
    return -1;
}

// A pressed direction replaces the stick's value with the end of the axis; without one the stick's
// value stays. If opposite directions are held, right and down win because they are written last.
void ApplyPad(sJoyReading& r, bool left, bool right, bool up, bool down)
{
    if (left) r.uX = 0;
    if (right) r.uX = 65535;
    if (up) r.uY = 0;
    if (down) r.uY = 65535;
}

void UpdateSlot(int slot)
{
    const sJoySlot& s = s_Slots[static_cast<size_t>(slot)];
    sJoyReading r;
    if (s.pController) {
        SDL_GameController* c = s.pController;
        r.uX = AxisToReading(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
        r.uY = AxisToReading(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        ApplyPad(r, SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                 SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                 SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP),
                 SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
        // The bit advances for unpressed buttons too, so a button keeps its place. The eleven
        // table entries take bits 0 to 10, which leaves bit at 11: the left trigger is bit 11 and
        // the right one bit 12.
        uint32_t bit = 0;
        for (SDL_GameControllerButton b : kControllerButtons) {
            if (SDL_GameControllerGetButton(c, b)) r.uButtons |= 1u << bit;
            ++bit;
        }
        if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerPressed) r.uButtons |= 1u << bit;
        if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerPressed) r.uButtons |= 1u << (bit + 1);
    } else if (s.pJoystick) {
        SDL_Joystick* j = s.pJoystick;
        if (SDL_JoystickNumAxes(j) >= 2) {
            r.uX = AxisToReading(SDL_JoystickGetAxis(j, 0));
            r.uY = AxisToReading(SDL_JoystickGetAxis(j, 1));
        }
        if (SDL_JoystickNumHats(j) >= 1) {
            Uint8 hat = SDL_JoystickGetHat(j, 0);
            ApplyPad(r, hat & SDL_HAT_LEFT, hat & SDL_HAT_RIGHT, hat & SDL_HAT_UP, hat & SDL_HAT_DOWN);
        }
        int buttons = SDL_JoystickNumButtons(j);
        // Buttons from the 33rd on are dropped, as shifting a 32-bit value by 32 or more is
        // undefined.
        for (int b = 0; b < buttons && b < 32; ++b)
            if (SDL_JoystickGetButton(j, b)) r.uButtons |= 1u << b;
    } else {
        SetJoystick(slot, false);
        return;
    }
    SetJoystick(slot, true, r);
}

void OpenDevice(int deviceIndex)
{
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A device that already has a slot is left alone, so a second add event for it cannot take
    // another slot.
    if (instance < 0 || SlotOfInstance(instance) >= 0) return;
    int slot = -1;
    for (int i = 0; i < kMaxJoysticks && slot < 0; ++i)
        if (!s_Slots[static_cast<size_t>(i)].pJoystick) slot = i;
    if (slot < 0) return;
    sJoySlot& s = s_Slots[static_cast<size_t>(slot)];
    if (SDL_IsGameController(deviceIndex)) {
        s.pController = SDL_GameControllerOpen(deviceIndex);
        if (s.pController) s.pJoystick = SDL_GameControllerGetJoystick(s.pController);
    }
    // Reached by a device without a mapping and by one whose controller open failed. pController
    // is null from here, so UpdateSlot and CloseSlot take the plain joystick branch.
    if (!s.pJoystick) {
        s.pController = nullptr;
        s.pJoystick = SDL_JoystickOpen(deviceIndex);
    }
    if (!s.pJoystick) return;
    s.nInstance = SDL_JoystickInstanceID(s.pJoystick);
    // Read at once, so the joystick counts as connected before its first movement.
    UpdateSlot(slot);
}

void CloseSlot(int slot)
{
    sJoySlot& s = s_Slots[static_cast<size_t>(slot)];
    // The controller owns the joystick taken from it, so just one of the two is closed.
    if (s.pController) SDL_GameControllerClose(s.pController);
    else if (s.pJoystick) SDL_JoystickClose(s.pJoystick);
    s = sJoySlot{};
    SetJoystick(slot, false);
}

} // namespace

bool SdlInputInit()
{
    // When the subsystem already runs, s_bInitedHere stays false and SdlInputShutdown leaves it
    // running for whoever started it.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) return false;
    s_bInitedHere = true;
    return true;
}

void SdlInputFeedEvent(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        SetKeyHeld(VirtualKeyFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
        break;
    case SDL_WINDOWEVENT:
        // A key held now may be let go while another window has the focus, so it is not left held
        // here.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAllKeys();
        break;
    // For an added device, which is a device index; for a removed one it is the instance id, hence
    // the different lookups.
    case SDL_JOYDEVICEADDED: OpenDevice(e.jdevice.which); break;
    case SDL_JOYDEVICEREMOVED: {
        int slot = SlotOfInstance(e.jdevice.which);
        if (slot >= 0) CloseSlot(slot);
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_JOYHATMOTION: {
        // Every one of these events starts with the type, the time and the instance id.
        int slot = SlotOfInstance(e.jaxis.which);
        if (slot >= 0) UpdateSlot(slot);
        break;
    }
    default: break;
    }
}

void SdlInputShutdown()
{
    for (int i = 0; i < kMaxJoysticks; ++i)
        if (s_Slots[static_cast<size_t>(i)].pJoystick) CloseSlot(i);
    DisconnectAllJoysticks();
    ReleaseAllKeys();
    if (s_bInitedHere) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
        s_bInitedHere = false;
    }
}

} // namespace tv

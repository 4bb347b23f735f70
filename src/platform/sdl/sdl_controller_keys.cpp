// SDL's controller events to the controller-to-key mapping; controllers opened and closed.
#include "platform/sdl/sdl_controller_keys.h"

#include <algorithm>

namespace tessel::platform {

// The mapping numbers buttons and axes as SDL does.
static_assert(pad::kA == SDL_CONTROLLER_BUTTON_A && pad::kB == SDL_CONTROLLER_BUTTON_B &&
              pad::kX == SDL_CONTROLLER_BUTTON_X && pad::kY == SDL_CONTROLLER_BUTTON_Y &&
              pad::kBack == SDL_CONTROLLER_BUTTON_BACK && pad::kGuide == SDL_CONTROLLER_BUTTON_GUIDE &&
              pad::kStart == SDL_CONTROLLER_BUTTON_START && pad::kLeftStick == SDL_CONTROLLER_BUTTON_LEFTSTICK &&
              pad::kRightStick == SDL_CONTROLLER_BUTTON_RIGHTSTICK &&
              pad::kLeftShoulder == SDL_CONTROLLER_BUTTON_LEFTSHOULDER &&
              pad::kRightShoulder == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER &&
              pad::kDpadUp == SDL_CONTROLLER_BUTTON_DPAD_UP && pad::kDpadDown == SDL_CONTROLLER_BUTTON_DPAD_DOWN &&
              pad::kDpadLeft == SDL_CONTROLLER_BUTTON_DPAD_LEFT && pad::kDpadRight == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(pad::kLeftX == SDL_CONTROLLER_AXIS_LEFTX && pad::kLeftY == SDL_CONTROLLER_AXIS_LEFTY);

SdlControllerKeys::~SdlControllerKeys() { CloseAll(); }

void SdlControllerKeys::CloseAll() {
  for (SDL_GameController* controller : open_) SDL_GameControllerClose(controller);
  open_.clear();
}

bool SdlControllerKeys::Translate(const SDL_Event& event, std::vector<InputEvent>& out) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // `which` is the device index here; a controller already open (added at start-up and again
      // by the event SDL queues for it) is not opened twice.
      if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
        if (std::find(open_.begin(), open_.end(), controller) == open_.end()) {
          open_.push_back(controller);
        } else {
          SDL_GameControllerClose(controller);  // drops the reference just taken
        }
      }
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      // `which` is the instance id: what the controller held is released, then it is closed.
      const SDL_JoystickID id = event.cdevice.which;
      keys_.ReleaseAll(id, out);
      const auto gone = std::find_if(open_.begin(), open_.end(), [id](SDL_GameController* controller) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == id;
      });
      if (gone != open_.end()) {
        SDL_GameControllerClose(*gone);
        open_.erase(gone);
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      keys_.Button(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN,
                   event.cbutton.timestamp, out);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      keys_.Stick(event.caxis.which, event.caxis.axis, event.caxis.value, event.caxis.timestamp, out);
      return true;
    default:
      return false;
  }
}

}  // namespace tessel::platform

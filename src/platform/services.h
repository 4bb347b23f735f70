// The platform services handed by reference to the shell and the scenario player: everything the
// engine reaches outside itself through. The program fills it with the SDL implementations, headless
// runs and tests with the fake clock, scripted input and in-memory presentation.
#pragma once
#include "platform/audio_out.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/install_settings.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/presenter.h"
#include "platform/sound_library.h"

namespace tessel::platform {

struct Services {
  Clock& clock;
  MessageBox& messages;
  Presenter& presenter;
  InputSource& input;
  Display& display;
  InstallSettings& install;  // read before start-up
  Files& files;              // its folders are set by start-up
  InstanceLock& instance_lock;
  SoundLibrary& sound;              // the sound library (started by start-up)
  uint32_t seed = 1;                // the engine's random generator starts from it
  AudioOut* movie_audio = nullptr;  // the movie's sound; none: the movie plays silent
};

}  // namespace tessel::platform

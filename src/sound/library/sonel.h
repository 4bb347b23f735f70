// The sound library's exported operations (libsonel.so, installed beside the game): music tracks of
// the music file, effect clips, two resident interface clips and the voice, over SDL_mixer.
//
// File paths are the system's own (UTF-8 bytes here), handed to the file system unchanged; channel
// and clip names are the engine's CP932 bytes, compared exactly. Numbers are 32-bit signed. Unless a line says
// otherwise a result of 0 means done and nonzero means nothing happened; callers may ignore it.
#pragma once
#include <stdint.h>

#if defined(SONEL_BUILD)
#define SONEL_API __attribute__((visibility("default")))
#else
#define SONEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Opens the audio device (SDL's audio subsystem; no window needed, `window` is not used). Without a
// device every later call plays nothing. Calling it again while open does nothing.
SONEL_API int32_t SL_Init(void* window);
// Closes the device and forgets every clip and the music file (not called by the game; a test that
// wants a fresh device, such as a new output file of the disk driver, calls it).
SONEL_API int32_t SL_Quit(void);

// Opens the music file and reads its directory; the file stays open and each track is read from it
// as it plays. A file that is missing or damaged leaves no tracks.
SONEL_API int32_t SL_LoadWSM(const char* path);
// The track plays from its start, replacing any track; a missing track stops the music. Only the
// track's headers are read here; the mixer decodes the rest as it plays.
SONEL_API int32_t SL_PlayWSM(int32_t track);
SONEL_API int32_t SL_StopWSM(void);
// The track starts from silence and reaches its volume after `seconds` seconds.
SONEL_API int32_t SL_FadeInWSM(int32_t track, int32_t seconds);
// The music goes from `from` to `to` percent of its volume, `step` (negative) per 50 ms, then stops.
SONEL_API int32_t SL_FadeWSM(int32_t from, int32_t to, int32_t step);
// 0 stops and silences music until 1 allows it again.
SONEL_API int32_t SL_SetWSMEnabled(int32_t enabled);
SONEL_API int32_t SL_SetWSMVolume(int32_t volume);  // 0 .. 99

// Decodes the clip at `offset` and `size` in `path` and keeps it under `name`.
SONEL_API int32_t SL_LoadStaticWav(const char* path, int32_t offset, int32_t size, const char* name);
// Plays the resident clip at `volume` (1 .. 100) on an effect channel: like every effect it is scaled
// by the effect volume and silent while effects are disabled.
SONEL_API int32_t SL_PlayStaticWav(const char* name, int32_t volume);
// Plays the clip at `offset` and `size` in `path`; with a channel name (not null, not empty) the clip
// replaces the clip playing under that name and can be faded by it. `flag` 2 loops the clip until it
// is faded or stopped; any other flag plays it once.
SONEL_API int32_t SL_PlayWav(const char* path, const char* channel, int32_t offset, int32_t size, int32_t volume,
                             int32_t flag);
// The clip named `channel` fades from `from` to `to` percent, `length` (negative) per 50 ms, then stops.
SONEL_API int32_t SL_FadeOutWav(const char* channel, int32_t from, int32_t to, int32_t length);
SONEL_API int32_t SL_StopWavAll(void);
SONEL_API int32_t SL_GetWavEnabled(void);  // nonzero when effects may play
SONEL_API int32_t SL_SetWavEnabled(int32_t enabled);
SONEL_API int32_t SL_SetWavVolume(int32_t volume);  // 0 .. 99

// 0 when the voice started; nonzero when voices are disabled, the clip lies outside the file or does
// not decode, or there is no device.
SONEL_API int32_t SL_PlayVoice(const char* path, int32_t offset, int32_t size, int32_t volume);
SONEL_API int32_t SL_StopVoice(void);
SONEL_API int32_t SL_IsVoicePlaying(void);  // nonzero while the voice plays
// The length in milliseconds of the voice last started (0 when none): a caller that runs on a clock
// of its own (a headless run) counts the voice as playing for that long on its clock.
SONEL_API int32_t SL_GetVoiceLength(void);
SONEL_API int32_t SL_GetVoiceEnabled(void);
SONEL_API int32_t SL_SetVoiceEnabled(int32_t enabled);
SONEL_API int32_t SL_SetVoiceVolume(int32_t volume);  // 0 .. 100

#ifdef __cplusplus
}
#endif

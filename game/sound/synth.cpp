// The sample game's music and effects, synthesised: chord pads, a bass line and a plucked melody
// for each track; clicks, a bell, a door and footsteps from sine partials and filtered noise.
#include <algorithm>
#include <cmath>
#include <string>

#include "sound.h"

namespace tessel::gamesound {
namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

double MidiFrequency(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Deterministic noise, so that every build makes the same bytes.
class Noise {
 public:
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ % 20001) / 10000.0f - 1.0f;
  }

 private:
  uint32_t state_ = 0x1234567u;
};

// Adds a tone of summed harmonics to a stereo buffer: attack, exponential decay, release at `length`.
struct Tone {
  double start = 0;   // seconds
  double length = 0;  // seconds until the release starts
  double frequency = 0;
  double gain = 0.1;
  double pan = 0.5;  // 0 left .. 1 right
  double attack = 0.01;
  double decay = 1.0;  // time constant of the decay, seconds
  double release = 0.2;
  std::vector<double> harmonics = {1.0};
};

void AddTone(Pcm& pcm, const Tone& tone) {
  const size_t first = static_cast<size_t>(tone.start * pcm.rate);
  const size_t count = static_cast<size_t>((tone.length + tone.release) * pcm.rate);
  const double left = std::cos(tone.pan * kPi / 2) * tone.gain;
  const double right = std::sin(tone.pan * kPi / 2) * tone.gain;
  for (size_t i = 0; i < count && first + i < pcm.Frames(); ++i) {
    const double t = static_cast<double>(i) / pcm.rate;
    double env = std::min(1.0, t / tone.attack) * std::exp(-t / tone.decay);
    if (t > tone.length) env *= std::max(0.0, 1.0 - (t - tone.length) / tone.release);
    double v = 0;
    for (size_t h = 0; h < tone.harmonics.size(); ++h)
      v += tone.harmonics[h] * std::sin(2 * kPi * tone.frequency * (h + 1) * t);
    pcm.samples[(first + i) * 2] += static_cast<float>(v * env * left);
    pcm.samples[(first + i) * 2 + 1] += static_cast<float>(v * env * right);
  }
}

// A chord: root note and the intervals above it.
struct Chord {
  int root;
  bool minor;
};

struct TrackPlan {
  std::string name;
  int bpm;
  int beats_per_bar;
  int steps_per_beat;
  std::vector<Chord> chords;  // one per bar
  std::vector<int> melody;    // per step: index into the chord's tones, -1 rests
  int intro_bars;             // the loop starts behind them; -1: the track plays once
  double melody_pan;
};

Track Compose(const TrackPlan& plan) {
  const double beat = 60.0 / plan.bpm;
  const double bar = beat * plan.beats_per_bar;
  const size_t loop_frames = static_cast<size_t>(std::lround(bar * plan.chords.size() * kRate));
  const bool loops = plan.intro_bars >= 0;
  Track track;
  track.name = plan.name;
  track.pcm.rate = kRate;
  track.pcm.channels = 2;
  track.pcm.samples.assign((loop_frames + (loops ? 0 : kRate * 2)) * 2, 0.0f);
  for (size_t b = 0; b < plan.chords.size(); ++b) {
    const Chord& c = plan.chords[b];
    const int tones[4] = {c.root, c.root + (c.minor ? 3 : 4), c.root + 7, c.root + 12};
    const double at = b * bar;
    for (int k = 0; k < 3; ++k)
      AddTone(track.pcm, {at, bar - 0.15, MidiFrequency(tones[k]), 0.07, 0.3 + 0.2 * k, 0.25, 6.0, 0.3, {1.0, 0.25}});
    for (int n = 0; n < plan.beats_per_bar; ++n) {
      const int note = (n % 2 == 0 ? c.root : c.root + 7) - 24;
      AddTone(track.pcm, {at + n * beat, beat * 0.8, MidiFrequency(note), 0.16, 0.5, 0.01, 0.5, 0.08, {1.0, 0.4, 0.1}});
    }
    const int steps = plan.beats_per_bar * plan.steps_per_beat;
    for (int s = 0; s < steps; ++s) {
      const int index = plan.melody[(b * steps + s) % plan.melody.size()];
      if (index < 0) continue;
      const double step = beat / plan.steps_per_beat;
      AddTone(track.pcm, {at + s * step,
                          step * 0.9,
                          MidiFrequency(tones[index] + 12),
                          0.09,
                          plan.melody_pan,
                          0.005,
                          0.35,
                          0.1,
                          {1.0, 0.5, 0.3, 0.12}});
    }
  }
  if (loops) {
    track.loop_start = static_cast<uint32_t>(std::lround(plan.intro_bars * bar * kRate));
    track.loop_end = static_cast<uint32_t>(loop_frames);
  }
  return track;
}

void Normalise(Pcm& pcm, float peak) {
  float high = 0;
  for (float v : pcm.samples) high = std::max(high, std::abs(v));
  if (high > 0)
    for (float& v : pcm.samples) v *= peak / high;
}

Pcm Mono(double seconds) {
  Pcm pcm;
  pcm.rate = kRate;
  pcm.channels = 1;
  pcm.samples.assign(static_cast<size_t>(seconds * kRate), 0.0f);
  return pcm;
}

// Adds sine partials (frequency, gain, decay time constant) starting at `start` seconds.
struct Partial {
  double frequency, gain, decay;
};
void AddBell(Pcm& pcm, double start, std::initializer_list<Partial> partials) {
  const size_t first = static_cast<size_t>(start * pcm.rate);
  for (size_t i = first; i < pcm.Frames(); ++i) {
    const double t = static_cast<double>(i - first) / pcm.rate;
    const double attack = std::min(1.0, t / 0.002);
    for (const auto& [f, g, d] : partials)
      pcm.samples[i] += static_cast<float>(attack * g * std::exp(-t / d) * std::sin(2 * kPi * f * t));
  }
}

// Adds a burst of low-passed noise with a low thump, as one footstep or the door's knock.
void AddThud(Pcm& pcm, Noise& noise, double start, double gain, double decay, double thump) {
  const size_t first = static_cast<size_t>(start * pcm.rate);
  float low = 0;
  for (size_t i = first; i < pcm.Frames() && i < first + static_cast<size_t>(decay * 8 * pcm.rate); ++i) {
    const double t = static_cast<double>(i - first) / pcm.rate;
    low += 0.25f * (noise.Next() - low);
    const double env = std::exp(-t / decay);
    pcm.samples[i] += static_cast<float>(gain * env * (low + 0.6 * std::sin(2 * kPi * thump * t)));
  }
}

}  // namespace

std::vector<Track> ComposeTracks() {
  // Notes are MIDI numbers: 60 is middle C. The tempos give whole frames per beat at 22050 Hz
  // (100 bpm: 13230, 75: 17640, 126: 10500, 72: 18375), so the loop points in cmake/sound.cmake are
  // exact.
  const TrackPlan plans[] = {
      {"morning",
       100,
       4,
       2,
       {{60, false}, {67, false}, {69, true}, {65, false}, {60, false}, {67, false}, {65, false}, {60, false}},
       {0, 1, 2, 1, 3, 2, 1, 2, 0, -1, 2, 1, 3, -1, 2, 1},
       1,
       0.7},
      {"evening", 75, 4, 1, {{57, true}, {53, false}, {60, false}, {64, false}}, {2, 1, 0, 1, 3, 2, -1, 1}, 0, 0.35},
      {"waltz",
       126,
       3,
       1,
       {{53, false}, {58, false}, {60, false}, {53, false}, {62, true}, {55, true}, {60, false}, {53, false}},
       {0, 2, 1, 3, 2, 1},
       -1,
       0.6},
      // The title theme: slow and calm, twelve bars that loop whole.
      {"title",
       72,
       4,
       1,
       {{53, false},
        {60, false},
        {62, true},
        {58, false},
        {53, false},
        {57, true},
        {58, false},
        {60, false},
        {62, true},
        {58, false},
        {55, true},
        {60, false}},
       {2, -1, 1, 0, 3, -1, 2, -1, 1, 2, 0, -1, 2, 1, -1, -1},
       0,
       0.4},
  };
  std::vector<Track> tracks;
  for (const TrackPlan& plan : plans) {
    tracks.push_back(Compose(plan));
    Normalise(tracks.back().pcm, 0.8f);
  }
  return tracks;
}

std::vector<Effect> MakeEffects() {
  Noise noise;
  std::vector<Effect> effects;

  Pcm click = Mono(0.03);
  AddBell(click, 0, {{2000, 0.6, 0.004}, {3100, 0.2, 0.002}});
  for (size_t i = 0; i < click.Frames(); ++i)
    click.samples[i] += 0.3f * noise.Next() * std::exp(-static_cast<float>(i) / 40.0f);
  effects.push_back({"click.wav", click});

  Pcm focus = Mono(0.05);
  AddBell(focus, 0, {{1320, 0.35, 0.012}});
  effects.push_back({"focus.wav", focus});

  Pcm chime = Mono(2.0);
  AddBell(chime, 0, {{1320, 0.4, 0.9}, {2640, 0.15, 0.6}, {3643, 0.12, 0.4}, {7128, 0.05, 0.15}});
  AddBell(chime, 0.18, {{1760, 0.3, 0.8}, {3520, 0.1, 0.5}});
  effects.push_back({"chime.ogg", chime});

  Pcm door = Mono(1.4);
  double phase = 0;
  for (size_t i = 0; i < static_cast<size_t>(0.9 * kRate); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = 170 - 60 * t / 0.9 + 12 * std::sin(2 * kPi * 7 * t);
    phase += f / kRate;
    const double saw = 2 * (phase - std::floor(phase)) - 1;
    door.samples[i] += static_cast<float>(0.25 * saw * std::sin(kPi * t / 0.9));
  }
  AddThud(door, noise, 1.0, 0.8, 0.06, 60);
  effects.push_back({"door.ogg", door});

  Pcm steps = Mono(6.0);
  for (int k = 0; k * 0.45 < 5.8; ++k) AddThud(steps, noise, k * 0.45, k % 2 ? 0.5 : 0.65, 0.03, 90);
  effects.push_back({"footsteps.ogg", steps});

  Pcm umber = Mono(0.8);
  AddBell(umber, 0, {{784, 0.35, 0.3}, {1568, 0.1, 0.2}});
  AddBell(umber, 0.12, {{1047, 0.35, 0.35}, {2094, 0.1, 0.2}});
  effects.push_back({"SYS_Umberの鍵.wav", umber});

  Pcm amber = Mono(0.9);
  AddBell(amber, 0, {{1047, 0.3, 0.3}});
  AddBell(amber, 0.1, {{1319, 0.3, 0.3}});
  AddBell(amber, 0.2, {{1568, 0.35, 0.4}, {3136, 0.08, 0.2}});
  effects.push_back({"SYS_Amberの鍵.wav", amber});

  for (Effect& e : effects) Normalise(e.pcm, 0.7f);
  return effects;
}

}  // namespace tessel::gamesound

/*
 * Synthesises game sound effects as float sample buffers at kSoundRate. Private generators each
 * return a new wave built sample by sample from oscillators, Noise and one-pole or band-pass
 * filters. MixInto layers waves at time offsets and grows the destination as needed, and Echo
 * appends decaying repeats. MakeSoundSamples combines these into named waves and runs each through
 * Finish, which sets its loudness and fades its ends.
 */
#include "tools/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr float kPi = 3.14159265f;
// Kept as float so every time and frequency expression divides in floating point.
constexpr float kRate = float(kSoundRate);

using TWave = std::vector<float>;

TWave Silence(float seconds) {
  // The sample count is truncated, so a length is rounded down to whole samples.
  return TWave(size_t(seconds * kRate), 0.0f);
}

float Noise(size_t i, int seed) {
  // Rescales Hash01's value with 2x-1, so a 0..1 input spans -1..1.
  return Hash01(int(i), seed, 1234) * 2 - 1;
}

// Second-order band-pass (constant peak gain) for formants and rings.
struct TBandPass {
  // Normalised biquad coefficients; the x[n-1] input term is zero for this band-pass and is
  // omitted. X1/X2 hold the last two inputs and Y1/Y2 the last two outputs.
  float B0, B2, A1, A2, X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
  TBandPass(float freq, float q) {
    // w is the centre frequency in radians per sample, and a larger q shrinks alpha and narrows
    // the band. Every coefficient is divided by a0 so the recursion in Step needs no extra
    // division.
    float w = 2 * kPi * freq / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    B0 = alpha / a0, B2 = -alpha / a0, A1 = -2 * std::cos(w) / a0, A2 = (1 - alpha) / a0;
  }
  float Step(float x) {
    float y = B0 * x + B2 * X2 - A1 * Y1 - A2 * Y2;
    X2 = X1, X1 = x, Y2 = Y1, Y1 = y;
    return y;
  }
};

struct TLowPass {
  float State = 0;
  float Step(float x, float cutoff) {
    // The coefficient is recomputed on every call, so the cutoff may change per sample. A cutoff
    // of 0 gives a=0 and freezes the output, and higher cutoffs push a toward 1, which lets the
    // input pass.
    float a = 1 - std::exp(-2 * kPi * cutoff / kRate);
    State += a * (x - State);
    return State;
  }
};

void MixInto(TWave& dst, const TWave& src, float at, float gain = 1) {
  size_t start = size_t(at * kRate);
  // Grows dst with zeros so the source fits. Existing samples are added to, never overwritten.
  if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); i++) dst[start + i] += src[i] * gain;
}

// Levels every sample to a common loudness, never above 0.85 of full scale,
// with short fades against clicks.
TWave Finish(TWave w) {
  float peak = 0, power = 0;
  for (float s : w) peak = std::max(peak, std::fabs(s)), power += s * s;
  float rms = w.empty() ? 0 : std::sqrt(power / w.size());
  // The gain is the smaller of a peak limit (0.85/peak) and a loudness target (0.16/rms). For
  // example, with peak 2 and rms 0.5 the candidates are 0.425 and 0.32, so g=0.32 and the new peak
  // is 0.64. An all-zero wave gets g=0.
  float g = peak > 0 ? std::min(0.85f / peak, 0.16f / rms) : 0;
  size_t fadeIn = std::min(w.size(), size_t(0.002f * kRate)),
         fadeOut = std::min(w.size(), size_t(0.01f * kRate));
  for (size_t i = 0; i < w.size(); i++) {
    float e = 1;
    if (i < fadeIn) e = float(i) / fadeIn;
    if (i >= w.size() - fadeOut) e = std::min(e, float(w.size() - 1 - i) / fadeOut);
    w[i] *= g * e;
  }
  return w;
}

// A noise burst through a falling low-pass: the body of every gunshot.
TWave Shot(float seconds, float decay, float bright, float body, int seed) {
  // Sums three layers: noise whose low-pass cutoff falls from bright+300 toward 300, a sine whose
  // pitch starts near 2*body and settles at body, and a 150 Hz low-passed noise thump. The layers
  // decay with time constants decay, 0.8*decay and decay.
  TWave w = Silence(seconds);
  TLowPass lp, thump;
  float phase = 0;
  for (size_t i = 0; i < w.size(); i++) {
    float t = i / kRate;
    float env = std::exp(-t / decay);
    float n = lp.Step(Noise(i, seed), bright * std::exp(-t * 12) + 300);
    // The phase is accumulated in radians rather than computed as f*t, so the gliding frequency
    // stays continuous.
    phase += 2 * kPi * body * (1 + std::exp(-t * 40)) / kRate;
    w[i] = n * env + std::sin(phase) * std::exp(-t / (decay * 0.8f)) * 0.7f +
           thump.Step(Noise(i, seed + 1), 150) * env;
  }
  return w;
}

TWave Echo(TWave w, float delay, float feedback, int repeats) {
  size_t d = size_t(delay * kRate);
  w.resize(w.size() + d * repeats, 0.0f);
  // Feedback runs in place and reads samples that already carry earlier echoes, so repeat n has
  // gain feedback^n. With 0.25 the first two repeats are 0.25 and 0.0625. The buffer is extended
  // by delay*repeats so the tail is not cut off.
  for (size_t i = d; i < w.size(); i++) w[i] += w[i - d] * feedback;
  return w;
}

TWave Tone(float seconds, float f0, float f1, float decay, int shape) {
  TWave w = Silence(seconds);
  float phase = 0;
  for (size_t i = 0; i < w.size(); i++) {
    // The frequency glides linearly from f0 at t=0 toward f1 at the end, and the phase is kept in
    // cycles.
    float t = i / kRate, f = f0 + (f1 - f0) * t / seconds;
    phase += f / kRate;
    float x = phase - std::floor(phase);
    // Shape 0 is a sine, shape 1 is a square at ±0.6, and any other value gives a sawtooth from -1
    // to 1.
    float v = shape == 0   ? std::sin(2 * kPi * x)
              : shape == 1 ? (x < 0.5f ? 0.6f : -0.6f)
                           : 2 * x - 1;
    // min(1, t*400) is a 2.5 ms attack that avoids a click at the onset.
    w[i] = v * std::exp(-t / decay) * std::min(1.0f, t * 400);
  }
  return w;
}

// Struck metal: a few inharmonic partials ringing down.
TWave Metal(float seconds, float base, float decay, int seed) {
  TWave w = Silence(seconds);
  const float ratios[4] = {1, 2.41f, 3.93f, 5.4f};
  for (size_t i = 0; i < w.size(); i++) {
    float t = i / kRate, v = 0;
    for (int k = 0; k < 4; k++)
      v += std::sin(2 * kPi * base * ratios[k] * t) * std::exp(-t / (decay / (1 + k * 0.6f))) /
           (1 + k);
    w[i] = v + Noise(i, seed) * std::exp(-t * 300) * 0.8f;
  }
  return w;
}

// A voice: sawtooth with vibrato through two formant filters.
TWave Voice(float seconds, float pitch0, float pitch1, float f1, float f2, float rough, int seed) {
  TWave w = Silence(seconds);
  TBandPass a(f1, 5), b(f2, 7);
  float phase = 0;
  for (size_t i = 0; i < w.size(); i++) {
    float t = i / kRate, u = t / seconds;
    // The pitch glides linearly and carries a ±3% vibrato at 6 Hz.
    float pitch = (pitch0 + (pitch1 - pitch0) * u) * (1 + 0.03f * std::sin(2 * kPi * 6 * t));
    phase += pitch / kRate;
    float saw = 2 * (phase - std::floor(phase)) - 1 + Noise(i, seed) * rough;
    // A 25 ms attack, followed by (1-u)^1.5, which reaches zero at the end of the sound.
    float env = std::min(1.0f, t * 40) * std::pow(1 - u, 1.5f);
    // Two formant filters shape the sawtooth: f1 with q 5 and f2 with q 7 at 0.6 gain.
    w[i] = (a.Step(saw) + 0.6f * b.Step(saw)) * env;
  }
  return w;
}

TWave Swish(float seconds, float f0, float f1, int seed) {
  TWave w = Silence(seconds);
  // A moving band-pass: recompute coefficients every 64 samples.
  TBandPass bp(f0, 2.5f);
  for (size_t i = 0; i < w.size(); i++) {
    float u = i / float(w.size());
    if (i % 64 == 0) {
      TBandPass next(f0 + (f1 - f0) * u, 2.5f);
      // Only the coefficients are copied; the filter's past inputs and outputs are kept, so the
      // sweep changes smoothly instead of restarting the filter.
      bp.B0 = next.B0, bp.B2 = next.B2, bp.A1 = next.A1, bp.A2 = next.A2;
    }
    // sin(pi*u) swells the sound from silence and back down to silence across the whole length.
    w[i] = bp.Step(Noise(i, seed)) * std::sin(kPi * u);
  }
  return w;
}

TWave Explosion() {
  TWave w = Silence(1.3f);
  TLowPass lp, sub;
  float phase = 0;
  for (size_t i = 0; i < w.size(); i++) {
    float t = i / kRate;
    float env = std::exp(-t / 0.35f) * std::min(1.0f, t * 300);
    // The noise cutoff falls from 2620 Hz toward 120 Hz, and the sine drops from 98 Hz toward 28
    // Hz. A 60 Hz low-passed noise layer, weighted by 3, adds rumble.
    float n = lp.Step(Noise(i, 61), 2500 * std::exp(-t * 3) + 120);
    phase += 2 * kPi * (70 * std::exp(-t * 2) + 28) / kRate;
    w[i] = n * env * 1.5f + std::sin(phase) * std::exp(-t / 0.4f) +
           sub.Step(Noise(i, 62), 60) * env * 3;
  }
  return w;
}

TWave Flame(float seconds, int seed) {
  TWave w = Silence(seconds);
  TLowPass lp, crackle;
  for (size_t i = 0; i < w.size(); i++) {
    float t = i / kRate, u = t / seconds;
    float env = std::min(1.0f, t * 25) * (1 - u);
    float roar = lp.Step(Noise(i, seed), 900) * 2;
    // Crackle is switched on or off in blocks of 200 samples. The crackle filter only steps inside
    // switched-on blocks, so its state carries over from one burst to the next.
    float pop = Hash01(int(i / 200), seed, 5) > 0.85f ? crackle.Step(Noise(i, seed + 1), 3000) : 0;
    w[i] = (roar + pop) * env;
  }
  return w;
}

TWave Zap() {
  TWave w = Silence(0.5f);
  float phase = 0;
  for (size_t i = 0; i < w.size(); i++) {
    float t = i / kRate;
    // The pitch wobbles between 50 and 170 Hz at 23 Hz. Each 150-sample block is then gated to
    // full level or to 0.3, which makes it buzz.
    float f = 110 + 60 * std::sin(2 * kPi * 23 * t);
    phase += f / kRate;
    float saw = 2 * (phase - std::floor(phase)) - 1;
    float gate = Hash01(int(i / 150), 71, 3) > 0.3f ? 1.0f : 0.3f;
    w[i] = (saw * 0.7f + Noise(i, 72) * 0.5f) * gate * std::exp(-t / 0.2f);
  }
  return w;
}

TWave Rising(float seconds) {
  TWave w = Silence(seconds);
  float phase = 0;
  for (size_t i = 0; i < w.size(); i++) {
    float t = i / kRate, u = t / seconds;
    // The frequency rises quadratically from 300 to 1200 Hz. Here the phase is in cycles, hence
    // the 2*pi in the sine below.
    phase += (300 + 900 * u * u) / kRate;
    float trem = 0.7f + 0.3f * std::sin(2 * kPi * 18 * t);
    float sparkle = Hash01(int(i / 90), 81, 1) > 0.8f ? Noise(i, 82) * 0.3f : 0;
    w[i] = (std::sin(2 * kPi * phase) * trem + sparkle) * std::sin(kPi * u);
  }
  return w;
}

TWave Notes(const std::vector<float>& freqs, float each, float last, int shape) {
  TWave w;
  for (size_t k = 0; k < freqs.size(); k++) {
    bool final = k + 1 == freqs.size();
    // Note k starts at k*each and lasts 1.3*each, so it overlaps the next note; the final note
    // lasts `last` instead. For {880, 1320} with each 0.07 and last 0.12, the first note covers
    // 0..0.091 s, the second 0.07..0.19 s.
    MixInto(w,
            Tone(final ? last : each * 1.3f, freqs[k], freqs[k], final ? last / 2.5f : each * 0.6f,
                 shape),
            k * each);
  }
  return w;
}

}  // namespace

std::vector<TNamedSound> MakeSoundSamples() {
  std::vector<TNamedSound> out;
  auto add = [&out](const std::string& name, TWave w) {
    // Finish is applied here, so every listed wave is levelled and faded once, in the order the
    // sounds are added.
    out.push_back({name, Finish(std::move(w))});
  };
  TWave meat = Silence(0.5f);
  for (int k = 0; k < 3; k++) {
    // Three staggered squelches, 0.1 s apart, start at pitches 90, 75 and 60 and slide to 40. They
    // are mixed at gains 1, 0.8 and 0.6, each with a short low shot under it.
    TWave squelch = Voice(0.16f, 90 - k * 15, 40, 300, 600, 2.0f, 10 + k);
    MixInto(meat, squelch, k * 0.1f, 1 - k * 0.2f);
    MixInto(meat, Shot(0.12f, 0.03f, 600, 70, 20 + k), k * 0.1f, 0.6f);
  }
  add("snd_meat", meat);
  add("snd_fire", Flame(0.5f, 30));
  TWave weapon;
  MixInto(weapon, Metal(0.15f, 2300, 0.03f, 40), 0);
  MixInto(weapon, Metal(0.2f, 1700, 0.05f, 41), 0.12f);
  add("snd_weapon", weapon);
  TWave chain;
  MixInto(chain, Metal(0.6f, 380, 0.18f, 42), 0);
  MixInto(chain, Swish(0.25f, 4000, 1200, 43), 0.05f, 0.5f);
  MixInto(chain, Metal(0.3f, 1500, 0.06f, 44), 0.3f, 0.7f);
  add("snd_chain", chain);
  add("snd_death", Voice(1.0f, 170, 70, 650, 1100, 0.3f, 45));
  add("snd_explode", Explosion());
  add("snd_noammo", Metal(0.07f, 1800, 0.008f, 46));
  TWave ammo;
  MixInto(ammo, Metal(0.1f, 3100, 0.02f, 47), 0);
  MixInto(ammo, Metal(0.12f, 2700, 0.025f, 48), 0.09f);
  add("snd_ammo", ammo);
  add("snd_chat", Notes({880, 1320}, 0.07f, 0.12f, 0));
  add("snd_health", Notes({523, 659, 784}, 0.08f, 0.2f, 0));
  TWave armor = Metal(0.45f, 520, 0.12f, 49);
  MixInto(armor, Rising(0.3f), 0.1f, 0.3f);
  add("snd_armor", armor);
  add("snd_score", Notes({523, 659, 784, 1046}, 0.14f, 0.5f, 1));
  add("snd_spawn", Rising(0.6f));
  add("snd_mmove", Tone(0.05f, 1200, 1000, 0.02f, 0));
  add("snd_g0", Swish(0.25f, 700, 3500, 50));
  add("snd_g1", Echo(Shot(0.3f, 0.05f, 5000, 180, 51), 0.07f, 0.25f, 2));
  add("snd_g2", Shot(0.16f, 0.035f, 4000, 140, 52));
  add("snd_g3", Shot(0.09f, 0.02f, 6000, 220, 53));
  add("snd_g4", Echo(Shot(0.4f, 0.08f, 7000, 110, 54), 0.11f, 0.35f, 3));
  add("snd_g5", Flame(0.14f, 55));
  TWave rocket = Shot(0.25f, 0.08f, 800, 60, 56);
  MixInto(rocket, Swish(0.5f, 3000, 900, 57), 0.05f, 0.8f);
  add("snd_g6", rocket);
  add("snd_g7", Zap());
  // Team voices differ in pitch and vowel.
  const float pitch[4] = {150, 118, 185, 100}, f1[4] = {700, 520, 800, 450},
              f2[4] = {1150, 900, 1300, 800};
  // The D sound is a longer cry falling from 1.2 to 0.55 of the team pitch. The P sound is a
  // short, rougher one that stays near the team pitch with a slightly lowered first formant.
  for (int t = 0; t < 4; t++) {
    add("snd_skinD" + std::to_string(t),
        Voice(0.75f, pitch[t] * 1.2f, pitch[t] * 0.55f, f1[t], f2[t], 0.25f, 60 + t));
    add("snd_skinP" + std::to_string(t),
        Voice(0.2f, pitch[t] * 1.1f, pitch[t] * 0.9f, f1[t] * 0.9f, f2[t], 0.4f, 70 + t));
  }
  return out;
}

#pragma once
// The building blocks the sounds and the music are made of: a seeded noise source, filters,
// envelopes, oscillators and a small room. Everything is plain float arithmetic on one thread,
// so a run gives the same samples every time.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundgen {

constexpr int SampleRate = 44100;
constexpr float Pi = 3.14159265358979f;

using Buffer = std::vector<float>;

inline size_t Samples(float seconds) { return size_t(seconds * float(SampleRate) + 0.5f); }

// xorshift32: the same noise on every machine, unlike the standard distributions.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [-1, 1).
    float White() { return float(Next() >> 8) / float(1 << 23) - 1.0f; }
    // Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * (float(Next() >> 8) / float(1 << 24)); }
    // Brown (integrated) noise, leaky so it stays centred.
    float Brown() {
        brown_ = brown_ * 0.995f + White() * 0.1f;
        return brown_;
    }

private:
    uint32_t state_;
    float brown_ = 0;
};

// Topology-preserving state-variable filter: cutoff may change every sample without blowing up.
class Svf {
public:
    void Set(float cutoffHz, float q);
    // Runs one sample; the three outputs are then read.
    void Run(float in);
    float low = 0, band = 0, high = 0;

private:
    float g_ = 0, k_ = 1.4f, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

class OnePole {
public:
    void Set(float cutoffHz);
    float Low(float in) {
        z_ += a_ * (in - z_);
        return z_;
    }
    float High(float in) { return in - Low(in); }

private:
    float a_ = 1, z_ = 0;
};

// exp(-t / tau) for t >= 0, 0 before.
float Decay(float t, float tau);
// Linear attack of `attack` seconds, then exponential decay with `tau`.
float AttackDecay(float t, float attack, float tau);
// 0 -> 1 over `attack`, hold until `length`, then 1 -> 0 with time constant `release`.
float Adsr(float t, float attack, float length, float release);

// Band-limited sawtooth (polyBLEP), phase in cycles.
float Saw(float phase, float increment);
float MidiHz(float note);

// A mono Schroeder room: four combs into two allpasses.
class Room {
public:
    Room(float size, float damping);
    float Run(float in);

private:
    struct Comb {
        std::vector<float> line;
        size_t at = 0;
        float store = 0;
    };
    struct Allpass {
        std::vector<float> line;
        size_t at = 0;
    };
    Comb combs_[4];
    Allpass allpasses_[2];
    float feedback_, damping_;
};

// Adds `source` into `target` starting at sample `at`, scaled by `gain`; what runs past the end
// is dropped, or wraps to the beginning when `wrap` (a piece that loops).
void Mix(Buffer& target, const Buffer& source, size_t at, float gain, bool wrap = false);
// Scales so that the highest peak is `peak` (linear, 1 = full scale).
void Normalize(Buffer& buffer, float peak);
// Short fades at both ends, so a clip starts and stops at zero.
void FadeEdges(Buffer& buffer, float inSeconds, float outSeconds);

}  // namespace soundgen

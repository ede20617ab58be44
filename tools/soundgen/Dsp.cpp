/*
 * Computes sound samples one at a time through filters, envelopes, a sawtooth and a room, and
 * works on whole buffers when mixing, scaling and fading. The filters and the room keep state
 * between calls, so samples have to be fed in order, and Svf needs Set before Run. The envelopes
 * and the oscillator depend on their arguments alone.
 */
#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

void Svf::Set(float cutoffHz, float q) {
    // tan grows without bound towards half the sample rate, 22050 Hz, so the cutoff stops at
    // 19845.
    cutoffHz = std::clamp(cutoffHz, 10.0f, 0.45f * float(SampleRate));
    g_ = std::tan(Pi * cutoffHz / float(SampleRate));
    k_ = 1.0f / std::max(q, 0.05f);
    a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
}

void Svf::Run(float in) {
    const float v3 = in - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    low = v2;
    band = v1;
    high = in - k_ * v1 - v2;
}

void OnePole::Set(float cutoffHz) { a_ = 1.0f - std::exp(-2.0f * Pi * cutoffHz / float(SampleRate)); }

float Decay(float t, float tau) { return t < 0 ? 0.0f : std::exp(-t / tau); }

float AttackDecay(float t, float attack, float tau) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

float Adsr(float t, float attack, float length, float release) {
    if (t < 0) return 0;
    const float rise = attack > 0 ? std::min(t / attack, 1.0f) : 1.0f;
    if (t < length) return rise;
    // A note shorter than its attack is released from the level it had reached: 0.05 s of a 0.1 s
    // attack starts at 0.5, so there is no jump.
    return std::min(length / std::max(attack, 1e-6f), 1.0f) * std::exp(-(t - length) / release);
}

float Saw(float phase, float increment) {
    float p = phase - std::floor(phase);
    float value = 2.0f * p - 1.0f;
    // polyBLEP: rounds the jump so the harmonics above Nyquist do not fold back.
    if (p < increment) {
        // At p = 0 this adds 1 to -1, and the other branch takes 1 off as p nears 1, so both sides
        // of the jump meet at 0.
        const float x = p / increment;
        value -= x + x - x * x - 1.0f;
    } else if (p > 1.0f - increment) {
        const float x = (p - 1.0f) / increment;
        value -= x * x + x + x + 1.0f;
    }
    return value;
}

float MidiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Feedback has to stay below 1 for the echoes to die away: size 0 to 1 gives 0.7 to 0.98.
Room::Room(float size, float damping) : feedback_(0.7f + 0.28f * size), damping_(damping) {
    const size_t combLengths[4] = {1557, 1617, 1491, 1422};
    const size_t allpassLengths[2] = {556, 441};
    for (int i = 0; i < 4; ++i) combs_[i].line.assign(combLengths[i], 0.0f);
    for (int i = 0; i < 2; ++i) allpasses_[i].line.assign(allpassLengths[i], 0.0f);
}

float Room::Run(float in) {
    float out = 0;
    for (Comb& c : combs_) {
        const float y = c.line[c.at];
        c.store = y * (1 - damping_) + c.store * damping_;
        c.line[c.at] = in + c.store * feedback_;
        c.at = (c.at + 1) % c.line.size();
        out += y;
    }
    out *= 0.25f;
    for (Allpass& a : allpasses_) {
        const float b = a.line[a.at];
        a.line[a.at] = out + b * 0.5f;
        a.at = (a.at + 1) % a.line.size();
        out = b - out;
    }
    return out;
}

void Mix(Buffer& target, const Buffer& source, size_t at, float gain, bool wrap) {
    for (size_t i = 0; i < source.size(); ++i) {
        size_t j = at + i;
        if (j >= target.size()) {
            // Also keeps the modulo below from dividing by zero. When wrapping, at 90 with i 15 in
            // a target of 100 samples lands on 5.
            if (!wrap || target.empty()) break;
            j %= target.size();
        }
        target[j] += source[i] * gain;
    }
}

void Normalize(Buffer& buffer, float peak) {
    float highest = 0;
    for (float s : buffer) highest = std::max(highest, std::fabs(s));
    // A silent or empty buffer has no peak to divide by and stays as it is.
    if (highest <= 0) return;
    const float scale = peak / highest;
    for (float& s : buffer) s *= scale;
}

void FadeEdges(Buffer& buffer, float inSeconds, float outSeconds) {
    // A fade of zero samples skips its loop, so the division by its length is not reached.
    const size_t in = std::min(Samples(inSeconds), buffer.size());
    const size_t out = std::min(Samples(outSeconds), buffer.size());
    for (size_t i = 0; i < in; ++i) buffer[i] *= float(i) / float(in);
    for (size_t i = 0; i < out; ++i) buffer[buffer.size() - 1 - i] *= float(i) / float(out);
}

}  // namespace soundgen

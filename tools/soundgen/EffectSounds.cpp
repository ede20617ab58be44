#include "EffectSounds.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

float Time(size_t i) { return float(i) / float(SampleRate); }

// A layer ends at zero whatever is left of its decay, so cutting it off does not click.
Buffer Finished(Buffer b) {
    const size_t n = std::max(b.size() / 5, std::min(Samples(0.01f), b.size()));
    for (size_t i = 0; i < n; ++i) {
        const float x = float(i) / float(n);
        b[b.size() - 1 - i] *= x * x;
    }
    return b;
}

// Removes the slow drift that brown noise leaves (a 20 Hz high-pass).
void BlockDc(Buffer& b) {
    OnePole lp;
    lp.Set(20);
    for (float& s : b) s = s - lp.Low(s);
}

// The supersonic crack and the muzzle's first pressure wave: a very short, bright burst.
Buffer Crack(Noise& noise, float seconds, float tau, float highpassHz) {
    Buffer b(Samples(seconds));
    Svf hp;
    hp.Set(highpassHz, 0.7f);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = Time(i);
        // An N-wave in the first 0.6 ms gives the snap its edge.
        const float n = t < 0.0006f ? 1.0f - 2.0f * t / 0.0006f : 0.0f;
        hp.Run(noise.White());
        b[i] = (hp.high * 0.8f + n * 0.6f) * Decay(t, tau);
    }
    return Finished(std::move(b));
}

// A low sine whose pitch falls, like the thump of a gun or a charge felt in the chest.
Buffer Boom(float seconds, float fromHz, float toHz, float fallTau, float attack, float tau) {
    Buffer b(Samples(seconds));
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = Time(i);
        const float hz = toHz + (fromHz - toHz) * Decay(t, fallTau);
        phase += hz / float(SampleRate);
        b[i] = std::sin(2 * Pi * phase) * AttackDecay(t, attack, tau);
    }
    return Finished(std::move(b));
}

// Noise through a low-pass whose cutoff sweeps down: the roar of the blast itself.
Buffer Blast(Noise& noise, float seconds, float fromHz, float toHz, float sweepTau, float attack, float tau) {
    Buffer b(Samples(seconds));
    Svf lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = Time(i);
        lp.Set(toHz + (fromHz - toHz) * Decay(t, sweepTau), 0.8f);
        lp.Run(noise.White());
        b[i] = lp.low * AttackDecay(t, attack, tau);
    }
    return Finished(std::move(b));
}

// Deep, slowly swelling and fading noise that rolls on after a heavy report.
Buffer Rumble(Noise& noise, float seconds, float cutoffHz, float attack, float tau, float wobble) {
    Buffer b(Samples(seconds));
    Svf lp, lfo;
    lp.Set(cutoffHz, 0.9f);
    lfo.Set(3.0f, 0.7f);
    Noise slow(noise.Next());
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = Time(i);
        lp.Run(noise.Brown() * 4.0f);
        lfo.Run(slow.White());
        const float swell = std::clamp(1.0f + wobble * lfo.low * 40.0f, 0.2f, 1.8f);
        b[i] = lp.low * swell * AttackDecay(t, attack, tau);
    }
    return Finished(std::move(b));
}

// Band-passed noise that decays: the airy part of a tail.
Buffer Tail(Noise& noise, float seconds, float centreHz, float q, float attack, float tau) {
    Buffer b(Samples(seconds));
    Svf bp, lp;
    bp.Set(centreHz, q);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = Time(i);
        // Air takes the highs first, so the tail darkens as it dies.
        lp.Set(centreHz * (1.0f + 5.0f * Decay(t, tau)), 0.7f);
        bp.Run(noise.White());
        lp.Run(bp.band);
        b[i] = lp.low * AttackDecay(t, attack, tau);
    }
    return Finished(std::move(b));
}

// A copy of `dry` as it comes back from far away: darker and later.
Buffer Echo(const Buffer& dry, float lowpassHz) {
    Buffer b = dry;
    Svf lp;
    lp.Set(lowpassHz, 0.6f);
    for (float& s : b) {
        lp.Run(s);
        s = lp.low;
    }
    return Finished(std::move(b));
}

// Scattered short clicks whose rate falls from `startRate` to nothing: debris, gravel, fire.
Buffer Crackle(Noise& noise, float seconds, float startRate, float rateTau, float loHz, float hiHz, float minAmp,
               float maxAmp) {
    Buffer b(Samples(seconds));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = Time(i);
        const float rate = startRate * Decay(t, rateTau);
        if (noise.Range(0, 1) >= rate / float(SampleRate)) continue;
        Svf bp;
        bp.Set(noise.Range(loHz, hiHz), 2.0f);
        const float amp = noise.Range(minAmp, maxAmp);
        const float tau = noise.Range(0.002f, 0.008f);
        const size_t n = std::min(Samples(tau * 6), b.size() - i);
        for (size_t k = 0; k < n; ++k) {
            bp.Run(noise.White());
            b[i + k] += bp.band * amp * Decay(Time(k), tau);
        }
    }
    return Finished(std::move(b));
}

// Falling rubble: soft low thuds, dense at first, sparse later.
Buffer Rubble(Noise& noise, float seconds, float startRate, float rateTau) {
    Buffer b(Samples(seconds));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = Time(i);
        const float rate = startRate * Decay(t, rateTau);
        if (noise.Range(0, 1) >= rate / float(SampleRate)) continue;
        Svf lp;
        lp.Set(noise.Range(250, 900), 0.9f);
        const float amp = noise.Range(0.15f, 1.0f) * (0.4f + 0.6f * Decay(t, rateTau * 1.5f));
        const float tau = noise.Range(0.012f, 0.04f);
        const size_t n = std::min(Samples(tau * 6), b.size() - i);
        for (size_t k = 0; k < n; ++k) {
            lp.Run(noise.White());
            b[i + k] += lp.low * amp * Decay(Time(k), tau);
        }
    }
    return Finished(std::move(b));
}

// A struck metal plate: inharmonic modes ringing out, the higher ones sooner.
Buffer Clang(float seconds, float baseHz, float tau) {
    const float ratios[] = {1.0f, 2.76f, 5.40f, 8.93f, 13.34f};
    Buffer b(Samples(seconds));
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = Time(i);
        float s = 0;
        for (int m = 0; m < 5; ++m)
            s += std::sin(2 * Pi * baseHz * ratios[m] * t) / float(m + 1) * Decay(t, tau / (1.0f + 0.6f * float(m)));
        b[i] = s * AttackDecay(t, 0.001f, 10.0f);
    }
    return Finished(std::move(b));
}

// A man's short cry as he is hit: a falling voiced pulse through the formants of "uh".
Buffer Grunt(Noise& noise, float seconds) {
    Buffer b(Samples(seconds));
    Svf f1, f2, f3;
    OnePole breath;
    breath.Set(3000);
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = Time(i);
        const float hz = 95.0f + 55.0f * Decay(t, 0.18f) + 3.0f * noise.White();
        phase += hz / float(SampleRate);
        const float source = Saw(phase, hz / float(SampleRate)) + 0.25f * breath.Low(noise.White());
        const float open = std::clamp(t / 0.25f, 0.0f, 1.0f);
        f1.Set(720 - 120 * open, 6);
        f2.Set(1240 - 200 * open, 8);
        f3.Set(2500, 10);
        f1.Run(source);
        f2.Run(source);
        f3.Run(source);
        const float env = Adsr(t, 0.025f, 0.22f, 0.06f);
        b[i] = (f1.band + 0.5f * f2.band + 0.2f * f3.band) * env;
    }
    return Finished(std::move(b));
}

Buffer Empty(float seconds) { return Buffer(Samples(seconds), 0.0f); }

Buffer RifleShot() {
    Noise noise(101);
    Buffer out = Empty(1.3f);
    Buffer crack = Crack(noise, 0.03f, 0.0009f, 2200);
    Mix(out, crack, 0, 1.0f);
    Mix(out, Blast(noise, 0.4f, 2500, 300, 0.02f, 0.0008f, 0.03f), 0, 1.3f);
    Mix(out, Boom(0.3f, 160, 70, 0.02f, 0.001f, 0.035f), 0, 0.5f);
    Mix(out, Tail(noise, 1.3f, 700, 0.6f, 0.02f, 0.28f), Samples(0.01f), 0.35f);
    // The report coming back off the far side of the field.
    Buffer slap = Echo(crack, 1800);
    Mix(out, slap, Samples(0.19f), 0.25f);
    Mix(out, slap, Samples(0.43f), 0.12f);
    BlockDc(out);
    FadeEdges(out, 0.0f, 0.08f);
    Normalize(out, 0.89f);
    return out;
}

Buffer MachineGunBurst() {
    // Three rounds 50 ms apart: shorter than the gun's 0.15 s between shots, so a stream of
    // shots becomes an unbroken rattle and a single one a short burst.
    Noise noise(202);
    Buffer out = Empty(0.6f);
    for (int r = 0; r < 3; ++r) {
        const size_t at = Samples(0.05f * float(r));
        const float level = 1.0f - 0.08f * float(r) + 0.05f * noise.White();
        Mix(out, Crack(noise, 0.02f, 0.0007f, 2500), at, level);
        Mix(out, Blast(noise, 0.15f, 3000, 400, 0.012f, 0.0005f, 0.015f), at, 1.2f * level);
        Mix(out, Boom(0.12f, 190, 90, 0.015f, 0.001f, 0.02f), at, 0.4f * level);
        // The action cycling.
        Mix(out, Crack(noise, 0.01f, 0.0006f, 5000), at + Samples(0.011f), 0.12f);
    }
    Mix(out, Tail(noise, 0.6f, 800, 0.6f, 0.01f, 0.16f), 0, 0.3f);
    BlockDc(out);
    FadeEdges(out, 0.0f, 0.05f);
    Normalize(out, 0.89f);
    return out;
}

Buffer CannonShot() {
    Noise noise(303);
    Buffer out = Empty(2.3f);
    Buffer crack = Crack(noise, 0.04f, 0.0015f, 1500);
    Mix(out, crack, 0, 0.6f);
    Mix(out, Boom(1.0f, 95, 36, 0.08f, 0.003f, 0.25f), 0, 1.0f);
    Mix(out, Blast(noise, 0.9f, 2200, 150, 0.08f, 0.002f, 0.12f), 0, 1.1f);
    Buffer rumble = Rumble(noise, 2.3f, 180, 0.05f, 0.6f, 0.5f);
    Mix(out, rumble, Samples(0.02f), 0.5f);
    Buffer body = Blast(noise, 0.5f, 900, 120, 0.05f, 0.002f, 0.1f);
    Mix(out, Echo(body, 500), Samples(0.35f), 0.25f);
    Mix(out, Echo(body, 300), Samples(0.9f), 0.12f);
    BlockDc(out);
    FadeEdges(out, 0.0f, 0.2f);
    Normalize(out, 0.89f);
    return out;
}

Buffer HowitzerShot() {
    Noise noise(404);
    Buffer out = Empty(2.9f);
    Mix(out, Crack(noise, 0.05f, 0.002f, 1200), 0, 0.5f);
    Mix(out, Boom(1.4f, 75, 28, 0.12f, 0.004f, 0.4f), 0, 1.0f);
    Mix(out, Blast(noise, 1.2f, 1500, 100, 0.12f, 0.003f, 0.18f), 0, 1.1f);
    Mix(out, Rumble(noise, 2.9f, 140, 0.08f, 0.9f, 0.6f), Samples(0.03f), 0.65f);
    // The shell's rush as it leaves.
    Buffer rush = Tail(noise, 0.5f, 1200, 1.2f, 0.15f, 0.12f);
    Mix(out, rush, Samples(0.08f), 0.12f);
    Buffer body = Blast(noise, 0.7f, 700, 90, 0.06f, 0.003f, 0.15f);
    Mix(out, Echo(body, 400), Samples(0.5f), 0.3f);
    Mix(out, Echo(body, 250), Samples(1.3f), 0.15f);
    BlockDc(out);
    FadeEdges(out, 0.0f, 0.25f);
    Normalize(out, 0.89f);
    return out;
}

Buffer BulletImpact() {
    Noise noise(505);
    Buffer out = Empty(0.3f);
    Mix(out, Crack(noise, 0.01f, 0.0006f, 3500), 0, 0.5f);
    Mix(out, Blast(noise, 0.12f, 900, 300, 0.01f, 0.0005f, 0.012f), 0, 1.2f);
    Mix(out, Boom(0.1f, 220, 120, 0.01f, 0.0008f, 0.015f), 0, 0.35f);
    // Dirt thrown up by the strike.
    Mix(out, Crackle(noise, 0.3f, 900, 0.04f, 1500, 4500, 0.05f, 0.25f), Samples(0.004f), 0.6f);
    BlockDc(out);
    FadeEdges(out, 0.0f, 0.04f);
    Normalize(out, 0.89f);
    return out;
}

Buffer ArmourPiercingHit() {
    // A solid round striking steel: a hard crack, the plate ringing, a short burst of dust.
    Noise noise(1111);
    Buffer out = Empty(1.5f);
    Mix(out, Crack(noise, 0.03f, 0.0012f, 1800), 0, 0.8f);
    Mix(out, Clang(1.2f, 185, 0.3f), Samples(0.001f), 0.45f);
    Mix(out, Blast(noise, 0.5f, 1800, 200, 0.05f, 0.001f, 0.06f), 0, 0.9f);
    Mix(out, Boom(0.5f, 120, 50, 0.04f, 0.002f, 0.09f), 0, 0.6f);
    Mix(out, Rumble(noise, 1.5f, 160, 0.03f, 0.35f, 0.5f), Samples(0.01f), 0.3f);
    BlockDc(out);
    FadeEdges(out, 0.0f, 0.15f);
    Normalize(out, 0.89f);
    return out;
}

Buffer HighExplosiveBlast() {
    Noise noise(606);
    Buffer out = Empty(3.0f);
    Mix(out, Crack(noise, 0.06f, 0.003f, 1000), 0, 0.7f);
    Mix(out, Boom(1.4f, 62, 24, 0.15f, 0.004f, 0.35f), 0, 1.0f);
    Mix(out, Blast(noise, 1.5f, 3200, 80, 0.1f, 0.002f, 0.25f), 0, 1.3f);
    Mix(out, Rumble(noise, 3.0f, 95, 0.08f, 1.0f, 0.8f), Samples(0.02f), 0.8f);
    Mix(out, Crackle(noise, 2.6f, 70, 0.6f, 900, 4000, 0.03f, 0.15f), Samples(0.15f), 1.0f);
    BlockDc(out);
    FadeEdges(out, 0.0f, 0.3f);
    Normalize(out, 0.89f);
    return out;
}

Buffer InfantryDeath() {
    Noise noise(707);
    Buffer out = Empty(1.0f);
    Mix(out, Grunt(noise, 0.45f), 0, 1.0f);
    // The body, then the kit, hitting the ground.
    const size_t fall = Samples(0.5f);
    Mix(out, Blast(noise, 0.25f, 450, 150, 0.03f, 0.002f, 0.035f), fall, 0.9f);
    Mix(out, Boom(0.25f, 110, 60, 0.03f, 0.002f, 0.045f), fall, 0.5f);
    Mix(out, Crackle(noise, 0.25f, 400, 0.05f, 2000, 5000, 0.03f, 0.15f), fall + Samples(0.08f), 0.8f);
    BlockDc(out);
    FadeEdges(out, 0.005f, 0.1f);
    Normalize(out, 0.8f);
    return out;
}

Buffer VehicleDeath() {
    Noise noise(808);
    Buffer out = Empty(3.3f);
    Mix(out, Crack(noise, 0.06f, 0.003f, 900), 0, 0.7f);
    Mix(out, Boom(1.6f, 55, 22, 0.18f, 0.005f, 0.45f), 0, 1.0f);
    Mix(out, Blast(noise, 1.6f, 2800, 90, 0.12f, 0.002f, 0.3f), 0, 1.3f);
    Mix(out, Rumble(noise, 3.3f, 110, 0.1f, 1.2f, 0.7f), Samples(0.02f), 0.8f);
    // The hull ringing, then a hatch or a track plate landing.
    Mix(out, Clang(1.5f, 210, 0.45f), Samples(0.04f), 0.22f);
    Mix(out, Clang(0.8f, 330, 0.2f), Samples(0.95f), 0.12f);
    // It burns.
    Mix(out, Crackle(noise, 2.9f, 40, 3.0f, 1200, 5000, 0.02f, 0.09f), Samples(0.4f), 1.0f);
    BlockDc(out);
    FadeEdges(out, 0.0f, 0.4f);
    Normalize(out, 0.89f);
    return out;
}

Buffer StructureDeath() {
    Noise noise(909);
    Buffer out = Empty(3.8f);
    Mix(out, Crack(noise, 0.06f, 0.003f, 900), 0, 0.6f);
    Mix(out, Boom(1.6f, 58, 24, 0.16f, 0.006f, 0.4f), 0, 1.0f);
    Mix(out, Blast(noise, 1.5f, 2400, 90, 0.12f, 0.002f, 0.28f), 0, 1.2f);
    // The concrete coming down: a long low collapse and the rubble raining after it.
    Mix(out, Rumble(noise, 3.6f, 150, 0.3f, 1.3f, 0.8f), Samples(0.1f), 0.7f);
    Mix(out, Rubble(noise, 3.4f, 45, 0.9f), Samples(0.25f), 0.35f);
    Mix(out, Crackle(noise, 3.0f, 120, 0.7f, 1500, 4000, 0.02f, 0.1f), Samples(0.25f), 1.0f);
    BlockDc(out);
    FadeEdges(out, 0.0f, 0.4f);
    Normalize(out, 0.89f);
    return out;
}

Buffer Click() {
    Noise noise(1010);
    Buffer out = Empty(0.06f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = Time(i);
        out[i] = std::sin(2 * Pi * 2100 * t) * Decay(t, 0.005f) + 0.4f * std::sin(2 * Pi * 1050 * t) * Decay(t, 0.01f);
    }
    Mix(out, Crack(noise, 0.01f, 0.0005f, 4000), 0, 0.3f);
    FadeEdges(out, 0.0005f, 0.01f);
    Normalize(out, 0.5f);
    return out;
}

}  // namespace

std::vector<Sound> MakeEffectSounds() {
    return {
        {"RifleShot.wav", RifleShot()},
        {"MachineGunShot.wav", MachineGunBurst()},
        {"CannonShot.wav", CannonShot()},
        {"HowitzerShot.wav", HowitzerShot()},
        {"BulletImpact.wav", BulletImpact()},
        {"ArmourPiercingHit.wav", ArmourPiercingHit()},
        {"HighExplosiveBlast.wav", HighExplosiveBlast()},
        {"InfantryDeath.wav", InfantryDeath()},
        {"VehicleDeath.wav", VehicleDeath()},
        {"StructureDeath.wav", StructureDeath()},
        {"Click.wav", Click()},
    };
}

}  // namespace soundgen

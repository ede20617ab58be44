/*
 * Turns two hand-written scores into looping clips. MenuTheme and BattleTheme fill a list of notes
 * from tables of chords and tunes, and Render plays it: each note's instrument function returns a
 * buffer of its own, which is mixed at the note's beat into one loop of fixed length. Reverb, edge
 * fades and levelling then run over the finished mix. The noise-based drums share one generator
 * per piece, so the order of the notes is part of the result.
 */
#include "MusicPieces.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

enum class Instrument { Pad, Horn, Bass, Timpani, Snare, Kick, Hat };

// Times count in beats from the start of the piece and become seconds only in Render. Drums,
// timpani included, have fixed lengths and ignore `beats`; snare, kick and hat carry pitch 0 as
// filler.
struct Note {
    float beat;    // start
    float beats;   // length
    float pitch;   // MIDI note (unused by the drums but the timpani)
    float velocity;
    Instrument instrument;
};

float Time(size_t i) { return float(i) / float(SampleRate); }

// Three saws about 7 cents apart beat slowly against each other, at 220 Hz roughly 0.9 times a
// second. Uneven starting phases keep them from lining up at the attack. The buffer runs 1.5 s
// past the held time to leave room for the release.
Buffer Pad(float hz, float seconds, float velocity) {
    Buffer b(Samples(seconds + 1.5f));
    const float detune[3] = {0.9959f, 1.0f, 1.0041f};
    float phase[3] = {0.0f, 0.33f, 0.71f};
    Svf lp;
    lp.Set(900, 0.6f);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = Time(i);
        float s = 0;
        for (int k = 0; k < 3; ++k) {
            const float inc = hz * detune[k] / float(SampleRate);
            phase[k] += inc;
            s += Saw(phase[k], inc);
        }
        lp.Run(s / 3.0f);
        b[i] = lp.low * Adsr(t, 0.45f, seconds, 0.35f) * velocity;
    }
    return b;
}

Buffer Horn(float hz, float seconds, float velocity) {
    Buffer b(Samples(seconds + 0.8f));
    float phase = 0;
    Svf lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = Time(i);
        const float env = Adsr(t, 0.06f, seconds, 0.12f);
        // Vibrato grows in once the note has settled.
        const float vibrato = 1.0f + 0.004f * std::min(t / 0.4f, 1.0f) * std::sin(2 * Pi * 5.2f * t);
        // Phase counts cycles and is summed sample by sample, so the moving pitch bends the wave
        // without a jump.
        const float inc = hz * vibrato / float(SampleRate);
        phase += inc;
        // The note brightens with its loudness, like breath through brass.
        lp.Set(hz * (1.5f + 4.0f * env * velocity), 0.8f);
        lp.Run(Saw(phase, inc));
        b[i] = lp.low * env * velocity;
    }
    return b;
}

Buffer Bass(float hz, float seconds, float velocity) {
    Buffer b(Samples(seconds + 0.5f));
    float phase = 0;
    Svf lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = Time(i);
        const float inc = hz / float(SampleRate);
        phase += inc;
        // The cutoff opens with the attack, further for louder notes, and closes toward 250 Hz,
        // which gives each note its pluck.
        lp.Set(250 + 1100 * Decay(t, 0.07f) * velocity, 1.0f);
        // The sine shares the saw's phase, so it thickens the fundamental without drifting against
        // it.
        lp.Run(Saw(phase, inc) + 0.6f * std::sin(2 * Pi * phase));
        b[i] = lp.low * Adsr(t, 0.006f, seconds, 0.05f) * velocity;
    }
    return b;
}

Buffer Timpani(Noise& noise, float hz, float velocity) {
    Buffer b(Samples(1.6f));
    float phase = 0;
    Svf lp;
    lp.Set(500, 0.7f);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = Time(i);
        // The pitch starts sharp and settles onto the note, like a struck skin.
        phase += hz * (1.0f + 0.25f * Decay(t, 0.03f)) / float(SampleRate);
        lp.Run(noise.White());
        // 4.02 * Pi puts the second partial at 2.01 times the fundamental, just off the octave,
        // and it dies sooner. The 10 s in AttackDecay leaves the fading to the Decay terms; its 2
        // ms attack softens the onset.
        b[i] = (std::sin(2 * Pi * phase) * Decay(t, 0.5f) + 0.5f * std::sin(4.02f * Pi * phase) * Decay(t, 0.2f) +
                lp.low * Decay(t, 0.02f)) *
               AttackDecay(t, 0.002f, 10.0f) * velocity;
    }
    return b;
}

Buffer Snare(Noise& noise, float velocity) {
    Buffer b(Samples(0.35f));
    Svf bp;
    bp.Set(3200, 0.7f);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = Time(i);
        bp.Run(noise.White());
        b[i] = (0.6f * std::sin(2 * Pi * 190 * t) * Decay(t, 0.03f) + (bp.band + 0.3f * bp.high) * Decay(t, 0.08f)) *
               AttackDecay(t, 0.001f, 10.0f) * velocity;
    }
    return b;
}

Buffer Kick(float velocity) {
    Buffer b(Samples(0.5f));
    float phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = Time(i);
        // The sweep falls from about 120 Hz toward 45 Hz.
        phase += (45 + 75 * Decay(t, 0.035f)) / float(SampleRate);
        b[i] = std::sin(2 * Pi * phase) * AttackDecay(t, 0.002f, 0.14f) * velocity;
    }
    return b;
}

Buffer Hat(Noise& noise, float velocity) {
    Buffer b(Samples(0.12f));
    Svf hp;
    hp.Set(7000, 0.8f);
    for (size_t i = 0; i < b.size(); ++i) {
        hp.Run(noise.White());
        b[i] = hp.high * Decay(Time(i), 0.025f) * velocity;
    }
    return b;
}

// Mixes every note, in a circle, then a room over the whole, its tail wrapped to the start too.
Buffer Render(const std::vector<Note>& notes, float bpm, float bars, uint32_t seed, float wet) {
    const float beat = 60.0f / bpm;
    // The loop length comes from the bars alone, four beats each: 12 bars at 96 beats a minute
    // make 48 * 0.625 = 30 s.
    Buffer dry(Samples(bars * 4 * beat), 0.0f);
    // One generator serves all the noisy drums in list order, so adding or moving one such note
    // changes the noise in those after it.
    Noise noise(seed);
    for (const Note& n : notes) {
        const float seconds = n.beats * beat;
        const float hz = MidiHz(n.pitch);
        Buffer voice;
        // The balance between instruments is set here, apart from each note's velocity.
        float gain = 1;
        switch (n.instrument) {
            case Instrument::Pad: voice = Pad(hz, seconds, n.velocity); gain = 0.22f; break;
            case Instrument::Horn: voice = Horn(hz, seconds, n.velocity); gain = 0.3f; break;
            case Instrument::Bass: voice = Bass(hz, seconds, n.velocity); gain = 0.35f; break;
            case Instrument::Timpani: voice = Timpani(noise, hz, n.velocity); gain = 0.5f; break;
            case Instrument::Snare: voice = Snare(noise, n.velocity); gain = 0.25f; break;
            case Instrument::Kick: voice = Kick(n.velocity); gain = 0.6f; break;
            case Instrument::Hat: voice = Hat(noise, n.velocity); gain = 0.12f; break;
        }
        // The last menu pad starts at 27.5 s and its buffer lasts 3.125 s, so about 0.625 s of it
        // lands on the start of the loop.
        Mix(dry, voice, Samples(n.beat * beat), gain, true);
    }
    Room room(0.75f, 0.35f);
    // Three seconds of silence are fed in after the music so the reverb can ring out before it is
    // wrapped.
    Buffer wetTail(dry.size() + Samples(3.0f), 0.0f);
    for (size_t i = 0; i < wetTail.size(); ++i) wetTail[i] = room.Run(i < dry.size() ? dry[i] : 0.0f);
    Buffer out = dry;
    Mix(out, wetTail, 0, wet, true);
    FadeEdges(out, 0.01f, 0.01f);
    // Levelling comes last, since the reverb and the fades both change the level.
    Normalize(out, 0.7f);
    return out;
}

void Chord(std::vector<Note>& notes, Instrument instrument, float beat, float beats, std::initializer_list<float> pitches,
           float velocity) {
    for (float p : pitches) notes.push_back({beat, beats, p, velocity, instrument});
}

// D minor, 96 beats a minute, twelve bars (30 s): a slow march under a horn tune.
Buffer MenuTheme() {
    std::vector<Note> notes;
    struct Bar {
        std::initializer_list<float> chord;
        // Kept apart from the chord because the lowest chord note is not always the root: {50, 55,
        // 58} is G minor with D at the bottom, over a root of 43.
        float root;
    };
    const Bar bars[12] = {{{50, 53, 57}, 38}, {{46, 50, 53}, 34}, {{53, 57, 60}, 41}, {{48, 52, 55}, 36},
                          {{50, 53, 57}, 38}, {{50, 55, 58}, 43}, {{46, 50, 53}, 34}, {{49, 52, 57}, 45},
                          {{50, 53, 57}, 38}, {{46, 50, 53}, 34}, {{50, 55, 58}, 43}, {{49, 52, 57}, 45}};
    for (int b = 0; b < 12; ++b) {
        const float at = float(b) * 4;
        const bool last = b == 11;
        Chord(notes, Instrument::Pad, at, last ? 2.6f : 4.0f, bars[b].chord, 0.8f);
        notes.push_back({at, last ? 2.5f : 3.8f, bars[b].root, 0.5f, Instrument::Bass});
        notes.push_back({at, 1, bars[b].root + 12, 0.7f, Instrument::Timpani});
        if (!last) {
            notes.push_back({at + 1, 0.5f, 0, 0.35f, Instrument::Snare});
            notes.push_back({at + 3, 0.5f, 0, 0.35f, Instrument::Snare});
            notes.push_back({at + 3.5f, 0.25f, 0, 0.25f, Instrument::Snare});
        }
    }
    struct Tone {
        float pitch, beats;
    };
    const std::vector<std::vector<Tone>> tune = {
        {{69, 3}, {67, 0.5f}, {65, 0.5f}}, {{65, 2}, {62, 2}},          {{60, 1}, {65, 1}, {69, 2}},
        {{67, 4}},                         {{69, 2}, {70, 1}, {72, 1}}, {{74, 3}, {72, 1}},
        {{70, 2}, {69, 1}, {67, 1}},       {{69, 4}},                   {{74, 2}, {72, 1}, {70, 1}},
        {{69, 2}, {65, 2}},                {{67, 2}, {70, 1}, {69, 1}}, {{67, 1}, {64, 1}, {61, 0.9f}}};
    // Each row is one bar and starts from its own bar line, so the short last row (2.9 beats)
    // shifts nothing.
    for (size_t b = 0; b < tune.size(); ++b) {
        float at = float(b) * 4;
        for (const Tone& t : tune[b]) {
            // Notes sound for 92% of their length while `at` moves on by all of it, leaving a
            // small gap between them.
            notes.push_back({at, t.beats * 0.92f, t.pitch, 0.75f, Instrument::Horn});
            at += t.beats;
        }
    }
    // The bar count must match the bars written above, or late notes would wrap onto the start.
    return Render(notes, 96, 12, 4242, 0.35f);
}

// E minor, 128 beats a minute, sixteen bars (30 s): a pounding bass line, drums, brass.
Buffer BattleTheme() {
    std::vector<Note> notes;
    struct Bar {
        std::initializer_list<float> chord;
        float root;
    };
    const Bar em{{52, 55, 59}, 40}, c{{48, 52, 55}, 36}, d{{50, 54, 57}, 38}, b{{47, 51, 54}, 35}, am{{45, 48, 52}, 33};
    // Copying a Bar copies only a view of its chord's numbers, so em, c, d, b and am must outlive
    // this array.
    const Bar bars[16] = {em, em, c, c, d, d, b, b, em, em, c, c, am, am, b, b};
    // Semitones above the root, one per half beat: over E (40) it plays 40 40 52 40 40 52 40 47.
    const float riff[8] = {0, 0, 12, 0, 0, 12, 0, 7};
    for (int i = 0; i < 16; ++i) {
        const float at = float(i) * 4;
        const bool last = i == 15;
        // Chords hold for two bars, so the timpani and horn accents fall on even bars and never on
        // the last one, 15.
        const bool changes = i % 2 == 0;
        if (!last) {
            for (int e = 0; e < 8; ++e)
                notes.push_back({at + 0.5f * float(e), 0.42f, bars[i].root + riff[e], e % 2 == 0 ? 0.9f : 0.65f,
                                 Instrument::Bass});
            for (int e = 0; e < 8; ++e) notes.push_back({at + 0.5f * float(e), 0.1f, 0, e % 2 ? 0.5f : 0.8f, Instrument::Hat});
            notes.push_back({at, 1, 0, 1.0f, Instrument::Kick});
            notes.push_back({at + 2, 1, 0, 0.9f, Instrument::Kick});
            notes.push_back({at + 1, 1, 0, 0.8f, Instrument::Snare});
            notes.push_back({at + 3, 1, 0, 0.8f, Instrument::Snare});
            // Bars 3, 7 and 11 close with a four-hit fill rising from 0.5 to 0.8.
            if (i % 4 == 3)
                for (int s = 0; s < 4; ++s) notes.push_back({at + 3 + 0.25f * float(s), 0.2f, 0, 0.5f + 0.1f * float(s), Instrument::Snare});
            Chord(notes, Instrument::Pad, at, 4, bars[i].chord, 0.6f);
        } else {
            // The last bar: one hit and a roll that rises into the first bar again.
            notes.push_back({at, 1, 0, 1.0f, Instrument::Kick});
            notes.push_back({at, 2, bars[i].root, 0.8f, Instrument::Bass});
            Chord(notes, Instrument::Pad, at, 2.5f, bars[i].chord, 0.6f);
            // Seven hits, from beat 2 to beat 3.5 of the bar, climb from 0.3 to 0.78.
            for (int s = 0; s < 7; ++s) notes.push_back({at + 2 + 0.25f * float(s), 0.2f, 0, 0.3f + 0.08f * float(s), Instrument::Snare});
        }
        if (changes) {
            notes.push_back({at, 1, bars[i].root + 12, 0.9f, Instrument::Timpani});
            // The outer two chord notes an octave up, 64 and 71 for E minor; this indexing needs
            // chords of three notes.
            Chord(notes, Instrument::Horn, at, 1.4f, {bars[i].chord.begin()[0] + 12, bars[i].chord.begin()[2] + 12}, 0.8f);
        }
    }
    struct Tone {
        float pitch, beats;
    };
    const std::vector<std::vector<Tone>> tune = {
        {{71, 1.5f}, {69, 0.5f}, {67, 1}, {66, 1}}, {{64, 3}, {67, 1}}, {{72, 1.5f}, {71, 0.5f}, {69, 1}, {67, 1}},
        {{64, 2}, {67, 1}, {69, 1}},              {{72, 2}, {71, 1}, {69, 1}}, {{76, 3}, {74, 1}},
        {{75, 2}, {71, 2}},                       {{66, 1}, {63, 0.9f}}};
    // The tune waits for the second half: its eight rows fill bars 8 to 15.
    for (size_t i = 0; i < tune.size(); ++i) {
        float at = float(8 + i) * 4;
        for (const Tone& t : tune[i]) {
            notes.push_back({at, t.beats * 0.9f, t.pitch, 0.85f, Instrument::Horn});
            at += t.beats;
        }
    }
    return Render(notes, 128, 16, 8484, 0.25f);
}

}  // namespace

std::vector<Sound> MakeMusicPieces() {
    return {
        {"MenuTheme.wav", MenuTheme()},
        {"BattleTheme.wav", BattleTheme()},
    };
}

}  // namespace soundgen

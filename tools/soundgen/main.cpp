// soundgen: writes the game's sounds and music into a folder (content/sounds), the same bytes on
// every run.
//   soundgen <folder>
#include <cstdio>
#include <filesystem>
#include <string>

#include "EffectSounds.h"
#include "MusicPieces.h"
#include "WavFile.h"

// Returns 2 for wrong usage and 1 at the first file that cannot be written, leaving the earlier
// ones in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <folder>   (the game's is content/sounds)\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    // With an error code this does not throw; if the folder could not be made, opening the first
    // file fails and reports it.
    std::filesystem::create_directories(folder, ec);
    std::vector<soundgen::Sound> sounds = soundgen::MakeEffectSounds();
    // The non-const reference lets each clip's samples be moved, not copied.
    for (auto& piece : soundgen::MakeMusicPieces()) sounds.push_back(std::move(piece));
    for (const soundgen::Sound& s : sounds) {
        std::string error;
        if (!soundgen::WriteWav(folder / s.file, s.samples, error)) {
            std::fprintf(stderr, "soundgen: %s\n", error.c_str());
            return 1;
        }
        std::printf("%-24s %6.2f s\n", s.file.c_str(), double(s.samples.size()) / soundgen::SampleRate);
    }
    return 0;
}

#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// A sound clip read from a WAV file: the file's bytes, checked and measured when loaded, and
// decoded for the sound device on first play.
class AudioClip {
public:
    // Null, with the reason in `error`, for a file that cannot be read or is no WAV file.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, std::string name, std::string* error);
    // From WAV bytes already in memory (generated sounds, tests).
    static std::shared_ptr<AudioClip> FromWav(std::vector<uint8_t> bytes, std::string name, std::string* error);

    // The content path it was loaded by ("sounds/Click.wav").
    const std::string& Name() const { return name_; }
    float Length() const { return length_; }  // seconds
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // Unique for the process's life, so that outputs can keep their decoded copies by it.
    uint64_t Id() const { return id_; }

private:
    AudioClip() = default;

    std::string name_;
    std::vector<uint8_t> bytes_;
    float length_ = 0;
    uint64_t id_ = 0;
};

}  // namespace eng

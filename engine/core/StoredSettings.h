#pragma once
// Named float and int values kept between runs, in a JSON file:
//   $BATTLE_SETTINGS_FILE, else ($XDG_CONFIG_HOME or ~/.config)/battle/settings.json.
//
// Every Set and DeleteKey that changes something rewrites the file at once, replacing it in one
// step (see AtomicFile), so nothing set is lost to a crash and an interrupted write leaves the
// previous file readable. A missing file means no values. A file that is not valid JSON is
// reported once (file, line, column), moved aside to `<name>.corrupt` (or `.corrupt.1`, `.2`, ...
// when older ones exist) and the settings start empty; so is one nested too deep or holding a
// number beyond the double range. A file that exists but cannot be read (no permission, not a
// regular file) is reported and left alone byte for byte: the settings start empty and are not
// saved over it. Values the game does not read (other types, other keys) are kept as they are.
//
// Not thread-safe: the game reads and writes its settings on the main thread.
#include <filesystem>
#include <memory>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace eng {

class StoredSettings {
public:
    // The game's settings, from DefaultFilePath(), loaded on first use.
    static StoredSettings& Default();
    static std::filesystem::path DefaultFilePath();

    explicit StoredSettings(std::filesystem::path file);
    ~StoredSettings();
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

    // A stored int reads as a float too; a stored float does not read as an int.
    float GetFloat(std::string_view name, float defaultValue = 0.0f) const;
    int GetInt(std::string_view name, int defaultValue = 0) const;
    // A value that is not finite cannot be stored: it is refused with an error line.
    void SetFloat(std::string_view name, float value);
    void SetInt(std::string_view name, int value);
    bool HasKey(std::string_view name) const;
    void DeleteKey(std::string_view name);

    // Writes the file now. Sets already write; this retries after a failed write.
    bool Save();

    const std::filesystem::path& filePath() const { return file_; }

private:
    void Load();
    bool Write();
    void Changed();

    std::filesystem::path file_;
    std::unique_ptr<nlohmann::json> values_;  // always an object
    bool lastWriteFailed_ = false;
    bool keepFile_ = false;  // the file could not be read: never replace it
};

}  // namespace eng

#pragma once
// Where the game keeps its files, following the XDG base-directory layout:
//   data    $BATTLE_DATA_DIR, else ($XDG_DATA_HOME or ~/.local/share)/battle
//   config  ($XDG_CONFIG_HOME or ~/.config)/battle
//   state   ($XDG_STATE_HOME or ~/.local/state)/battle
//   content $BATTLE_CONTENT_DIR, else the content folder of the source tree the game was built from
// The environment is read on every call, so a test can point a folder elsewhere.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace eng {

class AppPaths {
public:
    static std::filesystem::path DataDir();
    static std::filesystem::path ConfigDir();
    static std::filesystem::path StateDir();
    static std::filesystem::path ContentDir();

    // `path` relative to the data folder, or absolute inside it. Empty when it would name the
    // data folder itself or a place outside it ("..", another absolute path). The check is on
    // the path's text; links inside the data folder are trusted.
    static std::optional<std::filesystem::path> ResolveDataPath(const std::filesystem::path& path);

    // Writes a whole file under the data folder, creating its folders; the file is replaced in
    // one step. False (with the reason in `error`) for paths outside the data folder or a
    // failed write.
    static bool WriteAllBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                              std::string* error = nullptr);

private:
    static std::filesystem::path XdgDir(const char* variable, const char* homeRelativeDefault);
};

}  // namespace eng

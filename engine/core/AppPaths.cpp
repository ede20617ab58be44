/*
 * Works out the game's folders from environment variables, with fallbacks under the user's home,
 * and limits writes to the data folder. The config and state folders come straight from XdgDir;
 * the data folder does so only without its own override. WriteAllBytes passes a path through
 * ResolveDataPath first and hands only the resolved result to AtomicFile.
 */
#include "engine/core/AppPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "engine/core/AtomicFile.h"

namespace eng {

namespace {

constexpr const char* kAppFolder = "battle";

// A variable set to an empty string counts as unset, so callers fall through to their next choice.
const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

// HOME wins over the password database; with neither, paths become relative to the working
// directory.
std::filesystem::path HomeDir() {
    if (const char* home = NonEmptyEnv("HOME")) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir && *result->pw_dir)
        return result->pw_dir;
    return ".";
}

}  // namespace

std::filesystem::path AppPaths::XdgDir(const char* variable, const char* homeRelativeDefault) {
    // Relative values are invalid by the XDG rules and are ignored.
    if (const char* value = NonEmptyEnv(variable); value && std::filesystem::path(value).is_absolute())
        return std::filesystem::path(value) / kAppFolder;
    return HomeDir() / homeRelativeDefault / kAppFolder;
}

std::filesystem::path AppPaths::DataDir() {
    // The override is the data folder itself: kAppFolder is not appended, unlike in XdgDir.
    if (const char* dir = NonEmptyEnv("BATTLE_DATA_DIR")) return dir;
    return XdgDir("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path AppPaths::ConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path AppPaths::StateDir() { return XdgDir("XDG_STATE_HOME", ".local/state"); }

std::filesystem::path AppPaths::ContentDir() {
    if (const char* dir = NonEmptyEnv("BATTLE_CONTENT_DIR")) return dir;
#ifdef BATTLE_CONTENT_DIR
    return BATTLE_CONTENT_DIR;
#else
    return "content";
#endif
}

std::optional<std::filesystem::path> AppPaths::ResolveDataPath(const std::filesystem::path& path) {
    if (path.empty()) return std::nullopt;
    std::filesystem::path root = DataDir().lexically_normal();
    if (!root.has_filename() && root.has_relative_path()) root = root.parent_path();  // "dir/" -> "dir"
    // Normalising first resolves ".." in the text: with root /d/battle, "a/../b" gives /d/battle/b
    // and passes, while "../x" gives /d/x, whose relative form "../x" is refused below.
    const std::filesystem::path full = (path.is_absolute() ? path : root / path).lexically_normal();
    const std::filesystem::path inside = full.lexically_relative(root);
    if (inside.empty() || inside == "." || *inside.begin() == "..") return std::nullopt;
    return full;
}

bool AppPaths::WriteAllBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                             std::string* error) {
    const std::optional<std::filesystem::path> target = ResolveDataPath(path);
    if (!target) {
        if (error)
            *error = "refusing to write '" + path.string() + "': not inside the data folder '" +
                     DataDir().string() + "'";
        return false;
    }
    return AtomicFile::Write(*target, std::as_bytes(bytes), error);
}

}  // namespace eng

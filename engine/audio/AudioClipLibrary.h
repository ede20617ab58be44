#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/scene/AudioClipRef.h"

namespace eng {

// Clips by their content path, each loaded once and kept. A clip that cannot be loaded is
// reported once (an error line naming the file and the reason) and gives null from then on.
// Main thread only.
class AudioClipLibrary {
public:
    // Clips of the game's content folder (AppPaths::ContentDir()).
    static AudioClipLibrary& Default();

    explicit AudioClipLibrary(std::filesystem::path contentRoot);

    // Null for an unset reference or a clip that failed to load.
    std::shared_ptr<const AudioClip> Get(const AudioClipRef& ref);
    std::shared_ptr<const AudioClip> Get(const std::string& path);

    const std::filesystem::path& ContentRoot() const { return root_; }
    // Clips come from another content folder from now on; the clips loaded so far are forgotten
    // (sources holding them keep them).
    void SetContentRoot(std::filesystem::path contentRoot);

private:
    std::filesystem::path root_;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

}  // namespace eng

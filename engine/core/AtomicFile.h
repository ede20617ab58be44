#pragma once
// Replacing a file so that a reader sees either the old contents or the new, never a mix:
// write a temporary file of its own beside it (`<name>.<pid>-<serial>.tmp`, created exclusively,
// so two writers, even in two processes, never share one), flush it to disk, then rename it over
// the old file. Temporaries left by writers that died (their process is gone) are removed after
// the next successful write.
#include <filesystem>
#include <span>
#include <string>

namespace eng {

class AtomicFile {
public:
    // Creates missing parent folders. On failure returns false and, if `error` is given,
    // says what failed; the previous file is left as it was.
    static bool Write(const std::filesystem::path& file, std::span<const std::byte> bytes,
                      std::string* error = nullptr);
    static bool Write(const std::filesystem::path& file, std::string_view text,
                      std::string* error = nullptr);

    static std::filesystem::path TempPathFor(const std::filesystem::path& file, long pid, unsigned serial);
};

}  // namespace eng

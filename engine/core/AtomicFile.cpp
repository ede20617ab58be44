#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace eng {

namespace {

bool Fail(std::string* error, std::string what) {
    if (error) *error = std::move(what);
    return false;
}

std::string Describe(const char* action, const std::filesystem::path& path, int err) {
    return std::string(action) + " '" + path.string() + "': " + std::strerror(err);
}

// Makes the rename itself durable; a folder that cannot be opened or synced is not an error.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::filesystem::path AtomicFile::TempPathFor(const std::filesystem::path& file) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    return temp;
}

bool AtomicFile::Write(const std::filesystem::path& file, std::string_view text, std::string* error) {
    return Write(file, std::as_bytes(std::span(text.data(), text.size())), error);
}

bool AtomicFile::Write(const std::filesystem::path& file, std::span<const std::byte> bytes,
                       std::string* error) {
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) return Fail(error, "cannot create folder '" + folder.string() + "': " + ec.message());
    }

    const std::filesystem::path temp = TempPathFor(file);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, Describe("cannot create", temp, errno));

    const std::byte* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temp.c_str());
            return Fail(error, Describe("cannot write", temp, err));
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(error, Describe("cannot flush", temp, err));
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return Fail(error, Describe("cannot close", temp, err));
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return Fail(error, Describe("cannot replace", file, err));
    }
    SyncFolder(folder);
    return true;
}

}  // namespace eng

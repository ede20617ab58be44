/*
 * Replaces a file by writing a temporary beside it, syncing that and renaming it over the target.
 * Write goes through these steps in a fixed order, and each failure after the temporary is created
 * removes it and reports through Fail. Once the rename has succeeded, the folder sync and the
 * sweep of dead writers' leftovers are best effort and cannot change the result. The sweep
 * recognises leftovers by parsing the names that TempPathFor builds, so the two must change
 * together.
 */
#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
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

// Shared by all threads of the process, so two concurrent writes get different temporary names.
std::atomic<unsigned> nextSerial{0};

// The writer's pid if `name` is one of `file`'s temporaries, else -1.
long TempOwner(const std::string& name, const std::string& fileName) {
    std::string_view rest(name);
    if (!rest.starts_with(fileName + ".") || !rest.ends_with(".tmp")) return -1;
    // The 5 is the dot after the file name plus ".tmp": for "save.dat" and "save.dat.123-7.tmp"
    // this leaves "123-7".
    rest = rest.substr(fileName.size() + 1, rest.size() - fileName.size() - 5);
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return -1;
    long pid = -1;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
    // The digits must reach right up to the dash. Zero and negative pids are refused because kill
    // would take them as process groups.
    if (ec != std::errc() || end != rest.data() + dash || pid <= 0) return -1;
    unsigned serial = 0;
    const auto [end2, ec2] = std::from_chars(rest.data() + dash + 1, rest.data() + rest.size(), serial);
    if (ec2 != std::errc() || end2 != rest.data() + rest.size()) return -1;
    return pid;
}

// Temporaries whose writer's process is gone will never be renamed: remove them. A live
// writer's (this process's among them) is left alone.
void RemoveDeadTemporaries(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    const std::string fileName = file.filename().string();
    std::error_code ec;
    // The error_code overloads end the sweep quietly on a failure instead of throwing after a
    // successful write.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = TempOwner(it->path().filename().string(), fileName);
        // Signal 0 only tests whether the process exists. EPERM means it is alive under another
        // user, so only ESRCH counts as gone.
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
    }
}

}  // namespace

// Appending to the full path keeps the temporary in the target's folder, since rename cannot cross
// file systems.
std::filesystem::path AtomicFile::TempPathFor(const std::filesystem::path& file, long pid, unsigned serial) {
    std::filesystem::path temp = file;
    temp += "." + std::to_string(pid) + "-" + std::to_string(serial) + ".tmp";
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

    // A name no other writer uses: a leftover of an earlier process with this pid makes
    // O_EXCL fail, and the next serial is tried.
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = TempPathFor(file, long(::getpid()), nextSerial.fetch_add(1));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only a name clash is worth another serial; a missing permission, say, would fail the
        // same way each time.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Fail(error, Describe("cannot create", temp, errno));

    const std::byte* data = bytes.data();
    std::size_t left = bytes.size();
    // write may take only part of the data, so the loop advances until nothing is left; empty
    // input skips it and produces an empty file.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // errno is saved before close and unlink can overwrite it. A return of 0 sets no
            // errno, so EIO stands in.
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temp.c_str());
            return Fail(error, Describe("cannot write", temp, err));
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // The contents must reach the disk before the rename, or a crash could leave the new name on
    // incomplete data.
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(error, Describe("cannot flush", temp, err));
    }
    // Some file systems report a delayed write error only at close, so this too must succeed
    // before the old file is replaced.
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
    RemoveDeadTemporaries(file);
    return true;
}

}  // namespace eng

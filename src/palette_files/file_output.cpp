// Output files written beside their target and renamed into place when complete.
#include "palette_files/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const file_calls system_file_calls = {::mkstemp, ::write, ::fsync, ::close, ::rename};
file_calls output_file_calls = system_file_calls;

namespace {

bool copy_string(char* to, std::size_t size, const char* from) {
    const std::size_t length = std::strlen(from);
    if (length >= size) return false;
    std::memcpy(to, from, length + 1);
    return true;
}

mode_t default_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Finds the file that writing name changes: a symbolic link is followed to the file
// it names, so the link itself survives the rename.
bool resolve_target(const char* name, char* target, std::size_t size, struct stat& st, bool& exists) {
    exists = ::stat(name, &st) == 0;
    if (!exists) {
        struct stat link;
        // A link to nothing, or a path through something that is not a directory.
        if (errno != ENOENT || ::lstat(name, &link) == 0) return false;
        return copy_string(target, size, name);
    }
    if (!S_ISREG(st.st_mode)) return false;
    struct stat link;
    if (::lstat(name, &link) == 0 && S_ISLNK(link.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(name, resolved) == nullptr) return false;
        return copy_string(target, size, resolved);
    }
    return copy_string(target, size, name);
}

}  // namespace

bool output_open(output_file& file, const char* name) {
    file = output_file{};
    if (name[0] == '\0') return false;
    struct stat st {};
    bool exists = false;
    if (!resolve_target(name, file.target, sizeof file.target, st, exists)) return false;
    // A file the user could not overwrite in place is not replaced by a rename either.
    if (exists && ::access(file.target, W_OK) != 0) return false;
    file.mode = exists ? (st.st_mode & 07777) : default_file_mode();
    file.keep_owner = exists;
    file.owner = st.st_uid;
    file.group = st.st_gid;

    const char* slash = std::strrchr(file.target, '/');
    const int dir_length = slash ? static_cast<int>(slash - file.target + 1) : 0;
    const char* base = slash ? slash + 1 : file.target;
    const int length =
        std::snprintf(file.temporary, sizeof file.temporary, "%.*s.%s.XXXXXX", dir_length, file.target, base);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof file.temporary) {
        // A name at the path limit leaves no room beside it; use a short one.
        if (std::snprintf(file.temporary, sizeof file.temporary, "%.*s.tinctor.XXXXXX", dir_length,
                          file.target) >= static_cast<int>(sizeof file.temporary))
            return false;
    }
    file.fd = output_file_calls.mkstemp(file.temporary);
    return file.fd >= 0;
}

bool output_commit(output_file& file, const std::uint8_t* data, std::size_t length) {
    bool ok = file.fd >= 0;
    for (std::size_t done = 0; ok && done < length;) {
        const ssize_t n = output_file_calls.write(file.fd, data + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    // Owner and group as far as we may set them; the mode after, as chown can clear set-id bits.
    if (ok && file.keep_owner) (void)!::fchown(file.fd, file.owner, file.group);
    ok = ok && ::fchmod(file.fd, file.mode) == 0;
    ok = ok && output_file_calls.fsync(file.fd) == 0;
    if (file.fd >= 0 && output_file_calls.close(file.fd) != 0) ok = false;
    file.fd = -1;
    ok = ok && output_file_calls.rename(file.temporary, file.target) == 0;
    if (!ok) ::unlink(file.temporary);
    return ok;
}

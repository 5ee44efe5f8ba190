// The file writer on its own: the system calls beneath it made to fail, names at the
// system's limits, what a replaced file keeps, and rewriting a file in place.
#include "palette_files/file_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "file_calls_mock.h"
#include "test_files.h"

namespace {

// The one call made to fail, once it has succeeded `after` times, with `error`.
struct planned_failure {
    std::string call;
    int error = 0;
    int after = 0;
};
planned_failure planned;
int planned_calls_made = 0;
std::vector<std::string> calls_made;  // in order; a directory's flush is "fsync directory"
std::string last_template;            // the name mkstemp was last given
bool refuse_temporary = false;        // mkstemp fails as in a directory the user may not write

bool fails(const std::string& call) {
    calls_made.push_back(call);
    if (call != planned.call || planned_calls_made++ < planned.after) return false;
    errno = planned.error;
    return true;
}

}  // namespace

namespace file_calls_mock {

int mkstemp(char* path_template) {
    last_template = path_template;
    if (refuse_temporary) {
        errno = EACCES;
        return -1;
    }
    return fails("mkstemp") ? -1 : ::mkstemp(path_template);
}
int open(const char* path, int flags) { return fails("open") ? -1 : ::open(path, flags); }
// Never more than 7 bytes at a time, so that every write of a file is cut short.
ssize_t write(int fd, const void* data, std::size_t length) {
    return fails("write") ? -1 : ::write(fd, data, std::min<std::size_t>(length, 7));
}
int ftruncate(int fd, off_t length) { return fails("ftruncate") ? -1 : ::ftruncate(fd, length); }
int fsync(int fd) {
    struct stat st;
    const bool directory = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    return fails(directory ? "fsync directory" : "fsync") ? -1 : ::fsync(fd);
}
int close(int fd) {
    if (!fails("close")) return ::close(fd);
    const int error = errno;
    ::close(fd);  // closed all the same, as after a failed flush on close
    errno = error;
    return -1;
}
int rename(const char* from, const char* to) { return fails("rename") ? -1 : ::rename(from, to); }

}  // namespace file_calls_mock

namespace {

const std::vector<std::uint8_t> old_bytes = {1, 2, 3};
const std::vector<std::uint8_t> new_bytes(40, 0x2A);

ino_t inode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

class FileOutput : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    // Nothing planned to fail, no call made yet.
    static void reset() {
        planned = {};
        planned_calls_made = 0;
        calls_made.clear();
        refuse_temporary = false;
    }
    // Writes new_bytes to name; true when the writer reports success.
    static bool save(const std::string& name) {
        output_file file;
        if (!output_open(file, name.c_str())) return false;
        return output_commit(file, new_bytes.data(), new_bytes.size());
    }
    scratch_dir dir;
};

}  // namespace

TEST_F(FileOutput, AFailureBeforeTheRenameLeavesTheOldFileAndNoTemporary) {
    const planned_failure failures[] = {
        {"mkstemp", ENOSPC, 0}, {"write", ENOSPC, 0}, {"write", ENOSPC, 2},  // cut short after 14 bytes
        {"fsync", EIO, 0},      {"close", EDQUOT, 0}, {"rename", EIO, 0},
    };
    for (const auto& failure : failures) {
        for (const char* name : {"keep.pal", "new.pal"}) {
            SCOPED_TRACE(failure.call + " after " + std::to_string(failure.after) + ", " + name);
            write_bytes(dir / "keep.pal", old_bytes);
            reset();
            planned = failure;
            EXPECT_FALSE(save(dir / name));
            EXPECT_EQ(planned_calls_made, failure.after + 1);  // the failure did happen
            EXPECT_EQ(read_bytes(dir / "keep.pal"), old_bytes);
            EXPECT_EQ(dir.entries(), (std::vector<std::string>{"keep.pal"}));
        }
    }
}

TEST_F(FileOutput, TheFileIsFlushedBeforeTheRenameAndTheDirectoryAfter) {
    write_bytes(dir / "keep.pal", old_bytes);
    for (const char* name : {"keep.pal", "new.pal"}) {
        reset();
        ASSERT_TRUE(save(dir / name)) << name;
        EXPECT_EQ(read_bytes(dir / name), new_bytes) << name;  // six short writes
        const auto at = [&](const char* call) {
            return std::find(calls_made.begin(), calls_made.end(), call) - calls_made.begin();
        };
        EXPECT_LT(at("fsync"), at("rename")) << name;
        EXPECT_LT(at("rename"), at("fsync directory")) << name;
        EXPECT_LT(at("fsync directory"), static_cast<long>(calls_made.size())) << name;
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"keep.pal", "new.pal"}));

    // The bytes are in place by then, but the save may not last: it is reported. A file
    // system that cannot flush a directory does not fail it.
    reset();
    planned = {"fsync directory", EIO, 0};
    EXPECT_FALSE(save(dir / "keep.pal"));
    reset();
    planned = {"fsync directory", EINVAL, 0};
    EXPECT_TRUE(save(dir / "keep.pal"));
}

TEST_F(FileOutput, NamesUpToTheLongestTheDirectoryTakesAreSaved) {
    const long name_max = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(name_max, 8);
    const auto longest = static_cast<std::size_t>(name_max);
    std::string accented;  // two-byte characters, so that a cut can fall inside one
    while (accented.size() + 2 <= longest) accented += "\xC3\xA9";
    accented.resize(longest, 'x');
    const std::string names[] = {std::string(longest - 7, 'n'), std::string(longest, 'n'), accented};
    for (const auto& name : names) {
        for (bool existing : {false, true}) {
            SCOPED_TRACE(std::to_string(name.size()) + " bytes" + (existing ? ", replaced" : ", new"));
            if (existing) write_bytes(dir / name, old_bytes);
            ASSERT_TRUE(save(dir / name));
            EXPECT_EQ(read_bytes(dir / name), new_bytes);
            EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
            const std::string temporary = last_template.substr(dir.path().size() + 1);
            EXPECT_LE(temporary.size(), longest);
            EXPECT_EQ(temporary.substr(0, 2), "." + name.substr(0, 1));
            EXPECT_EQ(temporary.substr(temporary.size() - 7), ".XXXXXX");
            // Cut between characters: what is left of the name ends in a whole one.
            const std::string kept = temporary.substr(1, temporary.size() - 8);
            EXPECT_EQ(kept, name.substr(0, kept.size()));
            EXPECT_FALSE(kept.size() < name.size() &&
                         (static_cast<unsigned char>(name[kept.size()]) & 0xC0) == 0x80);
            std::filesystem::remove(dir / name);
        }
    }
}

TEST_F(FileOutput, APathWithNoRoomBesideItIsRewrittenInPlace) {
    // A directory whose path leaves two bytes for a name: no temporary name fits.
    const std::string sub = path_of_length(dir, PATH_MAX - 4);
    ASSERT_TRUE(std::filesystem::create_directory(sub));
    const std::string target = sub + "/ab";
    ASSERT_EQ(target.size(), static_cast<std::size_t>(PATH_MAX - 1));
    write_bytes(target, old_bytes);
    const ino_t inode = inode_of(target);
    EXPECT_TRUE(save(target));
    EXPECT_EQ(read_bytes(target), new_bytes);
    EXPECT_EQ(inode_of(target), inode);
    EXPECT_FALSE(save(sub + "/cd"));  // a new file has nothing to rewrite
    EXPECT_FALSE(std::filesystem::exists(sub + "/cd"));
}

TEST_F(FileOutput, WhereTheDirectoryRefusesTheTemporaryOrTheRenameTheFileIsRewrittenInPlace) {
    const planned_failure refusals[] = {
        {"mkstemp", EACCES}, {"mkstemp", EPERM}, {"rename", EPERM}, {"rename", EBUSY}};
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.call + " " + std::to_string(refusal.error));
        write_bytes(dir / "keep.pal", old_bytes);
        ::chmod((dir / "keep.pal").c_str(), 0604);
        const ino_t inode = inode_of(dir / "keep.pal");
        reset();
        planned = refusal;
        EXPECT_TRUE(save(dir / "keep.pal"));
        EXPECT_EQ(read_bytes(dir / "keep.pal"), new_bytes);
        EXPECT_EQ(inode_of(dir / "keep.pal"), inode);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"keep.pal"}));
        EXPECT_EQ(std::filesystem::status(dir / "keep.pal").permissions(), std::filesystem::perms(0604));
        // A new name has no file to rewrite.
        reset();
        planned = refusal;
        EXPECT_FALSE(save(dir / "new.pal"));
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"keep.pal"}));
    }
}

TEST_F(FileOutput, EveryFailureWhileRewritingInPlaceIsReported) {
    const planned_failure failures[] = {
        {"open", EACCES, 0}, {"ftruncate", EIO, 0}, {"write", ENOSPC, 1},
        {"fsync", EIO, 0},   {"close", EIO, 0},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.call);
        write_bytes(dir / "keep.pal", old_bytes);
        reset();
        refuse_temporary = true;
        planned = failure;
        EXPECT_FALSE(save(dir / "keep.pal"));
        EXPECT_EQ(planned_calls_made, failure.after + 1);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"keep.pal"}));
    }
}

TEST_F(FileOutput, AReplacedFileKeepsItsAclAndExtendedAttributes) {
    const std::string file = dir / "keep.pal";
    write_bytes(file, old_bytes);
    const std::string setfacl = "setfacl -m u:nobody:rw- '" + file + "' 2>/dev/null";
    if (std::system(setfacl.c_str()) != 0)
        GTEST_SKIP() << "setfacl is missing or this file system has no ACLs";
    ::chmod(file.c_str(), 0620);  // the group bits are the ACL's mask: w only
    const auto mode = std::filesystem::status(file).permissions();
    if (::setxattr(file.c_str(), "user.tinctor", "kept", 4, 0) != 0)
        GTEST_SKIP() << "this file system takes no user attributes";
    const auto attribute = [](const std::string& path, const char* name) {
        std::vector<char> value(256);
        const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
        value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return value;
    };
    const auto acl = attribute(file, "system.posix_acl_access");
    ASSERT_FALSE(acl.empty());
    const ino_t inode = inode_of(file);

    ASSERT_TRUE(save(file));
    EXPECT_NE(inode_of(file), inode);  // replaced, not rewritten
    EXPECT_EQ(attribute(file, "system.posix_acl_access"), acl);
    EXPECT_EQ(attribute(file, "user.tinctor"), (std::vector<char>{'k', 'e', 'p', 't'}));
    EXPECT_EQ(std::filesystem::status(file).permissions(), mode);

    // A file without an ACL gets none from the default ACL of its directory.
    write_bytes(dir / "plain.pal", old_bytes);
    const std::string default_acl = "setfacl -d -m u:nobody:rwx '" + dir.path() + "'";
    ASSERT_EQ(std::system(default_acl.c_str()), 0);
    ASSERT_TRUE(save(dir / "plain.pal"));
    EXPECT_TRUE(attribute(dir / "plain.pal", "system.posix_acl_access").empty());
    ASSERT_TRUE(save(dir / "fresh.pal"));  // while a new file takes it, as any file made there
    EXPECT_FALSE(attribute(dir / "fresh.pal", "system.posix_acl_access").empty());
}

TEST(ScratchDir, AFailedMkdtempFailsTheTestWithTheReason) {
    scratch_dir outer;
    // A temporary directory so deep that no name fits under it.
    const std::string deep = path_of_length(outer, PATH_MAX - 10);
    ASSERT_TRUE(std::filesystem::create_directory(deep));
    const char* saved = std::getenv("TMPDIR");
    const std::string old_tmpdir = saved ? saved : "";
    ::setenv("TMPDIR", deep.c_str(), 1);
    try {
        scratch_dir inner;
        ADD_FAILURE() << "made " << inner.path();
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::filename_too_long);
        EXPECT_NE(std::string(e.what()).find("cannot make a scratch directory " + deep), std::string::npos);
    }
    if (saved)
        ::setenv("TMPDIR", old_tmpdir.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

#include "storage/ZipUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/Settings.h"
#include "engine/Worker.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* LOG_PREFIX = "[ZipUtility.UnZip]: ";
constexpr size_t COPY_BLOCK = 1 << 20;
// Error code of an entry refused for its name or for what is in its way on disk.
constexpr int REFUSED = -2;
// A file is written under its name with this suffix, then renamed into place.
constexpr const char* TEMP_SUFFIX = ".qmpart";
constexpr size_t NAME_LIMIT = 255;   // bytes of one path component (NAME_MAX)
constexpr size_t PATH_LIMIT = 4096;  // bytes of a whole path with its end (PATH_MAX)
// Deflate tops out near 1000:1 and real story files stay far below 20:1, so an
// entry past its floor, or an archive past its own, that inflates more than
// MAX_RATIO times is a bomb. Below the floors a quiet sound or a blank picture
// may compress that well and does no harm.
constexpr uint64_t ENTRY_RATIO_FLOOR = 4 << 20;
constexpr uint64_t ARCHIVE_RATIO_FLOOR = 32 << 20;
constexpr uint64_t MAX_RATIO = 200;
constexpr int64_t DEFAULT_MAX_EXPANDED = int64_t(1) << 30;
// What an archive handle of the zip library holds per entry (measured: about
// 15 MiB for 20,000 entries), and what the helpers' handles may take together.
constexpr size_t HANDLE_BYTES_PER_ENTRY = 768;
constexpr size_t HELPER_HANDLES_BUDGET = 16 << 20;

std::string ErrnoText(int error) {
    return std::strerror(error);
}

engine::Error ZipError(const std::string& what, zip_error_t* error) {
    return engine::Error{zip_error_code_zip(error), what + ": " + zip_error_strerror(error)};
}

struct ArchiveCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

engine::Result<Archive> OpenArchiveFile(const std::string& path, const std::string& password) {
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        auto failure = ZipError("cannot open archive " + path, &error);
        zip_error_fini(&error);
        return failure;
    }
    if (!password.empty()) zip_set_default_password(za, password.c_str());
    return Archive(za);
}

engine::Result<Archive> OpenSource(zip_source_t* source, zip_error_t& error, const std::string& password) {
    zip_t* za = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!za) {
        zip_source_free(source);
        auto failure = ZipError("cannot open archive", &error);
        zip_error_fini(&error);
        return failure;
    }
    zip_error_fini(&error);
    if (!password.empty()) zip_set_default_password(za, password.c_str());
    return Archive(za);
}

uint64_t SaturatedAdd(uint64_t a, uint64_t b);

// Reads `length` bytes at `at` of an archive; false when they are not all there.
using ReadAt = std::function<bool(uint64_t at, void* out, size_t length)>;

uint32_t Get16(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}
uint32_t Get32(const unsigned char* p) {
    return Get16(p) | Get16(p + 2) << 16;
}
uint64_t Get64(const unsigned char* p) {
    return static_cast<uint64_t>(Get32(p)) | static_cast<uint64_t>(Get32(p + 4)) << 32;
}

constexpr uint32_t LOCAL_SIGNATURE = 0x04034b50;
constexpr uint32_t CENTRAL_SIGNATURE = 0x02014b50;
constexpr uint32_t END_SIGNATURE = 0x06054b50;
constexpr uint32_t END64_LOCATOR_SIGNATURE = 0x07064b50;
constexpr uint32_t END64_SIGNATURE = 0x06064b50;
constexpr size_t END_LENGTH = 22;
constexpr size_t CENTRAL_LENGTH = 46;
constexpr size_t LOCAL_LENGTH = 30;
// A central directory of 20,000 entries takes about 2 MiB.
constexpr uint64_t MAX_CENTRAL_DIRECTORY = 64 << 20;

// Where the end record starts in `tail` (the archive's last bytes): the last one whose
// comment reaches the end; else, when `loose`, the last one at all; else -1.
int64_t FindEndRecord(const std::vector<unsigned char>& tail, bool loose) {
    int64_t last = -1;
    for (int64_t i = static_cast<int64_t>(tail.size()) - static_cast<int64_t>(END_LENGTH); i >= 0; --i) {
        const unsigned char* p = &tail[static_cast<size_t>(i)];
        if (Get32(p) != END_SIGNATURE) continue;
        if (static_cast<uint64_t>(i) + END_LENGTH + Get16(p + 20) == tail.size()) return i;
        if (last < 0) last = i;
    }
    return loose ? last : -1;
}

// Refuses an archive whose entries share bytes: central records pointing into
// one another's data (or into the central directory) let a small archive
// expand many times over while each entry looks harmless, and entries that
// reach past the archive's end announce sizes it cannot hold. Read from the
// archive's own records, before the zip library sees it; what the library
// would refuse anyway (no end record) is left to it.
engine::Status CheckLayout(const ReadAt& read, uint64_t size) {
    if (size < END_LENGTH) return engine::Success();
    const uint64_t tailLength = std::min<uint64_t>(size, END_LENGTH + 0xFFFF);
    std::vector<unsigned char> tail(static_cast<size_t>(tailLength));
    if (!read(size - tailLength, tail.data(), tail.size())) return engine::Failure("cannot read the archive");
    const int64_t end = FindEndRecord(tail, true);
    if (end < 0) return engine::Success();
    const unsigned char* e = &tail[static_cast<size_t>(end)];
    uint64_t cdSize = Get32(e + 12), cdOffset = Get32(e + 16);
    const uint64_t endAt = size - tailLength + static_cast<uint64_t>(end);
    unsigned char locator[20];
    if (endAt >= sizeof locator && read(endAt - sizeof locator, locator, sizeof locator) &&
        Get32(locator) == END64_LOCATOR_SIGNATURE) {
        unsigned char end64[56];
        const uint64_t at = Get64(locator + 8);
        if (at <= size - sizeof end64 && read(at, end64, sizeof end64) && Get32(end64) == END64_SIGNATURE) {
            cdSize = Get64(end64 + 40);
            cdOffset = Get64(end64 + 48);
        }
    }
    if (cdOffset > size || cdSize > size - cdOffset)
        return engine::Failure("the central directory lies outside the archive");
    if (cdSize > MAX_CENTRAL_DIRECTORY)
        return engine::Failure("the central directory takes " + std::to_string(cdSize) + " bytes");
    std::vector<unsigned char> cd(static_cast<size_t>(cdSize));
    if (!cd.empty() && !read(cdOffset, cd.data(), cd.size()))
        return engine::Failure("cannot read the central directory");

    struct Range {
        uint64_t begin, end;
        size_t entry;  // in central directory order; SIZE_MAX: the central directory itself
    };
    std::vector<Range> ranges;
    uint64_t declared = 0;
    size_t at = 0;
    for (size_t index = 0; at + CENTRAL_LENGTH <= cd.size() && Get32(&cd[at]) == CENTRAL_SIGNATURE; ++index) {
        const unsigned char* c = &cd[at];
        uint64_t compressed = Get32(c + 20), uncompressed = Get32(c + 24), offset = Get32(c + 42);
        const size_t nameLength = Get16(c + 28), extraLength = Get16(c + 30), commentLength = Get16(c + 32);
        if (at + CENTRAL_LENGTH + nameLength + extraLength + commentLength > cd.size())
            return engine::Failure("the central directory is cut short");
        // Sizes and offset too large for their fields stand in the zip64 extra field, in this order.
        const unsigned char* extra = c + CENTRAL_LENGTH + nameLength;
        for (size_t x = 0; x + 4 <= extraLength;) {
            const uint32_t id = Get16(extra + x), length = Get16(extra + x + 2);
            if (x + 4 + length > extraLength) break;
            if (id == 0x0001) {
                const unsigned char* v = extra + x + 4;
                size_t left = length;
                auto next = [&](uint64_t& field) {
                    if (field != 0xFFFFFFFFu || left < 8) return;
                    field = Get64(v);
                    v += 8;
                    left -= 8;
                };
                next(uncompressed);
                next(compressed);
                next(offset);
            }
            x += 4 + length;
        }
        unsigned char local[LOCAL_LENGTH];
        if (offset > size - std::min<uint64_t>(size, LOCAL_LENGTH) || !read(offset, local, sizeof local) ||
            Get32(local) != LOCAL_SIGNATURE)
            return engine::Failure("entry " + std::to_string(index) +
                                   " has no local header where its record points");
        const uint64_t dataStart = offset + LOCAL_LENGTH + Get16(local + 26) + Get16(local + 28);
        if (compressed > size || dataStart > size - compressed)
            return engine::Failure("entry " + std::to_string(index) + " reaches past the archive's end");
        declared = SaturatedAdd(declared, compressed);
        ranges.push_back({offset, dataStart + compressed, index});
        at += CENTRAL_LENGTH + nameLength + extraLength + commentLength;
    }
    if (declared > size)
        return engine::Failure("the entries declare " + std::to_string(declared) +
                               " compressed bytes in an archive of " + std::to_string(size));
    if (cdSize > 0) ranges.push_back({cdOffset, cdOffset + cdSize, SIZE_MAX});
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    auto name = [](size_t entry) {
        return entry == SIZE_MAX ? std::string("the central directory") : "entry " + std::to_string(entry);
    };
    for (size_t i = 1; i < ranges.size(); ++i) {
        const Range& before = ranges[i - 1];
        if (ranges[i].begin < before.end)
            return engine::Failure("overlapping entries: " + name(ranges[i].entry) +
                                   " lies inside the bytes of " + name(before.entry));
    }
    return engine::Success();
}

ReadAt MemoryReader(const void* data, size_t size) {
    return [data, size](uint64_t at, void* out, size_t length) {
        if (at > size || length > size - at) return false;
        std::memcpy(out, static_cast<const char*>(data) + at, length);
        return true;
    };
}

ReadAt DescriptorReader(int fd) {
    return [fd](uint64_t at, void* out, size_t length) {
        auto* p = static_cast<char*>(out);
        while (length > 0) {
            const ssize_t n = ::pread(fd, p, length, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            at += static_cast<uint64_t>(n);
            length -= static_cast<size_t>(n);
        }
        return true;
    };
}

engine::Status CheckLayoutOfFile(const std::string& path, uint64_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return engine::Success();  // the library says why it cannot open it
    struct stat st;
    engine::Status result = engine::Success();
    if (::fstat(fd, &st) == 0) {
        size = static_cast<uint64_t>(st.st_size);
        result = CheckLayout(DescriptorReader(fd), size);
    }
    ::close(fd);
    return result;
}

// libzip reads 0 bytes from a buffer or a stream as an archive without
// entries, but a file of 0 bytes as no archive at all; a package of 0 bytes is
// a failed download, so every form refuses it as the file form does.
engine::Error EmptyArchive() {
    return engine::Error{ZIP_ER_NOZIP, "cannot open archive: Not a zip archive (0 bytes)"};
}

// The buffer must outlive the archive.
engine::Result<Archive> OpenArchiveBuffer(const void* data, size_t size, const std::string& password) {
    if (size == 0) return EmptyArchive();
    if (auto layout = CheckLayout(MemoryReader(data, size), size); !layout) return layout.Err();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    if (!source) {
        auto failure = ZipError("cannot read archive", &error);
        zip_error_fini(&error);
        return failure;
    }
    return OpenSource(source, error, password);
}

// An archive read from a seekable stream, from where the stream stands to its
// end, through a source that seeks and reads only what libzip asks for.
struct StreamSource {
    std::istream* in = nullptr;
    std::streamoff base = 0;
    uint64_t length = 0;
    uint64_t position = 0;
    zip_error_t error;

    static zip_int64_t Callback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto* self = static_cast<StreamSource*>(user);
        switch (command) {
            case ZIP_SOURCE_OPEN:
                self->position = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                const uint64_t left = self->length - std::min(self->length, self->position);
                const uint64_t want = std::min<uint64_t>(length, left);
                if (want == 0) return 0;
                self->in->clear();
                self->in->seekg(self->base + static_cast<std::streamoff>(self->position));
                self->in->read(static_cast<char*>(data), static_cast<std::streamsize>(want));
                const std::streamsize got = self->in->gcount();
                if (self->in->bad() || got <= 0) {
                    zip_error_set(&self->error, ZIP_ER_READ, EIO);
                    return -1;
                }
                self->position += static_cast<uint64_t>(got);
                return got;
            }
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->size = self->length;
                st->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_SEEK: {
                zip_int64_t at =
                    zip_source_seek_compute_offset(self->position, self->length, data, length, &self->error);
                if (at < 0) return -1;
                self->position = static_cast<uint64_t>(at);
                return 0;
            }
            case ZIP_SOURCE_TELL:
                return static_cast<zip_int64_t>(self->position);
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self->error, data, length);
            case ZIP_SOURCE_FREE:
                zip_error_fini(&self->error);
                delete self;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(
                    ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
                    ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
            default:
                zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }
};

// A stream's archive, never held in memory whole: a seekable stream is read
// where libzip needs it; any other is first copied to an unnamed temporary
// file. `total` gets the archive's length in bytes. The stream must outlive the archive.
engine::Result<Archive> OpenArchiveStream(std::istream& in, const std::string& password, uint64_t& total) {
    zip_error_t error;
    zip_error_init(&error);
    const std::streamoff base = in.tellg();
    if (base >= 0 && in.seekg(0, std::ios::end)) {
        const std::streamoff end = in.tellg();
        in.seekg(base);
        if (end >= base && in) {
            if (end == base) return EmptyArchive();
            const uint64_t length = static_cast<uint64_t>(end - base);
            auto layout = CheckLayout(
                [&in, base, length](uint64_t at, void* out, size_t count) {
                    if (at > length || count > length - at) return false;
                    in.clear();
                    in.seekg(base + static_cast<std::streamoff>(at));
                    in.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
                    return !in.bad() && in.gcount() == static_cast<std::streamsize>(count);
                },
                length);
            in.clear();
            in.seekg(base);
            if (!layout) return layout.Err();
            auto* source = new StreamSource();
            source->in = &in;
            source->base = base;
            source->length = static_cast<uint64_t>(end - base);
            zip_error_init(&source->error);
            total = source->length;
            zip_source_t* zs = zip_source_function_create(&StreamSource::Callback, source, &error);
            if (!zs) {
                zip_error_fini(&source->error);
                delete source;
                auto failure = ZipError("cannot read archive", &error);
                zip_error_fini(&error);
                return failure;
            }
            return OpenSource(zs, error, password);
        }
    }
    in.clear();
    std::FILE* spool = std::tmpfile();
    if (!spool) {
        zip_error_fini(&error);
        return engine::Error{errno, "cannot read the archive stream: no temporary file: " + ErrnoText(errno)};
    }
    std::vector<char> block(COPY_BLOCK);
    total = 0;
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const size_t got = static_cast<size_t>(in.gcount());
        if (got > 0 && std::fwrite(block.data(), 1, got, spool) != got) {
            std::fclose(spool);
            zip_error_fini(&error);
            return engine::Error{-1, "cannot read the archive stream: the temporary file cannot be written"};
        }
        total += got;
    }
    if (in.bad() || std::fflush(spool) != 0) {
        std::fclose(spool);
        zip_error_fini(&error);
        return engine::Error{-1, "cannot read the archive stream"};
    }
    if (total == 0) {
        std::fclose(spool);
        zip_error_fini(&error);
        return EmptyArchive();
    }
    if (auto layout = CheckLayout(DescriptorReader(fileno(spool)), total); !layout) {
        std::fclose(spool);
        zip_error_fini(&error);
        return layout.Err();
    }
    std::rewind(spool);
    zip_source_t* zs = zip_source_filep_create(spool, 0, -1, &error);  // closes the file when freed
    if (!zs) {
        std::fclose(spool);
        auto failure = ZipError("cannot read archive", &error);
        zip_error_fini(&error);
        return failure;
    }
    return OpenSource(zs, error, password);
}

struct Entry {
    zip_uint64_t index = 0;
    std::string name;      // as stored
    std::string relative;  // where it lands under the target; empty: the target itself
    bool isDirectory = false;
    uint64_t size = 0;
    uint64_t compressedSize = 0;
    std::string refusal;  // why it may not be extracted, if so
};

// Backslashes count as separators so an archive made elsewhere cannot sneak a
// parent step past us.
std::string Normalised(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

// The landing path of an entry name, or a refusal. Decided on the text alone:
// what is already on disk is checked step by step while writing.
std::string CheckRelative(const std::string& name, std::string& relative) {
    if (name.empty()) return "";
    if (name.front() == '/') return "absolute path";
    if (name.size() >= 2 && name[1] == ':') return "absolute path";
    std::string cleaned;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return "parent-directory segment";
        if (part.size() > NAME_LIMIT) return "name too long";
        if (!cleaned.empty()) cleaned += '/';
        cleaned += part;
    }
    relative = cleaned;
    return "";
}

bool IsSymlinkEntry(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
    if (opsys != ZIP_OPSYS_UNIX) return false;
    return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The forms that drop the archive's top folder check the whole name first, so
// ".." or an absolute name can never pass for the folder that is dropped.
std::string Landing(const std::string& stored, bool dropTopFolder, std::string& relative) {
    const std::string name = Normalised(stored);
    std::string whole;
    if (auto refusal = CheckRelative(name, whole); !refusal.empty()) return refusal;
    if (!dropTopFolder) {
        relative = whole;
        return "";
    }
    auto slash = name.find('/');
    if (slash == std::string::npos) {
        relative = whole;
        return "";
    }
    size_t rest = name.find_first_not_of('/', slash);
    return CheckRelative(rest == std::string::npos ? "" : name.substr(rest), relative);
}

// The refusals that follow from where an entry lands (its name checked already).
void CheckLanding(Entry& entry, const std::string& target) {
    if (entry.refusal.empty() && entry.relative.empty() && !entry.isDirectory) entry.refusal = "no file name";
    if (entry.refusal.empty() && !entry.isDirectory) {
        // The file is written under its name plus TEMP_SUFFIX first.
        auto slash = entry.relative.rfind('/');
        size_t last = entry.relative.size() - (slash == std::string::npos ? 0 : slash + 1);
        if (last + std::strlen(TEMP_SUFFIX) > NAME_LIMIT) entry.refusal = "name too long";
    }
    if (entry.refusal.empty() &&
        target.size() + 1 + entry.relative.size() + std::strlen(TEMP_SUFFIX) >= PATH_LIMIT)
        entry.refusal = "path too long";
}

engine::Result<std::vector<Entry>> ListEntries(zip_t* za, bool dropTopFolder, const std::string& target) {
    std::vector<Entry> entries;
    zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0) return engine::Error{-1, "cannot read the archive's entries"};
    entries.reserve(static_cast<size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            return engine::Error{-1, std::string("cannot read entry: ") + zip_strerror(za)};
        Entry entry;
        entry.index = static_cast<zip_uint64_t>(i);
        entry.name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "";
        entry.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        entry.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        entry.isDirectory = !entry.name.empty() && (entry.name.back() == '/' || entry.name.back() == '\\');
        entry.refusal = Landing(entry.name, dropTopFolder, entry.relative);
        if (entry.refusal.empty() && IsSymlinkEntry(za, entry.index)) entry.refusal = "symbolic link";
        CheckLanding(entry, target);
        entries.push_back(std::move(entry));
    }
    return entries;
}

fs::path ExistingAncestor(fs::path path) {
    std::error_code ec;
    while (!path.empty() && !fs::exists(path, ec)) {
        if (path == path.parent_path()) break;
        path = path.parent_path();
    }
    return path.empty() ? fs::path(".") : path;
}

uint64_t SaturatedAdd(uint64_t a, uint64_t b) {
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

// The size of the regular file an entry would replace (0 when there is none).
uint64_t ReplacedSize(const fs::path& target, const Entry& entry) {
    struct stat st;
    if (!entry.refusal.empty() || ::lstat((target / entry.relative).c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

// Refuses an archive whose files would not fit the free space of the target's
// disk. A file that replaces one already there needs only its growth, but its
// new copy sits beside the old one until the rename, so the largest such
// overlap counts too.
engine::Status CheckSpace(const std::vector<Entry>& entries, const fs::path& target) {
    uint64_t total = 0;
    for (auto& entry : entries) {
        if (entry.isDirectory) continue;
        if (entry.size > UINT64_MAX - total) return engine::Failure("the archive's sizes overflow");
        total += entry.size;
    }
    std::error_code ec;
    auto space = fs::space(ExistingAncestor(target), ec);
    if (ec) return engine::Success();  // no figure to compare with; the writes will tell
    if (total <= space.available) return engine::Success();
    uint64_t needed = 0, overlap = 0;
    for (auto& entry : entries) {
        if (entry.isDirectory) continue;
        const uint64_t replaced = ReplacedSize(target, entry);
        if (entry.size > replaced) needed = SaturatedAdd(needed, entry.size - replaced);
        overlap = std::max(overlap, std::min(entry.size, replaced));
    }
    needed = SaturatedAdd(needed, overlap);
    if (needed > space.available)
        return engine::Failure("the archive needs " + std::to_string(needed) + " bytes but only " +
                               std::to_string(space.available) + " are free");
    return engine::Success();
}

// Refuses a zip bomb before anything is written: more expansion in total than
// the bound allows, or an entry, or the archive as a whole, inflating far past
// what real content does.
engine::Status CheckExpansion(const std::vector<Entry>& entries, uint64_t maxExpanded,
                              uint64_t archiveBytes) {
    uint64_t total = 0, compressed = 0;
    for (auto& entry : entries) {
        if (entry.isDirectory) continue;
        if (entry.size > ENTRY_RATIO_FLOOR &&
            entry.size / std::max<uint64_t>(1, entry.compressedSize) > MAX_RATIO)
            return engine::Failure("entry \"" + entry.name + "\" refused (it expands from " +
                                   std::to_string(entry.compressedSize) + " to " +
                                   std::to_string(entry.size) + " bytes)");
        total = SaturatedAdd(total, entry.size);
        compressed = SaturatedAdd(compressed, entry.compressedSize);
    }
    if (total > maxExpanded)
        return engine::Failure("the archive expands to " + std::to_string(total) +
                               " bytes, over the limit of " + std::to_string(maxExpanded));
    // What the entries declare is only their word: the archive's real size is what expands.
    if (compressed > archiveBytes)
        return engine::Failure("the entries declare " + std::to_string(compressed) +
                               " compressed bytes in an archive of " + std::to_string(archiveBytes));
    // With the declared sizes within the archive's real size, this bounds the expansion against both.
    if (total > ARCHIVE_RATIO_FLOOR && total / std::max<uint64_t>(1, compressed) > MAX_RATIO)
        return engine::Failure("the archive refused (it expands from " + std::to_string(compressed) + " to " +
                               std::to_string(total) + " bytes)");
    return engine::Success();
}

// An owned file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() { Reset(); }
    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release() { return std::exchange(fd_, -1); }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

bool WriteAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Writes entries under the target through directory descriptors: every folder
// on the way is opened without following links, the temporary file is created
// exclusively and without following links, and the rename never replaces a
// link, so nothing already on disk can steer a write out of the target.
class Extractor {
public:
    Extractor(zip_t* za, fs::path target) : za_(za), target_(std::move(target)) {}

    engine::Status Prepare() {
        std::error_code ec;
        fs::create_directories(target_, ec);
        root_ = Fd(::open(target_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!root_)
            return engine::Failure("cannot create " + target_.string() + ": " +
                                   (ec ? ec.message() : ErrnoText(errno)));
        return engine::Success();
    }

    engine::Status MakeDirectory(const Entry& entry) {
        if (!entry.refusal.empty()) return Refused(entry);
        auto dir = OpenDirectory(entry, entry.relative);
        if (!dir) return dir.Err();
        return engine::Success();
    }

    // onBlock receives the bytes written so far for this entry.
    engine::Status ExtractFile(const Entry& entry, const std::function<void(uint64_t)>& onBlock = {}) {
        if (!entry.refusal.empty()) return Refused(entry);
        auto slash = entry.relative.rfind('/');
        const std::string parent = slash == std::string::npos ? "" : entry.relative.substr(0, slash);
        const std::string name =
            slash == std::string::npos ? entry.relative : entry.relative.substr(slash + 1);
        auto dir = OpenDirectory(entry, parent);
        if (!dir) return dir.Err();
        const int dirFd = dir.Value();

        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(za_, entry.index, 0));
        if (!in) return engine::Failure("cannot read entry " + entry.name + ": " + zip_strerror(za_));
        const std::string temp = name + TEMP_SUFFIX;
        auto status = Copy(in.get(), dirFd, temp, entry, onBlock);
        if (status) status = PutInPlace(dirFd, temp, name, entry, freshDir_);
        if (!status) ::unlinkat(dirFd, temp.c_str(), 0);
        return status;
    }

    // A file written piece by piece by its caller (the streamed form), created
    // exclusively. It is written under its own name: the streamed form writes
    // into a folder of its own that is thrown away whole unless every entry
    // checked out, so no half-written file is ever seen under the story's
    // name, and a rename per file would be spent for nothing.
    struct OutFile {
        int dirFd = -1;
        Fd fd;
        std::string temp, name;
        bool freshDir = false;
    };
    engine::Status Create(const Entry& entry, OutFile& out) {
        if (!entry.refusal.empty()) return Refused(entry);
        auto slash = entry.relative.rfind('/');
        const std::string parent = slash == std::string::npos ? "" : entry.relative.substr(0, slash);
        out.name = slash == std::string::npos ? entry.relative : entry.relative.substr(slash + 1);
        auto dir = OpenDirectory(entry, parent);
        if (!dir) return dir.Err();
        out.dirFd = dir.Value();
        out.freshDir = freshDir_;
        out.temp = out.name;
        return CreateTemp(out.dirFd, out.temp, entry, out.fd);
    }
    engine::Status Write(OutFile& out, const Entry& entry, const char* data, size_t length) {
        if (!WriteAll(out.fd.Get(), data, length))
            return engine::Failure("cannot write " + Shown(entry.relative) + ": " + ErrnoText(errno));
        return engine::Success();
    }
    engine::Status Commit(OutFile& out, const Entry& entry) {
        engine::Status status = engine::Success();
        if (::close(out.fd.Release()) != 0)
            status = engine::Failure("cannot write " + Shown(entry.relative) + ": " + ErrnoText(errno));
        if (!status) ::unlinkat(out.dirFd, out.temp.c_str(), 0);
        out.dirFd = -1;
        return status;
    }
    void Discard(OutFile& out) {
        if (out.dirFd < 0) return;
        out.fd.Reset();
        ::unlinkat(out.dirFd, out.temp.c_str(), 0);
        out.dirFd = -1;
    }

private:
    engine::Status Refused(const Entry& entry) const {
        return engine::Failure("entry \"" + entry.name + "\" refused (" + entry.refusal + ")", REFUSED);
    }

    std::string Shown(const std::string& relative) const { return (target_ / relative).string(); }

    // The folder `relative` under the target, made where it is missing, each
    // made once. Open folders are kept (a bounded number of them), so an entry
    // opens only the part of its way that is not open yet; every step is opened
    // without following links. freshDir_ tells whether this extraction made
    // the folder, so nothing but its own files can stand in it.
    engine::Result<int> OpenDirectory(const Entry& entry, const std::string& relative) {
        freshDir_ = false;
        if (relative.empty()) return root_.Get();
        if (auto it = dirs_.find(relative); it != dirs_.end()) {
            freshDir_ = it->second.fresh;
            return it->second.fd.Get();
        }
        // The deepest folder on the way that is open already.
        int at = root_.Get();
        bool fresh = false;
        size_t start = 0;
        for (size_t slash = relative.rfind('/'); slash != std::string::npos && slash > 0;
             slash = relative.rfind('/', slash - 1)) {
            if (auto it = dirs_.find(relative.substr(0, slash)); it != dirs_.end()) {
                at = it->second.fd.Get();
                fresh = it->second.fresh;
                start = slash + 1;
                break;
            }
        }
        if (dirs_.size() >= MAX_OPEN_DIRS) dirs_.clear();  // also closes them; `at` is looked up again below
        if (at != root_.Get() && dirs_.empty()) return OpenDirectory(entry, relative);
        while (start <= relative.size()) {
            size_t end = relative.find('/', start);
            if (end == std::string::npos) end = relative.size();
            const std::string part = relative.substr(start, end - start);
            constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
            int fd = -1;
            if (fresh) {
                // In a folder made here, a missing step is known to be missing.
                if (::mkdirat(at, part.c_str(), 0777) == 0)
                    fd = ::openat(at, part.c_str(), flags);
                else if (errno == EEXIST)
                    fresh = false, fd = ::openat(at, part.c_str(), flags);
                else
                    return engine::Error{errno, "cannot create directory " + Shown(relative.substr(0, end)) +
                                                    ": " + ErrnoText(errno)};
            } else {
                fd = ::openat(at, part.c_str(), flags);
                if (fd < 0 && errno == ENOENT) {
                    if (::mkdirat(at, part.c_str(), 0777) == 0)
                        fresh = true;
                    else if (errno != EEXIST)
                        return engine::Error{errno, "cannot create directory " +
                                                        Shown(relative.substr(0, end)) + ": " +
                                                        ErrnoText(errno)};
                    fd = ::openat(at, part.c_str(), flags);
                }
            }
            if (fd < 0) {
                const int error = errno;
                if (error == ELOOP || error == ENOTDIR) {
                    struct stat st;
                    bool link =
                        ::fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
                    return engine::Error{REFUSED, "entry \"" + entry.name + "\" refused (" +
                                                      relative.substr(0, end) +
                                                      (link ? " is a link)" : " is not a directory)")};
                }
                return engine::Error{error, "cannot open directory " + Shown(relative.substr(0, end)) + ": " +
                                                ErrnoText(error)};
            }
            auto& slot = dirs_[relative.substr(0, end)];
            slot.fd = Fd(fd);
            slot.fresh = fresh;
            at = fd;
            start = end + 1;
        }
        freshDir_ = fresh;
        return at;
    }

    engine::Status Copy(zip_file_t* in, int dirFd, const std::string& temp, const Entry& entry,
                        const std::function<void(uint64_t)>& onBlock) {
        Fd out;
        if (auto created = CreateTemp(dirFd, temp, entry, out); !created) return created;
        if (buffer_.size() < COPY_BLOCK) buffer_.resize(COPY_BLOCK);
        uint64_t written = 0;
        for (;;) {
            zip_int64_t n = zip_fread(in, buffer_.data(), buffer_.size());
            if (n < 0)
                return engine::Failure("corrupt entry " + entry.name + ": " +
                                       zip_error_strerror(zip_file_get_error(in)));
            if (n == 0) break;
            written += static_cast<uint64_t>(n);
            // Never write past what the header announced (and the checks allowed).
            if (written > entry.size)
                return engine::Failure("entry " + entry.name + " is larger than announced");
            if (!WriteAll(out.Get(), buffer_.data(), static_cast<size_t>(n)))
                return engine::Failure("cannot write " + Shown(entry.relative) + ": " + ErrnoText(errno));
            if (onBlock) onBlock(written);
        }
        if (written != entry.size) return engine::Failure("entry " + entry.name + " is truncated");
        if (::close(out.Release()) != 0)
            return engine::Failure("cannot write " + Shown(entry.relative) + ": " + ErrnoText(errno));
        return engine::Success();
    }

    engine::Status CreateTemp(int dirFd, const std::string& temp, const Entry& entry, Fd& out) {
        constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        int fd = ::openat(dirFd, temp.c_str(), flags, 0666);
        if (fd < 0 && errno == EEXIST) {
            // Left by an interrupted run, or planted: the name goes, never what it points to.
            ::unlinkat(dirFd, temp.c_str(), 0);
            fd = ::openat(dirFd, temp.c_str(), flags, 0666);
        }
        if (fd < 0)
            return engine::Failure("cannot create " + Shown(entry.relative + TEMP_SUFFIX) + ": " +
                                   ErrnoText(errno));
        out = Fd(fd);
        return engine::Success();
    }

    engine::Status PutInPlace(int dirFd, const std::string& temp, const std::string& name, const Entry& entry,
                              bool freshDir) {
        struct stat st;
        // A folder this extraction made holds only its own files: no link can stand there.
        if (!freshDir && ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            return engine::Failure("entry \"" + entry.name + "\" refused (" + entry.relative + " is a link)",
                                   REFUSED);
        if (::renameat(dirFd, temp.c_str(), dirFd, name.c_str()) != 0)
            return engine::Failure("cannot write " + Shown(entry.relative) + ": " + ErrnoText(errno));
        return engine::Success();
    }

    struct OpenDir {
        Fd fd;
        bool fresh = false;
    };
    static constexpr size_t MAX_OPEN_DIRS = 64;

    zip_t* za_;
    fs::path target_;
    Fd root_;
    std::map<std::string, OpenDir> dirs_;
    bool freshDir_ = false;  // of the folder OpenDirectory gave last
    std::vector<char> buffer_;
};

// Library failures (allocation above all) end the extraction as a failure
// instead of leaving the worker.
template <class Work>
engine::Status Guarded(Work&& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        return engine::Error{-1, std::string("extraction failed: ") + e.what()};
    }
}

// Whether the files of an archive may be written by several threads at once
// with the same outcome as one after another: no two entries land on the same
// path, and no file lands where another entry needs a folder (which one of
// the two fails would depend on timing). Small archives are not worth it.
bool MayWriteInParallel(const std::vector<Entry>& entries) {
    constexpr size_t MIN_FILES = 64;
    size_t files = 0;
    std::unordered_set<std::string> landing, folders;
    for (const Entry& entry : entries) {
        if (!entry.refusal.empty() || entry.relative.empty()) continue;
        if (!landing.insert(entry.relative).second) return false;
        if (!entry.isDirectory) ++files;
        for (size_t slash = entry.relative.find('/'); slash != std::string::npos;
             slash = entry.relative.find('/', slash + 1))
            folders.insert(entry.relative.substr(0, slash));
        if (entry.isDirectory) folders.insert(entry.relative);
    }
    if (files < MIN_FILES) return false;
    for (const Entry& entry : entries)
        if (!entry.isDirectory && entry.refusal.empty() && folders.count(entry.relative)) return false;
    return true;
}

// The files of one whole-archive extraction, shared by the threads that write
// them: each takes the next few entries, with an archive handle and folder
// descriptors of its own (libzip handles are not shared between threads).
struct ParallelFiles {
    std::string archivePath, outputPath;
    std::vector<Entry> files;
    std::atomic<size_t> next{0};
    int fileCnt = 0;
    engine::ProgressSlot* progress = nullptr;  // valid while the extraction's own task waits for the helpers

    std::mutex mutex;
    std::condition_variable idle;
    int working = 0;      // helpers inside Work
    bool closed = false;  // every entry was taken: a helper that starts now does nothing
    int complete = 0;     // files written, stored as progress in that order
    int failed = 0;

    static constexpr size_t BATCH = 8;  // consecutive entries, so a thread mostly stays in one folder

    // Writes entries until none is left.
    void Work(Extractor& extractor) {
        for (;;) {
            const size_t first = next.fetch_add(BATCH);
            if (first >= files.size()) return;
            for (size_t i = first; i < std::min(files.size(), first + BATCH); ++i) {
                auto done = Guarded([&] { return extractor.ExtractFile(files[i]); });
                std::lock_guard lock(mutex);
                if (!done) {
                    engine::LogError(LOG_PREFIX + done.Err().message);
                    ++failed;
                    continue;
                }
                ++complete;
                progress->Store(static_cast<float>(complete) / static_cast<float>(fileCnt));
            }
        }
    }

    // A helper on the pool: joins in unless the files are all taken.
    static void Help(const std::shared_ptr<ParallelFiles>& job) {
        {
            std::lock_guard lock(job->mutex);
            if (job->closed) return;
            ++job->working;
        }
        {
            // Closed before the extraction's own thread may go on.
            auto archive = OpenArchiveFile(job->archivePath, "");
            if (archive) {
                Extractor extractor(archive.Value().get(), job->outputPath);
                if (extractor.Prepare()) job->Work(extractor);
            }
        }
        std::lock_guard lock(job->mutex);
        --job->working;
        job->idle.notify_all();
    }

    // The extraction's own thread, after its own share: waits for the helpers that joined.
    void Close() {
        std::unique_lock lock(mutex);
        closed = true;
        idle.wait(lock, [this] { return working == 0; });
    }
};

// The whole-archive extraction of FastUnZipAsync: archive folders reproduced,
// every entry attempted, a failure logged and the rest carried on. The run
// fails when any entry failed; progress reaches 1 only when the archive could
// be read at all. Folder entries are made first, in archive order; the files
// are then written by this thread and, where the archive allows, by helpers
// on the worker pool.
engine::Status ExtractWhole(const std::string& archivePath, const std::string& outputPath,
                            engine::ProgressSlot& progress, uint64_t maxExpanded) {
    const auto started = std::chrono::steady_clock::now();
    auto archive = OpenArchiveFile(archivePath, "");
    if (!archive) return archive.Err();
    uint64_t archiveBytes = 0;
    if (auto layout = CheckLayoutOfFile(archivePath, archiveBytes); !layout) return layout.Err();
    zip_t* za = archive.Value().get();
    auto entries = ListEntries(za, false, outputPath);
    if (!entries) return entries.Err();
    const int fileCnt = static_cast<int>(entries.Value().size());
    if (auto space = CheckSpace(entries.Value(), outputPath); !space) return space.Err();
    if (auto bounded = CheckExpansion(entries.Value(), maxExpanded, archiveBytes); !bounded)
        return bounded.Err();
    Extractor extractor(za, outputPath);
    if (auto ready = extractor.Prepare(); !ready) return ready.Err();

    auto job = std::make_shared<ParallelFiles>();
    job->archivePath = archivePath;
    job->outputPath = outputPath;
    job->fileCnt = fileCnt;
    job->progress = &progress;
    const bool parallel = MayWriteInParallel(entries.Value());
    for (Entry& entry : entries.Value()) {
        if (!entry.isDirectory) {
            job->files.push_back(std::move(entry));
            continue;
        }
        if (auto made = extractor.MakeDirectory(entry); !made) {
            engine::LogError(LOG_PREFIX + made.Err().message);
            ++job->failed;
        }
    }
    if (parallel) {
        // Each helper is worth its own archive handle only for a few batches of files, and
        // each handle holds the whole central directory: the handles stay within a memory budget.
        const size_t affordable = HELPER_HANDLES_BUDGET /
                                  std::max<size_t>(1, static_cast<size_t>(fileCnt) * HANDLE_BYTES_PER_ENTRY);
        const size_t helpers = std::min({static_cast<size_t>(engine::Worker::POOL_SIZE - 1),
                                         job->files.size() / (4 * ParallelFiles::BATCH), affordable});
        for (size_t i = 0; i < helpers; ++i)
            engine::Worker::Run<bool>(
                [job] {
                    ParallelFiles::Help(job);
                    return true;
                },
                nullptr);
    }
    job->Work(extractor);
    job->Close();
    progress.Store(1);
    auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    engine::LogInfo("----------耗时-----------" + std::to_string(took.count()));
    if (job->failed > 0)
        return engine::Failure(std::to_string(job->failed) + " of " + std::to_string(fileCnt) +
                               " entries of " + archivePath + " could not be extracted");
    return engine::Success();
}

// The entry-by-entry extraction of the stream forms: the top folder dropped,
// the first entry that cannot be written ends it. `progress` may be null (the
// forms on the caller's thread).
engine::Status ExtractEntries(engine::Result<Archive> archive, uint64_t archiveBytes,
                              const std::string& outputPath, engine::ProgressSlot* progress,
                              uint64_t maxExpanded) {
    if (!archive) return archive.Err();
    zip_t* za = archive.Value().get();
    auto entries = ListEntries(za, true, outputPath);
    if (!entries) return entries.Err();
    if (auto space = CheckSpace(entries.Value(), outputPath); !space) return space.Err();
    if (auto bounded = CheckExpansion(entries.Value(), maxExpanded, archiveBytes); !bounded)
        return bounded.Err();
    Extractor extractor(za, outputPath);
    if (auto ready = extractor.Prepare(); !ready) return ready.Err();

    const double total = archiveBytes == 0 ? 1.0 : static_cast<double>(archiveBytes);
    uint64_t consumed = 0;  // compressed bytes of the entries done, standing in for the reader's position
    if (progress) progress->Store(0);
    for (const Entry& entry : entries.Value()) {
        if (entry.name.empty()) continue;
        if (entry.isDirectory) {
            if (entry.relative.empty() && entry.refusal.empty()) continue;  // the dropped top folder itself
            if (auto made = extractor.MakeDirectory(entry); !made) return made.Err();
        } else {
            auto onBlock = [&](uint64_t written) {
                if (!progress || entry.size == 0) return;
                double part = static_cast<double>(entry.compressedSize) * static_cast<double>(written) /
                              static_cast<double>(entry.size);
                progress->Store(
                    static_cast<float>(std::min(1.0, (static_cast<double>(consumed) + part) / total)));
            };
            if (auto done = extractor.ExtractFile(entry, onBlock); !done) return done.Err();
        }
        consumed += entry.compressedSize;
    }
    if (progress) progress->Store(1);
    return engine::Success();
}

// The streamed extraction -------------------------------------------------------

constexpr uint32_t DESCRIPTOR_SIGNATURE = 0x08074b50;
constexpr uint16_t FLAG_ENCRYPTED = 0x0001;
constexpr uint16_t FLAG_DESCRIPTOR = 0x0008;
constexpr size_t STREAM_BLOCK = 64 << 10;

// What a local header said and what its data turned out to be, for the check
// against the central directory at the end.
struct LocalEntry {
    std::string name;
    uint64_t offset = 0;
    uint32_t method = 0;
    uint32_t crc = 0;
    uint64_t compressed = 0;
    uint64_t size = 0;
    bool matched = false;
};

// Reads an archive front to back as its bytes come, never seeking: each local
// header is judged as it arrives by the rules of the whole-archive form (its
// name, running totals for the size bound, the bomb ratios and the free
// space), each file written by the Extractor and its CRC checked, and the
// central directory, which comes last, must then list exactly the entries
// that were read: a reader that trusted the local headers alone could be shown
// other files than any other reader of the same archive sees.
class StreamReader {
public:
    StreamReader(std::string target, uint64_t maxExpanded)
        : target_(std::move(target)), maxExpanded_(maxExpanded), extractor_(nullptr, target_) {}
    ~StreamReader() {
        extractor_.Discard(out_);
        if (inflating_) inflateEnd(&z_);
    }

    bool Reading() const { return state_ == ZipStreamUnpacker::State::Reading; }
    ZipStreamUnpacker::State State() const { return state_; }
    const std::string& Why() const { return why_; }

    void Take(const uint8_t* data, size_t length) {
        while (length > 0 && Reading()) {
            size_t used = 0;
            switch (phase_) {
                case Phase::Signature:
                case Phase::Header:
                case Phase::Descriptor:
                    used = Gather(data, length);
                    break;
                case Phase::Data:
                    used = Data(data, length);
                    break;
                case Phase::Central:
                    used = length;
                    if (central_.size() + length > MAX_CENTRAL_DIRECTORY + END_LENGTH + 0xFFFF)
                        Refuse("the central directory is too large");
                    else
                        central_.insert(central_.end(), data, data + length);
                    break;
            }
            data += used;
            length -= used;
            offset_ += used;
        }
    }

    engine::Status End(engine::ProgressSlot* progress) {
        if (Reading() && phase_ != Phase::Central) Refuse("the archive is cut short");
        if (Reading()) CheckCentral(progress);
        if (Reading() && Prepared()) return engine::Success();
        return engine::Failure(why_);
    }

private:
    enum class Phase { Signature, Header, Data, Descriptor, Central };

    // The folder, made on first need (an archive without entries gives an empty one).
    bool Prepared() {
        if (prepared_) return true;
        if (auto ready = extractor_.Prepare(); !ready) {
            Refuse(ready.Err().message);
            return false;
        }
        prepared_ = true;
        return true;
    }

    void Refuse(const std::string& why) {
        if (!Reading()) return;
        state_ = ZipStreamUnpacker::State::Refused;
        why_ = why;
        extractor_.Discard(out_);
    }
    void CannotTake(const std::string& why) {
        if (!Reading()) return;
        state_ = ZipStreamUnpacker::State::CannotTake;
        why_ = why;
        extractor_.Discard(out_);
    }

    // Collects the fixed parts (signature, header, descriptor) into head_.
    size_t Gather(const uint8_t* data, size_t length) {
        const size_t want = Wanted();
        const size_t take = std::min(length, want - head_.size());
        head_.insert(head_.end(), data, data + take);
        gatheredTo_ = offset_ + take;
        if (head_.size() == want) Gathered();
        return take;
    }

    size_t Wanted() const {
        switch (phase_) {
            case Phase::Signature:
                return 4;
            case Phase::Header:
                return head_.size() < LOCAL_LENGTH ? LOCAL_LENGTH
                                                   : LOCAL_LENGTH + Get16(&head_[26]) + Get16(&head_[28]);
            case Phase::Descriptor:
                // Its signature is optional: the first four bytes tell its length.
                if (head_.size() < 4) return 4;
                return Get32(head_.data()) == DESCRIPTOR_SIGNATURE ? 16 : 12;
            default:
                return 0;
        }
    }

    void Gathered() {
        if (phase_ == Phase::Signature) {
            const uint32_t signature = Get32(head_.data());
            if (signature == LOCAL_SIGNATURE) {
                phase_ = Phase::Header;
                entryOffset_ = gatheredTo_ - 4;
                return;
            }
            if (signature == CENTRAL_SIGNATURE || signature == END_SIGNATURE) {
                phase_ = Phase::Central;
                centralOffset_ = gatheredTo_ - 4;
                central_ = std::move(head_);
                head_.clear();
                return;
            }
            // A prefix before the first entry (a self-extracting stub, say) needs the seeking reader.
            if (local_.empty()) return CannotTake("the archive does not begin with an entry");
            return Refuse("unexpected bytes after entry " + local_.back().name);
        }
        if (phase_ == Phase::Header) {
            if (head_.size() == LOCAL_LENGTH && Wanted() > LOCAL_LENGTH) return;  // its name comes next
            return Header();
        }
        if (head_.size() == 4) return;  // the rest of the descriptor comes next
        Descriptor();
    }

    void Header() {
        const unsigned char* h = head_.data();
        const uint32_t flags = Get16(h + 6);
        method_ = Get16(h + 8);
        crcWanted_ = Get32(h + 14);
        const uint64_t compressed = Get32(h + 18), size = Get32(h + 22);
        const size_t nameLength = Get16(h + 26), extraLength = Get16(h + 28);
        if (flags & FLAG_ENCRYPTED) return CannotTake("encrypted entry");
        if (method_ != 0 && method_ != 8) return CannotTake("compression method " + std::to_string(method_));
        descriptor_ = (flags & FLAG_DESCRIPTOR) != 0;
        // A stored entry without its size cannot be told from the bytes after it.
        if (descriptor_ && method_ == 0) return CannotTake("stored entry with its sizes after it");
        if (compressed == 0xFFFFFFFFu || size == 0xFFFFFFFFu) return CannotTake("zip64 entry");
        const unsigned char* extra = h + LOCAL_LENGTH + nameLength;
        for (size_t x = 0; x + 4 <= extraLength; x += 4 + Get16(extra + x + 2))
            if (Get16(extra + x) == 0x0001) return CannotTake("zip64 entry");

        entry_ = Entry();
        entry_.name.assign(reinterpret_cast<const char*>(h + LOCAL_LENGTH), nameLength);
        entry_.isDirectory =
            !entry_.name.empty() && (entry_.name.back() == '/' || entry_.name.back() == '\\');
        entry_.refusal = Landing(entry_.name, false, entry_.relative);
        CheckLanding(entry_, target_);
        if (!entry_.refusal.empty())
            return Refuse("entry \"" + entry_.name + "\" refused (" + entry_.refusal + ")");
        if (!descriptor_) {
            entry_.size = size;
            entry_.compressedSize = compressed;
            if (method_ == 0 && compressed != size)
                return Refuse("stored entry \"" + entry_.name + "\" announces two sizes");
            if (!Expands(size, compressed)) return;
        }
        if (!Prepared()) return;
        head_.clear();
        left_ = compressed;
        consumed_ = 0;
        written_ = 0;
        crc_ = crc32(0, nullptr, 0);
        if (entry_.isDirectory) {
            if (auto made = extractor_.MakeDirectory(entry_); !made) return Refuse(made.Err().message);
        } else if (auto created = extractor_.Create(entry_, out_); !created) {
            return Refuse(created.Err().message);
        }
        if (method_ == 8) {
            if (!inflating_) {
                z_ = z_stream{};
                if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) return Refuse("cannot inflate");
                inflating_ = true;
            } else if (inflateReset(&z_) != Z_OK) {
                return Refuse("cannot inflate");
            }
        }
        phase_ = Phase::Data;
        if (!descriptor_ && compressed == 0) {
            if (method_ != 0) return Refuse("deflated entry \"" + entry_.name + "\" without data");
            EndOfData();
        }
    }

    // Whether `size` more bytes, from `compressed`, stay within the bounds of the whole-archive form.
    bool Expands(uint64_t size, uint64_t compressed) {
        if (entry_.isDirectory) return true;
        if (size > ENTRY_RATIO_FLOOR && size / std::max<uint64_t>(1, compressed) > MAX_RATIO) {
            Refuse("entry \"" + entry_.name + "\" refused (it expands from " + std::to_string(compressed) +
                   " to " + std::to_string(size) + " bytes)");
            return false;
        }
        const uint64_t total = SaturatedAdd(expanded_, size);
        const uint64_t packed = SaturatedAdd(compressed_, compressed);
        if (total > maxExpanded_) {
            Refuse("the archive expands to more than " + std::to_string(maxExpanded_) + " bytes");
            return false;
        }
        if (total > ARCHIVE_RATIO_FLOOR && total / std::max<uint64_t>(1, packed) > MAX_RATIO) {
            Refuse("the archive refused (it expands from " + std::to_string(packed) + " to " +
                   std::to_string(total) + " bytes)");
            return false;
        }
        if (!space_) {
            std::error_code ec;
            auto space = fs::space(ExistingAncestor(target_), ec);
            space_ = ec ? UINT64_MAX : space.available;
        }
        if (total > *space_) {
            Refuse("the archive needs more than the " + std::to_string(*space_) + " bytes free");
            return false;
        }
        return true;
    }

    size_t Data(const uint8_t* data, size_t length) {
        if (method_ == 0) {
            const size_t take = static_cast<size_t>(std::min<uint64_t>(length, left_));
            Output(data, take);
            left_ -= take;
            consumed_ += take;
            if (Reading() && left_ == 0) EndOfData();
            return take;
        }
        const size_t take = descriptor_ ? length : static_cast<size_t>(std::min<uint64_t>(length, left_));
        if (block_.size() < STREAM_BLOCK) block_.resize(STREAM_BLOCK);
        z_.next_in = const_cast<Bytef*>(data);
        z_.avail_in = static_cast<uInt>(std::min<size_t>(take, UINT32_MAX));
        offered_ = z_.avail_in;
        const uint64_t before = written_;
        int rc = Z_OK;
        do {
            z_.next_out = reinterpret_cast<Bytef*>(block_.data());
            z_.avail_out = static_cast<uInt>(block_.size());
            rc = inflate(&z_, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                Refuse("corrupt entry " + entry_.name);
                break;
            }
            Output(reinterpret_cast<const uint8_t*>(block_.data()), block_.size() - z_.avail_out);
        } while (Reading() && rc != Z_STREAM_END && (z_.avail_in > 0 || z_.avail_out == 0));
        const size_t used = offered_ - z_.avail_in;
        offered_ = z_.avail_in = 0;
        consumed_ += used;
        if (!descriptor_) left_ -= used;
        if (!Reading()) return used;
        if (used == 0 && written_ == before && rc != Z_STREAM_END) {
            Refuse("corrupt entry " + entry_.name);
            return used;
        }
        if (rc == Z_STREAM_END) {
            if (!descriptor_ && left_ != 0)
                Refuse("entry " + entry_.name + " ends before its compressed size");
            else
                EndOfData();
        } else if (!descriptor_ && left_ == 0) {
            Refuse("entry " + entry_.name + " is truncated");
        }
        return used;
    }

    void Output(const uint8_t* data, size_t length) {
        if (length == 0) return;
        written_ += length;
        if (entry_.isDirectory) return Refuse("directory entry " + entry_.name + " holds data");
        if (!descriptor_ && written_ > entry_.size)
            return Refuse("entry " + entry_.name + " is larger than announced");
        // Sizes that come after the data are bounded while it expands.
        if (descriptor_ && !Expands(written_, consumed_ + (offered_ - z_.avail_in))) return;
        crc_ = crc32(crc_, data, static_cast<uInt>(length));
        if (auto wrote = extractor_.Write(out_, entry_, reinterpret_cast<const char*>(data), length); !wrote)
            Refuse(wrote.Err().message);
    }

    void EndOfData() {
        if (descriptor_) {
            phase_ = Phase::Descriptor;
            head_.clear();
            return;
        }
        Complete(crcWanted_, entry_.compressedSize, entry_.size);
    }

    void Descriptor() {
        const unsigned char* d = head_.data() + (head_.size() == 16 ? 4 : 0);
        entry_.compressedSize = Get32(d + 4);
        entry_.size = Get32(d + 8);
        Complete(Get32(d), entry_.compressedSize, entry_.size);
    }

    // The entry's data is all read: its sizes and CRC must be what was announced.
    void Complete(uint32_t crc, uint64_t compressed, uint64_t size) {
        if (consumed_ != compressed || written_ != size)
            return Refuse("entry " + entry_.name + " is not the size it announces");
        if (!entry_.isDirectory && static_cast<uint32_t>(crc_) != crc)
            return Refuse("entry " + entry_.name + " fails its CRC check");
        if (!entry_.isDirectory) {
            if (auto put = extractor_.Commit(out_, entry_); !put) return Refuse(put.Err().message);
            expanded_ = SaturatedAdd(expanded_, size);
            compressed_ = SaturatedAdd(compressed_, compressed);
        }
        local_.push_back(LocalEntry{entry_.name, entryOffset_, method_, crc, compressed, size});
        head_.clear();
        phase_ = Phase::Signature;
    }

    // The central directory and its end record, against what was read.
    void CheckCentral(engine::ProgressSlot* progress) {
        const std::vector<unsigned char>& c = central_;
        const int64_t end = FindEndRecord(c, false);
        if (end < 0) return Refuse("the archive has no end record");
        const unsigned char* e = &c[static_cast<size_t>(end)];
        if (end >= 20 && Get32(&c[static_cast<size_t>(end) - 20]) == END64_LOCATOR_SIGNATURE)
            return CannotTake("zip64 archive");
        if (Get16(e + 4) != 0 || Get16(e + 6) != 0) return CannotTake("archive on several disks");
        const uint64_t count = Get16(e + 10), cdSize = Get32(e + 12), cdOffset = Get32(e + 16);
        if (cdOffset != centralOffset_ || cdSize != static_cast<uint64_t>(end) || Get16(e + 8) != count)
            return Refuse("the end record does not describe the central directory");
        if (count != local_.size())
            return Refuse("the central directory lists " + std::to_string(count) +
                          " entries, the archive holds " + std::to_string(local_.size()));
        std::unordered_map<uint64_t, size_t> byOffset;
        byOffset.reserve(local_.size());
        for (size_t i = 0; i < local_.size(); ++i) byOffset.emplace(local_[i].offset, i);
        size_t at = 0;
        for (uint64_t index = 0; index < count; ++index) {
            if (at + CENTRAL_LENGTH > cdSize || Get32(&c[at]) != CENTRAL_SIGNATURE)
                return Refuse("the central directory is cut short");
            const unsigned char* r = &c[at];
            const size_t nameLength = Get16(r + 28), extraLength = Get16(r + 30),
                         commentLength = Get16(r + 32);
            if (at + CENTRAL_LENGTH + nameLength + extraLength + commentLength > cdSize)
                return Refuse("the central directory is cut short");
            const std::string name(reinterpret_cast<const char*>(r + CENTRAL_LENGTH), nameLength);
            const uint32_t method = Get16(r + 10), crc = Get32(r + 16);
            const uint64_t compressed = Get32(r + 20), size = Get32(r + 24), offset = Get32(r + 42);
            auto found = byOffset.find(offset);
            if (found == byOffset.end())
                return Refuse("entry \"" + name + "\" of the central directory has no entry where it points");
            LocalEntry& local = local_[found->second];
            if (local.matched) return Refuse("entry \"" + name + "\" is listed twice");
            if (local.name != name || local.method != method || local.crc != crc ||
                local.compressed != compressed || local.size != size)
                return Refuse("entry \"" + name + "\" differs between its header and the central directory");
            local.matched = true;
            // A link's mode is only in the central directory; it was written as a plain file
            // into the folder of this extraction alone, which now goes.
            if (r[5] == ZIP_OPSYS_UNIX && ((Get32(r + 38) >> 16) & S_IFMT) == S_IFLNK)
                return Refuse("entry \"" + name + "\" refused (symbolic link)");
            at += CENTRAL_LENGTH + nameLength + extraLength + commentLength;
            if (progress) progress->Store(static_cast<float>(index + 1) / static_cast<float>(count));
        }
        if (at != cdSize) return Refuse("the central directory holds more than its entries");
    }

    std::string target_;
    uint64_t maxExpanded_;
    Extractor extractor_;
    ZipStreamUnpacker::State state_ = ZipStreamUnpacker::State::Reading;
    std::string why_;
    Phase phase_ = Phase::Signature;
    std::vector<unsigned char> head_;
    std::vector<unsigned char> central_;
    uint64_t offset_ = 0;      // archive bytes taken before the piece being read
    uint64_t gatheredTo_ = 0;  // where the bytes gathered last end
    uint64_t entryOffset_ = 0, centralOffset_ = 0;
    std::vector<LocalEntry> local_;

    Entry entry_;
    Extractor::OutFile out_;
    uint32_t method_ = 0, crcWanted_ = 0;
    bool descriptor_ = false;
    uint64_t left_ = 0, consumed_ = 0, written_ = 0;
    uLong crc_ = 0;
    uInt offered_ = 0;  // input handed to inflate in the current piece
    z_stream z_{};
    bool inflating_ = false;
    std::vector<char> block_;
    uint64_t expanded_ = 0, compressed_ = 0;
    std::optional<uint64_t> space_;
    bool prepared_ = false;
};

// The names in a folder, read before any of them moves.
std::vector<std::string> Names(int dirFd) {
    std::vector<std::string> names;
    const int fd = ::dup(dirFd);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    ::rewinddir(dir);  // the copy shares its position with dirFd, which an earlier pass left at the end
    while (dirent* d = ::readdir(dir)) {
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0) names.push_back(d->d_name);
    }
    ::closedir(dir);
    return names;
}

// Moves what `from` holds into `to`, folder by folder: a folder missing there
// moves whole, a file replaces the one of its name, and nothing moves onto or
// through a link or onto a folder. With `dryRun`, only whether it would.
engine::Status MoveTree(int from, int to, const std::string& shown, bool dryRun) {
    constexpr int dirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    for (const std::string& name : Names(from)) {
        struct stat source, target;
        if (::fstatat(from, name.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const bool present = ::fstatat(to, name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0;
        const std::string where = shown + "/" + name;
        if (present && S_ISLNK(target.st_mode)) return engine::Failure(where + " is a link", REFUSED);
        if (S_ISDIR(source.st_mode) && present) {
            if (!S_ISDIR(target.st_mode)) return engine::Failure(where + " is not a directory", REFUSED);
            Fd sub(::openat(from, name.c_str(), dirFlags));
            Fd into(::openat(to, name.c_str(), dirFlags));
            if (!sub || !into) return engine::Failure("cannot open " + where + ": " + ErrnoText(errno));
            if (auto moved = MoveTree(sub.Get(), into.Get(), where, dryRun); !moved) return moved;
            continue;
        }
        if (present && S_ISDIR(target.st_mode)) return engine::Failure(where + " is a directory", REFUSED);
        if (!dryRun && ::renameat(from, name.c_str(), to, name.c_str()) != 0)
            return engine::Failure("cannot move " + where + ": " + ErrnoText(errno));
    }
    return engine::Success();
}

// Writers ---------------------------------------------------------------------

std::string WithZipExtension(std::string name) {
    if (fs::path(name).extension() != ".zip") name += ".zip";
    return name;
}

engine::Result<Archive> CreateArchive(const std::string& path) {
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        auto failure = ZipError("cannot create archive " + path, &error);
        zip_error_fini(&error);
        return failure;
    }
    return Archive(za);
}

// Closes (writes) the archive; false with a log line when that fails.
bool Finish(Archive archive, const std::string& path) {
    zip_t* za = archive.release();
    if (zip_close(za) != 0) {
        engine::LogError("cannot write archive " + path + ": " + zip_strerror(za));
        zip_discard(za);
        return false;
    }
    return true;
}

void SetCompression(zip_t* za, zip_int64_t index, int level) {
    if (level <= 0)
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    else
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(std::min(level, 9)));
}

// The password of the archive ZipManyFilesOrDictorys is writing (its helpers share its signature).
thread_local std::string currentPassword;

void Encrypt(zip_t* za, zip_int64_t index) {
    if (currentPassword.empty()) return;
    // The format's traditional encryption where libzip can write it, else its AES form.
    zip_uint16_t method =
        zip_encryption_method_supported(ZIP_EM_TRAD_PKWARE, 1) ? ZIP_EM_TRAD_PKWARE : ZIP_EM_AES_256;
    zip_file_set_encryption(za, static_cast<zip_uint64_t>(index), method, currentPassword.c_str());
}

// Adds one file read whole into memory; -1 with a log line when it fails.
zip_int64_t AddFile(zip_t* za, const fs::path& file, const std::string& entryName, int level, bool datedNow,
                    zip_flags_t nameFlags = ZIP_FL_ENC_GUESS) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::LogError("cannot read " + file.string());
        return -1;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        engine::LogError("cannot read " + file.string());
        return -1;
    }
    void* copy = std::malloc(data.empty() ? 1 : data.size());
    if (!copy) return -1;
    std::memcpy(copy, data.data(), data.size());
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(copy, data.size(), 1, &error);
    zip_error_fini(&error);
    if (!source) {
        std::free(copy);
        return -1;
    }
    zip_int64_t index = zip_file_add(za, entryName.c_str(), source, ZIP_FL_OVERWRITE | nameFlags);
    if (index < 0) {
        zip_source_free(source);
        engine::LogError("cannot add " + entryName + ": " + zip_strerror(za));
        return -1;
    }
    std::error_code ec;
    time_t when;
    if (datedNow) {
        when = static_cast<time_t>(engine::Clock::Get().UnixSeconds());
    } else {
        auto written = fs::last_write_time(file, ec);
        when = ec ? static_cast<time_t>(engine::Clock::Get().UnixSeconds())
                  : std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    }
    // libzip 1.7 derives the traditional encryption's check byte from the entry's
    // first time stamp, so an encrypted entry keeps the one it was given on adding.
    if (currentPassword.empty()) zip_file_set_mtime(za, static_cast<zip_uint64_t>(index), when, 0);
    SetCompression(za, index, level);
    Encrypt(za, index);
    return index;
}

std::string JoinEntry(const std::string& parent, const std::string& name) {
    if (parent.empty()) return name;
    return parent.back() == '/' ? parent + name : parent + "/" + name;
}

}  // namespace

// Extraction ------------------------------------------------------------------

engine::Status ZipUtil::FastUnZip(const std::string& _filePathName, const std::string& _outputPath,
                                  engine::ProgressSlot& progress, uint64_t maxExpanded) {
    if (_filePathName.empty() || _outputPath.empty()) return engine::Failure("no archive or no target");
    progress.Store(0);
    return Guarded([&] { return ExtractWhole(_filePathName, _outputPath, progress, maxExpanded); });
}

void ZipUtil::FastUnZipAsync(const std::string& _filePathName, const std::string& _outputPath,
                             std::function<void(bool, const std::string&)> cb,
                             std::function<void(float)> progressCb) {
    if (_filePathName.empty() || _outputPath.empty()) {
        // Reported on the next drain, never inside this call.
        engine::MainQueue::Post([cb, path = _filePathName] {
            if (cb) cb(false, path);
        });
        return;
    }
    engine::Worker::RunWithProgress<engine::Status>(
        [path = _filePathName, out = _outputPath,
         limit = MaxExpandedBytes()](engine::ProgressSlot& progress) -> engine::Status {
            progress.Store(0);
            return Guarded([&] { return ExtractWhole(path, out, progress, limit); });
        },
        std::move(progressCb),
        [cb, path = _filePathName](engine::Status result) {
            if (!result) engine::LogError(LOG_PREFIX + result.Err().message);
            if (cb) cb(result.Ok(), path);
        });
}

void ZipUtil::UnZipAsync(const std::string& _filePathName, const std::string& _outputPath,
                         std::function<void(bool)> cb, std::function<void(float)> progressCb,
                         const std::string& _password) {
    if (_filePathName.empty() || _outputPath.empty()) {
        engine::MainQueue::Post([cb] {
            if (cb) cb(false);
        });
        return;
    }
    auto stream = std::make_shared<std::ifstream>(_filePathName, std::ios::binary);
    if (!*stream) {
        engine::MainQueue::Post([cb, _filePathName] {
            engine::LogError(std::string(LOG_PREFIX) + "cannot open " + _filePathName);
            if (cb) cb(false);
        });
        return;
    }
    UnZipAsync(
        stream, _outputPath, std::move(progressCb),
        [cb](engine::Status result) {
            if (!result) engine::LogError(LOG_PREFIX + result.Err().message);
            if (cb) cb(result.Ok());
        },
        _password);
}

void ZipUtil::UnZipAsync(std::shared_ptr<std::istream> _inputStream, const std::string& _outputPath,
                         std::function<void(float)> progressCb, std::function<void(engine::Status)> done,
                         const std::string& _password) {
    if (!_inputStream || _outputPath.empty()) {
        engine::MainQueue::Post([done, noStream = !_inputStream] {
            if (done) done(engine::Failure(noStream ? "no archive stream" : "no target directory"));
        });
        return;
    }
    engine::Worker::RunWithProgress<engine::Status>(
        [stream = std::move(_inputStream), out = _outputPath, password = _password,
         limit = MaxExpandedBytes()](engine::ProgressSlot& progress) -> engine::Status {
            return Guarded([&]() -> engine::Status {
                uint64_t total = 0;
                auto archive = OpenArchiveStream(*stream, password, total);
                return ExtractEntries(std::move(archive), total, out, &progress, limit);
            });
        },
        std::move(progressCb), std::move(done));
}

bool ZipUtil::UnZipSync(const std::string& _filePathName, const std::string& _outputPath,
                        const std::string& _password) {
    if (_filePathName.empty() || _outputPath.empty()) return false;
    std::ifstream in(_filePathName, std::ios::binary);
    if (!in) {
        engine::LogError(std::string(LOG_PREFIX) + "cannot open " + _filePathName);
        return false;
    }
    auto result = UnZip(in, _outputPath, _password);
    if (!result) engine::LogError(LOG_PREFIX + result.Err().message);
    return result.Ok();
}

engine::Status ZipUtil::UnZip(std::istream& _inputStream, const std::string& _outputPath,
                              const std::string& _password) {
    if (_outputPath.empty()) return engine::Failure("no target directory");
    return Guarded([&]() -> engine::Status {
        uint64_t total = 0;
        auto archive = OpenArchiveStream(_inputStream, _password, total);
        return ExtractEntries(std::move(archive), total, _outputPath, nullptr, MaxExpandedBytes());
    });
}

bool ZipUtil::UnZip(const std::optional<Bytes>& _fileBytes, const std::string& _outputPath,
                    const std::string& _password) {
    if (!_fileBytes || _outputPath.empty()) return false;
    // Read where the caller holds it; no second copy.
    auto result = Guarded([&] {
        return ExtractEntries(OpenArchiveBuffer(_fileBytes->data(), _fileBytes->size(), _password),
                              _fileBytes->size(), _outputPath, nullptr, MaxExpandedBytes());
    });
    if (!result) engine::LogError(LOG_PREFIX + result.Err().message);
    return result.Ok();
}

struct ZipStreamUnpacker::Reader : StreamReader {
    using StreamReader::StreamReader;
};

ZipStreamUnpacker::ZipStreamUnpacker(const std::string& folder, uint64_t maxExpanded)
    : reader_(std::make_unique<Reader>(folder, maxExpanded)) {}

ZipStreamUnpacker::~ZipStreamUnpacker() = default;

void ZipStreamUnpacker::Take(const uint8_t* data, size_t length) {
    try {
        reader_->Take(data, length);
    } catch (const std::exception& e) {
        reader_.reset();
        failure_ = std::string("extraction failed: ") + e.what();
    }
}

engine::Status ZipStreamUnpacker::End(engine::ProgressSlot* progress) {
    if (!reader_) return engine::Failure(failure_);
    return Guarded([&] { return reader_->End(progress); });
}

ZipStreamUnpacker::State ZipStreamUnpacker::Current() const {
    return reader_ ? reader_->State() : State::Refused;
}

engine::Status ZipUtil::MoveInto(const std::string& from, const std::string& to) {
    struct stat st;
    if (::lstat(to.c_str(), &st) != 0) {
        if (errno != ENOENT) return engine::Failure("cannot read " + to + ": " + ErrnoText(errno));
        if (::rename(from.c_str(), to.c_str()) != 0)
            return engine::Failure("cannot move " + from + " to " + to + ": " + ErrnoText(errno));
        return engine::Success();
    }
    if (!S_ISDIR(st.st_mode)) return engine::Failure(to + " is not a directory", REFUSED);
    constexpr int dirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    Fd source(::open(from.c_str(), dirFlags)), target(::open(to.c_str(), dirFlags));
    if (!source || !target)
        return engine::Failure("cannot open " + from + " or " + to + ": " + ErrnoText(errno));
    // Checked whole first, so a refusal leaves the target as it was.
    if (auto fits = MoveTree(source.Get(), target.Get(), to, true); !fits) return fits;
    if (auto moved = MoveTree(source.Get(), target.Get(), to, false); !moved) return moved;
    std::error_code ec;
    fs::remove_all(from, ec);
    return engine::Success();
}

uint64_t ZipUtil::MaxExpandedBytes() {
    int64_t limit = engine::Settings::Inst().GetInt(MAX_EXPANDED_SETTING, DEFAULT_MAX_EXPANDED);
    return limit > 0 ? static_cast<uint64_t>(limit) : static_cast<uint64_t>(DEFAULT_MAX_EXPANDED);
}

engine::Result<int> ZipUtil::EntryCount(const std::string& _filePathName) {
    auto archive = OpenArchiveFile(_filePathName, "");
    if (!archive) return archive.Err();
    return static_cast<int>(zip_get_num_entries(archive.Value().get(), 0));
}

// Writers ---------------------------------------------------------------------

bool ZipUtil::ZipDir(const std::string& dirToZip, std::string zipedFileName, int compressionLevel) {
    zipedFileName = WithZipExtension(zipedFileName);
    std::error_code ec;
    if (!fs::is_directory(dirToZip, ec)) {
        engine::LogError("目录:" + dirToZip + "没有找到!");
        return false;
    }
    auto archive = CreateArchive(zipedFileName);
    if (!archive) {
        engine::LogError(archive.Err().message);
        return false;
    }
    for (auto it = fs::recursive_directory_iterator(dirToZip, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (AddFile(archive.Value().get(), it->path(), it->path().filename().string(), compressionLevel,
                    false) < 0)
            return false;
    }
    return Finish(std::move(archive.Value()), zipedFileName);
}

engine::Result<ZipUtil::FileTimes> ZipUtil::GetAllFies(const std::string& dir) {
    std::error_code ec;
    fs::path root = fs::absolute(dir, ec);
    if (!fs::is_directory(root, ec)) return engine::Error{-1, "目录:" + root.string() + "没有找到!"};
    FileTimes files;
    GetAllDirFiles(root, files);
    std::vector<fs::path> subdirs;
    for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_directory(ec)) subdirs.push_back(it->path());
    GetAllDirsFiles(subdirs, files);
    return files;
}

void ZipUtil::GetAllDirFiles(const fs::path& dir, FileTimes& filesList) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        auto written = it->last_write_time(ec);
        if (!ec) filesList[it->path().string()] = written;
    }
}

void ZipUtil::GetAllDirsFiles(const std::vector<fs::path>& dirs, FileTimes& filesList) {
    for (auto& dir : dirs) {
        GetAllDirFiles(dir, filesList);
        std::vector<fs::path> subdirs;
        std::error_code ec;
        for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
            if (it->is_directory(ec)) subdirs.push_back(it->path());
        GetAllDirsFiles(subdirs, filesList);
    }
}

bool ZipUtil::ZipFile(const std::string& filePath, std::string zipedFileName, int compressionLevel) {
    std::error_code ec;
    if (!fs::is_regular_file(filePath, ec)) {
        engine::LogError("文件：" + filePath + "没有找到！");
        return false;
    }
    if (zipedFileName.empty()) {
        fs::path source(filePath);
        zipedFileName = (source.parent_path() / source.stem()).string() + ".zip";
    }
    zipedFileName = WithZipExtension(zipedFileName);
    auto slash = zipedFileName.find_last_of('/');
    if (slash == std::string::npos) {
        engine::LogError("ZipFile: archive name without a directory: " + zipedFileName);
        return false;
    }
    fs::create_directories(zipedFileName.substr(0, slash), ec);
    auto archive = CreateArchive(zipedFileName);
    if (!archive) {
        engine::LogError(archive.Err().message);
        return false;
    }
    auto nameSlash = filePath.find_last_of('/');
    std::string entryName = nameSlash == std::string::npos ? filePath : filePath.substr(nameSlash + 1);
    if (AddFile(archive.Value().get(), filePath, entryName, compressionLevel, false) < 0) return false;
    return Finish(std::move(archive.Value()), zipedFileName);
}

bool ZipUtil::ZipFile(const std::string& fileToZip, const std::string& zipedFile) {
    std::error_code ec;
    if (!fs::is_regular_file(fileToZip, ec)) {
        engine::LogError("指定要压缩的文件: " + fileToZip + " 不存在!");
        return false;
    }
    auto archive = CreateArchive(zipedFile);
    if (!archive) {
        engine::LogError(archive.Err().message);
        return false;
    }
    if (AddFile(archive.Value().get(), fileToZip, fs::path(fileToZip).filename().string(), 5, true,
                ZIP_FL_ENC_UTF_8) < 0)
        return false;
    return Finish(std::move(archive.Value()), zipedFile);
}

bool ZipUtil::ZipManyFilesOrDictorys(const std::vector<std::string>& folderOrFileList,
                                     const std::string& zipedFile, const std::string& password) {
    auto archive = CreateArchive(zipedFile);
    if (!archive) {
        engine::LogError(archive.Err().message);
        return false;
    }
    currentPassword = password;
    bool result = true;
    std::error_code ec;
    for (auto& path : folderOrFileList) {
        if (fs::is_directory(path, ec))
            result = ZipFileDictory(path, archive.Value().get(), "");
        else
            result = ZipFileWithStream(path, archive.Value().get());
    }
    bool written = Finish(std::move(archive.Value()), zipedFile);
    currentPassword.clear();
    return written && result;
}

bool ZipUtil::ZipFileDictory(const std::string& folderToZip, zip* s, const std::string& parentFolderName) {
    fs::path folder(folderToZip);
    if (!folder.has_filename()) folder = folder.parent_path();
    std::string folderEntry = JoinEntry(parentFolderName, folder.filename().string());
    bool result = true;
    if (zip_dir_add(s, (folderEntry + "/").c_str(), ZIP_FL_ENC_GUESS) < 0) result = false;

    std::error_code ec;
    std::vector<fs::path> files, subfolders;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (it->is_directory(ec))
            subfolders.push_back(it->path());
        else if (it->is_regular_file(ec))
            files.push_back(it->path());
    }
    for (auto& file : files) {
        if (AddFile(s, file, folderEntry + "/" + file.filename().string(), 9, true) < 0) {
            result = false;
            break;  // the folder's other files are skipped, its subfolders still go in
        }
    }
    for (auto& sub : subfolders)
        if (!ZipFileDictory(sub.string(), s, folderEntry)) return false;
    return result;
}

bool ZipUtil::ZipFileWithStream(const std::string& fileToZip, zip* zipStream) {
    std::error_code ec;
    if (!fs::is_regular_file(fileToZip, ec)) {
        engine::LogError("指定要压缩的文件: " + fileToZip + " 不存在!");
        return false;
    }
    return AddFile(zipStream, fileToZip, fs::path(fileToZip).filename().string(), 9, false) >= 0;
}

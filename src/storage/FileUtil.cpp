/*
 * Wraps std::filesystem and stream calls in static helpers that report failure by return value, by
 * log or both. Whole-file writes meet in WriteWhole, which fills a temporary file and renames it
 * over the target, while downloads meet in AppendLimited, which extends the file in place up to a
 * total length. Reads go through ReadRaw, and ReadFile then hands the bytes to DecodeText to get
 * UTF-8. Paths are cut at the last '/', so a directory needs a trailing slash where it is to be
 * created itself. The one thing kept between calls is the counter behind the temporary names.
 */
#include "storage/FileUtil.h"

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Log.h"
#include "engine/Worker.h"
#include "storage/Utf8.h"

namespace fs = std::filesystem;

namespace {

// Keeps the trailing slash: "a/b/c.txt" gives "a/b/", "a/b/" gives itself, and a bare "c.txt"
// gives "", which callers treat as an error.
std::string ParentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash + 1);
}

bool EnsureParent(const std::string& path) {
    std::string parent = ParentOf(path);
    if (parent.empty()) {
        engine::LogError("FileUtil: path without a directory: " + path);
        return false;
    }
    std::error_code ec;
    fs::create_directories(parent, ec);
    // An error from create_directories counts only if the directory is still not there afterwards.
    if (ec && !fs::is_directory(parent)) {
        engine::LogError("FileUtil: cannot create directory " + parent + ": " + ec.message());
        return false;
    }
    return true;
}

// A name beside the target that no other write in this process uses at the same time.
std::string TempNameFor(const std::string& path) {
    // Atomic because writes may run on several threads at once: two writes of "a.txt" get
    // "a.txt.tmp0" and "a.txt.tmp1", so neither truncates the other's half-written file.
    static std::atomic<uint64_t> counter{0};
    return path + ".tmp" + std::to_string(counter.fetch_add(1));
}

bool WriteWhole(const std::string& path, const char* data, size_t size) {
    if (!EnsureParent(path)) return false;
    std::string temp = TempNameFor(path);
    {
        // The inner block closes the stream before the rename below, so the file is complete when
        // it takes the target's name.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            engine::LogError("FileUtil: cannot open " + temp);
            return false;
        }
        out.write(data, static_cast<std::streamsize>(size));
        // Small writes may still sit in the stream's buffer; flushing first lets the check below
        // see a full disk.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(temp, ec);
            engine::LogError("FileUtil: write failed: " + path);
            return false;
        }
    }
    std::error_code ec;
    // The temporary file lies in the target's own directory, so this is a rename within one
    // directory that replaces an old target, not a copy.
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        engine::LogError("FileUtil: cannot move into place " + path + ": " + ec.message());
        return false;
    }
    return true;
}

std::string FromUtf16(const std::string& raw, size_t start, bool bigEndian) {
    // Counts whole 16-bit units after the mark and drops an odd last byte. The size test keeps the
    // unsigned subtraction from wrapping when nothing follows.
    size_t count = raw.size() > start ? (raw.size() - start) / 2 : 0;
    return Utf8OfUtf16Units(count, [&raw, start, bigEndian](size_t k) -> char32_t {
        auto a = static_cast<uint8_t>(raw[start + 2 * k]), b = static_cast<uint8_t>(raw[start + 2 * k + 1]);
        // For bytes 41 00, a is 0x41 and b is 0: little-endian gives 0x0041, big-endian 0x4100.
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    });
}

std::string FromUtf32(const std::string& raw, size_t start, bool bigEndian) {
    std::string out;
    // Steps through whole groups of four bytes; one to three bytes left at the end are dropped.
    for (size_t i = start; i + 3 < raw.size(); i += 4) {
        // Unsigned 32-bit elements keep the shift by 24 from running into the sign bit of an int.
        uint32_t b[4];
        for (int k = 0; k < 4; ++k) b[k] = static_cast<uint8_t>(raw[i + k]);
        uint32_t cp = bigEndian ? (b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3])
                                : (b[3] << 24 | b[2] << 16 | b[1] << 8 | b[0]);
        // Values above the Unicode range and lone surrogates have no valid UTF-8 form, so U+FFFD
        // stands in for them.
        AppendUtf8(out, cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? 0xFFFD : cp);
    }
    return out;
}

std::string DecodeText(const std::string& raw) {
    auto starts = [&](std::initializer_list<int> bom) {
        if (raw.size() < bom.size()) return false;
        size_t i = 0;
        for (int b : bom)
            if (static_cast<uint8_t>(raw[i++]) != b) return false;
        return true;
    };
    if (starts({0xEF, 0xBB, 0xBF})) return raw.substr(3);
    // The UTF-32 little-endian mark begins with the UTF-16 one (FF FE), so it has to be tested
    // first; otherwise such a file would be read as UTF-16 with a zero unit in front.
    if (starts({0xFF, 0xFE, 0x00, 0x00})) return FromUtf32(raw, 4, false);
    if (starts({0x00, 0x00, 0xFE, 0xFF})) return FromUtf32(raw, 4, true);
    if (starts({0xFF, 0xFE})) return FromUtf16(raw, 2, false);
    if (starts({0xFE, 0xFF})) return FromUtf16(raw, 2, true);
    // Without a mark the bytes are taken as UTF-8 already and returned unchecked.
    return raw;
}

std::optional<std::string> ReadRaw(const std::string& path) {
    std::error_code ec;
    // Rejects directories and missing paths before the open. An existing empty file yields an
    // empty string, which callers can tell from nullopt.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return data;
}

// An empty `end` matches every text, so DeleteFilesEndsWith with "" picks every regular file it
// visits.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "*" any run of characters, "?" one character.
bool MatchPattern(const std::string& name, const std::string& pattern) {
    // `star` remembers the last "*" in the pattern and `mark` where its run in the name began, so
    // a failed match can go back without recursion.
    size_t n = 0, p = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            // Lets the last "*" swallow one more character and tries again. With "aXbb" and "a*b",
            // the run grows over "X", then over the first "b", until the final "b" ends name and
            // pattern together.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The files of dirPath (and below with recursion) whose path string satisfies `pick`.
template <class Pick>
void DeleteFilesWhere(const std::string& dirPath, bool recursion, Pick pick) {
    std::error_code ec;
    if (!fs::is_directory(dirPath, ec)) {
        // A missing directory is not an error here: ClearDirectory tries to create it, empty.
        FileUtil::ClearDirectory(dirPath);
        return;
    }
    // Matches are gathered first and removed after the walk, because deleting entries under a
    // running directory iterator may change what it visits. If the walk breaks off, those found so
    // far are still removed.
    std::vector<fs::path> doomed;
    auto visit = [&](const fs::directory_entry& entry) {
        if (entry.is_regular_file(ec) && pick(entry.path())) doomed.push_back(entry.path());
    };
    if (recursion) {
        for (auto it = fs::recursive_directory_iterator(dirPath, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            visit(*it);
    } else {
        for (auto it = fs::directory_iterator(dirPath, ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
            visit(*it);
    }
    for (auto& path : doomed) fs::remove(path, ec);
}

// `lenght` limits the whole file, not this call. With 90 bytes on disk, a limit of 100 and two
// fragments of 6, the remainder goes 10, 4, 0: the first is written whole, the second cut to 4
// bytes. On failure, bytes already appended are not taken back.
template <class Fragment>
bool AppendLimited(const std::string& path, const std::vector<Fragment>& fragments, int64_t lenght) {
    if (!EnsureParent(path)) return false;
    // Measured before the open; a missing file counts as 0 bytes, leaving the full limit. A file
    // at or past the limit gives zero or less and nothing is written.
    int64_t remainder = lenght - FileUtil::FileLength(path);
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "ab"), &std::fclose);
    if (!file) {
        engine::LogError("FileUtil: cannot open for appending " + path);
        return false;
    }
    for (const auto& fragment : fragments) {
        if (remainder <= 0) break;
        auto take = std::min<int64_t>(remainder, static_cast<int64_t>(fragment.size()));
        if (take > 0 && std::fwrite(fragment.data(), 1, static_cast<size_t>(take), file.get()) !=
                            static_cast<size_t>(take)) {
            engine::LogError("FileUtil: append failed " + path);
            return false;
        }
        remainder -= take;
    }
    // fwrite may only have filled the buffer, so an error from the disk can first show here.
    if (std::fflush(file.get()) != 0) {
        engine::LogError("FileUtil: append failed " + path);
        return false;
    }
    return true;
}

// Formats the absolute value and puts the sign back at the end, so the comma count sees digits
// only: 1234567.89 with one decimal gives "1,234,567.9". The buffer holds the largest float, 39
// digits, with its decimal.
std::string GroupThousands(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
    std::string digits(buffer);
    auto dot = digits.find('.');
    std::string whole = digits.substr(0, dot), fraction = dot == std::string::npos ? "" : digits.substr(dot);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    // A value that rounds to zero in its whole part loses the minus sign, so -0.4 without decimals
    // gives "0", not "-0".
    bool negative = value < 0 && grouped.find_first_not_of("0,") != std::string::npos;
    return (negative ? "-" : "") + grouped + fraction;
}

}  // namespace

bool FileUtil::CreateDirectory(const std::string& path) {
    std::string parent = ParentOf(path);
    // A name without a slash has no parent to create, so "logs" gives false while "logs/" is
    // created.
    if (parent.empty()) return false;
    std::error_code ec;
    fs::create_directories(parent, ec);
    return fs::is_directory(parent, ec);
}

void FileUtil::DeleteDirectory(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) fs::remove_all(path, ec);
    if (ec) engine::LogError("DeleteDirectory fail, error:" + ec.message());
}

void FileUtil::ClearDirectory(const std::string& path) {
    std::string dir = path;
    // CreateDirectory stops at the last slash, so without this "data/x" would be deleted and only
    // "data/" made again.
    if (dir.empty() || dir.back() != '/') dir += '/';
    DeleteDirectory(dir);
    CreateDirectory(dir);
}

bool FileUtil::RenameFile(const std::string& path, const std::string& newpath) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return true;
    if (fs::exists(newpath, ec)) fs::remove(newpath, ec);
    // If the old target could not be removed, for instance a directory that is not empty, the move
    // is skipped and `path` stays where it is.
    if (!ec) fs::rename(path, newpath, ec);
    if (ec) {
        engine::LogError("RenameFile fail, error:" + ec.message());
        return false;
    }
    return true;
}

bool FileUtil::HasFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void FileUtil::DeleteFile(const std::string& path) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) fs::remove(path, ec);
}

std::string FileUtil::GetFileName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FileUtil::WriteFile(const std::string& path, const std::string& content) {
    return WriteWhole(path, content.data(), content.size());
}

std::string FileUtil::ReadFile(const std::string& path) {
    auto raw = ReadRaw(path);
    // A missing or unreadable file looks the same as an empty one here; ReadBytes keeps the two
    // apart.
    return raw ? DecodeText(*raw) : std::string();
}

bool FileUtil::CopyFile(const std::string& source, const std::string& destPath, bool overwrite) {
    std::error_code ec;
    // Without `overwrite` an existing destination is an error, so the call logs and returns false.
    auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    fs::copy_file(source, destPath, options, ec);
    if (ec) {
        engine::LogError("CopyFile fail, error:" + ec.message());
        return false;
    }
    return true;
}

// The names are taken by value so that the coroutine frame owns them, whatever becomes of the
// caller's strings. A failure is only logged; the caller gets no result.
engine::Routine FileUtil::CopyFileOnNative(std::string sourceFileName, std::string destFileName) {
    std::string local = sourceFileName;
    if (local.rfind("file://", 0) == 0) local = local.substr(7);
    // Raw bytes, not ReadFile, since decoding would change a file that starts with a byte-order
    // mark.
    auto data = ReadRaw(local);
    if (data) {
        std::ofstream out(destFileName, std::ios::binary | std::ios::trunc);
        out.write(data->data(), static_cast<std::streamsize>(data->size()));
        if (!out) engine::LogError("CopyFileOnNative: cannot write " + destFileName);
    } else {
        engine::LogError("文件不存在 " + sourceFileName);
    }
    co_await engine::NextFrame{};
}

void FileUtil::DeleteFilesEndsWith(const std::string& dirPath, const std::string& endStr, bool recursion) {
    DeleteFilesWhere(dirPath, recursion, [&](const fs::path& p) { return EndsWith(p.string(), endStr); });
}

// Tests the file name alone, so a pattern such as "*.tmp" need not cover the directories before
// it.
void FileUtil::DeleteSomeKindFiles(const std::string& dirPath, const std::string& pattern, bool recursion) {
    DeleteFilesWhere(dirPath, recursion,
                     [&](const fs::path& p) { return MatchPattern(p.filename().string(), pattern); });
}

// Counts files directly in the directory, without recursion. A missing directory is created on the
// way and counts as 0.
int64_t FileUtil::GetFilesSizeEndsWith(const std::string& dirPath, const std::string& endStr) {
    std::error_code ec;
    if (!fs::is_directory(dirPath, ec)) {
        ClearDirectory(dirPath);
        return 0;
    }
    int64_t total = 0;
    for (auto it = fs::directory_iterator(dirPath, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && EndsWith(it->path().string(), endStr))
            total += static_cast<int64_t>(it->file_size(ec));
    }
    return total;
}

bool FileUtil::WriteBytes(const std::string& path, const Bytes& content) {
    return WriteWhole(path, reinterpret_cast<const char*>(content.data()), content.size());
}

std::optional<FileUtil::Bytes> FileUtil::ReadBytes(const std::string& path) {
    auto raw = ReadRaw(path);
    if (!raw) return std::nullopt;
    return Bytes(raw->begin(), raw->end());
}

bool FileUtil::WriteAllLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (auto& line : lines) text += line + "\n";
    std::string parent = ParentOf(path);
    std::error_code ec;
    // Checked here because WriteWhole would otherwise create the missing parent.
    if (parent.empty() || !fs::is_directory(parent, ec)) {
        engine::LogError("WriteAllLines: no directory for " + path);
        return false;
    }
    return WriteWhole(path, text.data(), text.size());
}

bool FileUtil::WriteFileStream(const std::string& path, const Bytes& stream) {
    // The limit is the present length plus the stream, so nothing is cut: 100 bytes on disk and 20
    // new ones give a limit of 120.
    return AppendLimited(path, std::vector<Bytes>{stream},
                         FileLength(path) + static_cast<int64_t>(stream.size()));
}

bool FileUtil::WriteFileStreams(const std::string& path, const std::vector<Bytes>& fragments,
                                int64_t lenght) {
    return AppendLimited(path, fragments, lenght);
}

bool FileUtil::WriteFileStreams(const std::string& path, const std::vector<std::string>& fragments,
                                int64_t lenght) {
    return AppendLimited(path, fragments, lenght);
}

int64_t FileUtil::FileLength(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    // On an error file_size returns the largest unsigned value, so the code is checked before the
    // cast.
    return ec ? 0 : static_cast<int64_t>(size);
}

engine::Result<LocalNovelDir> FileUtil::ScanLocalNovelDir(const std::string& dirPath) {
    LocalNovelDir result;
    std::error_code ec;
    // A missing directory is a success with size 0 and the earliest time, not an error.
    if (!fs::is_directory(dirPath, ec)) return result;
    for (auto it = fs::recursive_directory_iterator(dirPath, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec)) continue;
        // One stat for both size and time: a scan of every installed story stats thousands of files.
        struct stat st;
        if (::stat(it->path().c_str(), &st) != 0) {
            // errno is read right after the failed stat, before another call can change it.
            ec = std::error_code(errno, std::generic_category());
            break;
        }
        result.size += static_cast<int64_t>(st.st_size);
        // Seconds and nanoseconds are added at full precision, then cut to the clock's own tick so
        // the result fits modeTime.
        auto stamp = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtim.tv_sec) +
                                                  std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
        if (stamp > result.modeTime) result.modeTime = stamp;
    }
    // One failure discards the partial totals, so a caller cannot mistake them for the full size.
    if (ec) return engine::Error{ec.value(), "scan of " + dirPath + " failed: " + ec.message()};
    return result;
}

void FileUtil::GetLocalNovelDir(const std::string& dirPath,
                                std::function<void(engine::Result<LocalNovelDir>)> done) {
    // The path is captured by value, since the worker may run after the caller's string is gone.
    engine::Worker::Run<engine::Result<LocalNovelDir>>([dirPath] { return ScanLocalNovelDir(dirPath); },
                                                       std::move(done));
}

std::string FileUtil::GetFormatSizeString(float size) {
    return GetFormatSizeString(size, 1024);
}

std::string FileUtil::GetFormatSizeString(float size, float p) {
    static const char* const UNITS[] = {"", "K", "M", "G", "T", "P", "E", "Z", "Y"};
    constexpr int LAST_UNIT = 8;
    // With p at 1024, 1536 is divided once to 1.5 and ends as "1.5KB". Negative sizes are below p
    // from the start and stay in bytes.
    int unit = 0;
    // Stop at the last unit: an infinite size or a divisor of 1 or less would never fall below p.
    while (!(size < p) && unit < LAST_UNIT && !std::isnan(size)) {
        size /= p;
        ++unit;
    }
    // Positive sizes get one decimal, zero and negative ones none: 1023 gives "1,023.0B", 0 gives
    // "0B".
    std::string number;
    if (std::isnan(size))
        number = "NaN";
    else if (std::isinf(size))
        number = size > 0 ? "Infinity" : "-Infinity";
    else
        number = size > 0 ? GroupThousands(size, 1) : GroupThousands(size, 0);
    return number + UNITS[unit] + "B";
}

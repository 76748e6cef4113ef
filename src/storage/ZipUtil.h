#pragma once
// Zip archives: extraction into a directory (in the background with per-file
// progress, or on the caller's thread) and archive writers.
//
// Every extraction keeps entries inside the target directory: a name that is
// absolute, climbs out with "..", is too long for the file system, or is a
// symbolic link is refused and counts as a failed file, and so is an entry
// whose way down passes a link or file already on disk. An archive that would
// not fit the free disk space (files it replaces count by their growth), that
// expands past MaxExpandedBytes, or that inflates like a zip bomb fails before
// anything is written. Each file is written to a temporary name created
// exclusively, and renamed into place (never over a link) only once all of it
// was read and its CRC checked, so a truncated or corrupt entry never leaves a
// half-written file under its name. Nothing throws: every failure is a result.
//
// Each folder is made once and kept open while its entries are written; the
// whole-archive form writes a large archive's files from several pool threads,
// each with an archive handle of its own, unless two entries could clash. The
// stream forms read the archive from the stream where it is needed, never
// whole into memory.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Result.h"

struct zip;
namespace engine {
class ProgressSlot;
}

class ZipUtil {
public:
    using Bytes = std::vector<uint8_t>;
    using FileTimes = std::map<std::string, std::filesystem::file_time_type>;

    // Extracts the whole archive on a worker thread. The worker stores its
    // progress (0, then once per completed file, then 1) in a slot; progressCb
    // gets the latest of it on the main thread. cb runs once, on the main
    // thread, after the last progress, with whether every entry was extracted.
    // The other asynchronous forms report progress the same way.
    static void FastUnZipAsync(const std::string& _filePathName, const std::string& _outputPath,
                               std::function<void(bool, const std::string&)> cb,
                               std::function<void(float)> progressCb);

    // FastUnZipAsync's extraction on the calling worker thread, its progress
    // stored in `progress`; for a chain of steps that already runs on the pool.
    // `maxExpanded` is MaxExpandedBytes, read on the main thread.
    static engine::Status FastUnZip(const std::string& _filePathName, const std::string& _outputPath,
                                    engine::ProgressSlot& progress, uint64_t maxExpanded);

    // The forms below drop the archive's top folder ("pkg/config/a.json" lands as "config/a.json").
    static void UnZipAsync(const std::string& _filePathName, const std::string& _outputPath,
                           std::function<void(bool)> cb, std::function<void(float)> progressCb = {},
                           const std::string& _password = "");
    // Reads the stream and extracts on a worker; `done` runs on the main thread
    // with the outcome: success, or the failure (an unreadable archive, a
    // directory or the first file that could not be written).
    static void UnZipAsync(std::shared_ptr<std::istream> _inputStream, const std::string& _outputPath,
                           std::function<void(float)> progressCb, std::function<void(engine::Status)> done,
                           const std::string& _password = "");
    static bool UnZipSync(const std::string& _filePathName, const std::string& _outputPath,
                          const std::string& _password = "");
    // Success, or the failure as for the stream form of UnZipAsync; nothing is logged here.
    static engine::Status UnZip(std::istream& _inputStream, const std::string& _outputPath,
                                const std::string& _password = "");
    static bool UnZip(const std::optional<Bytes>& _fileBytes, const std::string& _outputPath,
                      const std::string& _password = "");

    // Setting: the most bytes one archive may expand to (default 1 GiB).
    static constexpr const char* MAX_EXPANDED_SETTING = "zip.expanded.max";
    static uint64_t MaxExpandedBytes();

    // Moves the extracted tree `from` into the folder `to`: renamed whole when
    // `to` is missing, else merged in, a file replacing the one of its name;
    // nothing moves onto or through a link, and a refusal (checked before
    // anything moves) leaves `to` as it was. `from` is gone after a success.
    static engine::Status MoveInto(const std::string& from, const std::string& to);

    // Number of entries in the archive's central directory (directories included).
    static engine::Result<int> EntryCount(const std::string& _filePathName);

    // Writers. Each entry is named by the file's name alone unless said otherwise.
    static bool ZipDir(const std::string& dirToZip, std::string zipedFileName, int compressionLevel = 9);
    static engine::Result<FileTimes> GetAllFies(const std::string& dir);
    static void GetAllDirFiles(const std::filesystem::path& dir, FileTimes& filesList);
    static void GetAllDirsFiles(const std::vector<std::filesystem::path>& dirs, FileTimes& filesList);
    static bool ZipFile(const std::string& filePath, std::string zipedFileName, int compressionLevel);
    // One entry dated now, its name marked UTF-8, compression level 5.
    static bool ZipFile(const std::string& fileToZip, const std::string& zipedFile);
    static bool ZipManyFilesOrDictorys(const std::vector<std::string>& folderOrFileList,
                                       const std::string& zipedFile, const std::string& password = "");
    static bool ZipFileDictory(const std::string& folderToZip, zip* s, const std::string& parentFolderName);
    static bool ZipFileWithStream(const std::string& fileToZip, zip* zipStream);
};

// Extraction while an archive's bytes arrive, front to back, into a folder
// that nothing else writes (the caller moves it into place with
// ZipUtil::MoveInto once it trusts the archive, or deletes it). Every rule of
// the whole-archive form holds: each local header's entry is judged as it
// comes (names, links and files in the way, the size bound, the bomb ratios
// and the free space against running totals), every file's CRC is checked and
// it is written under a temporary name created exclusively; the central
// directory, which comes last, must then list exactly the entries read (same
// names, methods, sizes, CRCs and offsets, none missing, extra or twice), and
// an entry it calls a link fails the archive. An archive this reader cannot
// take (encryption, zip64, other methods, a stored entry whose sizes come
// after it, bytes before the first entry) ends in CannotTake: the caller then
// extracts the whole file as before. Runs on one thread at a time.
class ZipStreamUnpacker {
public:
    enum class State { Reading, Refused, CannotTake };
    ZipStreamUnpacker(const std::string& folder, uint64_t maxExpanded);
    ~ZipStreamUnpacker();
    ZipStreamUnpacker(const ZipStreamUnpacker&) = delete;
    ZipStreamUnpacker& operator=(const ZipStreamUnpacker&) = delete;

    // The next bytes of the archive; ignored once it is no longer Reading.
    void Take(const uint8_t* data, size_t length);
    // After the last byte: success when the archive was read whole and its
    // central directory matched, storing each checked entry's share in `progress`.
    engine::Status End(engine::ProgressSlot* progress);
    State Current() const;

private:
    struct Reader;
    std::unique_ptr<Reader> reader_;
    std::string failure_;
};

#pragma once
// Stateless file and directory operations on the data directory. Reads of
// missing files give empty results; deletes of missing things do nothing.
// Where a write fails the operation returns false and logs why (nothing throws).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Result.h"
#include "engine/Routine.h"

// Size and last change of everything under one story directory.
struct LocalNovelDir {
    int64_t size = 0;
    // Latest last-write time of the files; min() when there is none.
    std::chrono::system_clock::time_point modeTime = std::chrono::system_clock::time_point::min();
};

class FileUtil {
public:
    using Bytes = std::vector<uint8_t>;

    // Creates the parent directory of `path` (with every missing one above it);
    // a path ending in "/" therefore creates the directory itself. True when it exists afterwards.
    static bool CreateDirectory(const std::string& path);
    static void DeleteDirectory(const std::string& path);
    // Deletes the directory with its contents and creates it again, empty.
    static void ClearDirectory(const std::string& path);
    // Moves path to newpath, replacing newpath; a missing path moves nothing and gives true.
    static bool RenameFile(const std::string& path, const std::string& newpath);
    static bool HasFile(const std::string& path);
    static void DeleteFile(const std::string& path);
    static std::string GetFileName(const std::string& path);

    // Whole-file writes create the parent, go to a temporary file beside the
    // target and are renamed into place, so a failed write leaves the old file.
    static bool WriteFile(const std::string& path, const std::string& content);
    // The whole text as UTF-8 (a UTF-8/16/32 byte-order mark is honoured); empty when missing.
    static std::string ReadFile(const std::string& path);
    static bool CopyFile(const std::string& source, const std::string& destPath, bool overwrite);
    // Fetches a "file://" URL or a plain path and writes its bytes to destFileName
    // (whose directory must exist), then waits for the end of the frame.
    static engine::Routine CopyFileOnNative(std::string sourceFileName, std::string destFileName);
    // Deletes the files directly in dirPath (and below with recursion) whose full path ends with endStr.
    static void DeleteFilesEndsWith(const std::string& dirPath, const std::string& endStr,
                                    bool recursion = false);
    // The same for file names matching a pattern with "*" and "?".
    static void DeleteSomeKindFiles(const std::string& dirPath, const std::string& pattern,
                                    bool recursion = false);
    static int64_t GetFilesSizeEndsWith(const std::string& dirPath, const std::string& endStr);
    static bool WriteBytes(const std::string& path, const Bytes& content);
    // nullopt when the file does not exist.
    static std::optional<Bytes> ReadBytes(const std::string& path);
    // Each line followed by a line break; the parent must exist.
    static bool WriteAllLines(const std::string& path, const std::vector<std::string>& lines);
    // Appends (creating the file and its parent when missing).
    static bool WriteFileStream(const std::string& path, const Bytes& stream);
    // Appends fragments of a download so that the file never grows past `lenght` bytes.
    static bool WriteFileStreams(const std::string& path, const std::vector<Bytes>& fragments,
                                 int64_t lenght);
    static bool WriteFileStreams(const std::string& path, const std::vector<std::string>& fragments,
                                 int64_t lenght);
    // Length in bytes; 0 when missing.
    static int64_t FileLength(const std::string& path);

    // Scans the directory on a worker thread; `done` runs on the main thread
    // with the record, or with the failure when the scan broke off.
    static void GetLocalNovelDir(const std::string& dirPath,
                                 std::function<void(engine::Result<LocalNovelDir>)> done);
    // The scan itself, on the calling thread.
    static engine::Result<LocalNovelDir> ScanLocalNovelDir(const std::string& dirPath);

    static std::string GetFormatSizeString(float size);
    static std::string GetFormatSizeString(float size, float p);
};

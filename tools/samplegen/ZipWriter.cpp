#include "ZipWriter.h"

#include <zip.h>

#include <cstdio>
#include <filesystem>

namespace samplegen {

namespace {
constexpr time_t FIXED_MTIME = 1704067200;  // 2024-01-01 00:00:00 UTC
}

bool ZipWriter::Write(const std::string& path, std::string* error) const {
    const std::string temp = path + ".part";
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    int code = 0;
    zip_t* archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        if (error) *error = "cannot create " + temp;
        return false;
    }
    for (const auto& [name, bytes] : entries) {
        // libzip reads the buffer at zip_close, so the entries must outlive it (they do: they are members).
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source) {
            if (error) *error = "cannot add " + name;
            zip_discard(archive);
            return false;
        }
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            if (error) *error = "cannot add " + name + ": " + zip_strerror(archive);
            zip_discard(archive);
            return false;
        }
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), FIXED_MTIME, 0);
        // Pictures and sounds are already dense; store them, deflate the JSON and text.
        bool store = name.ends_with(".png") || name.ends_with(".jpg");
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(archive) != 0) {
        if (error) *error = std::string("cannot write ") + temp + ": " + zip_strerror(archive);
        zip_discard(archive);
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        if (error) *error = "cannot rename " + temp + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace samplegen

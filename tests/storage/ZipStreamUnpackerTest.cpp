/*
 * Feeds ZipStreamUnpacker handmade archives cut into pieces of several sizes and checks that the
 * final state, the status from End and the extracted files do not depend on the cuts, then checks
 * ZipUtil::MoveInto on small folder trees. A row of Cases() holds a function that builds an
 * archive; the parameterized test calls it, passes the bytes to Take, calls End, and only then
 * reads Current and the folder. Rows with lying records use DeflatedEntry, so that a header, its
 * data and its central record can be altered separately. The MoveInto tests start from a source
 * tree that their fixture lays out anew.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "storage/FilesTestSupport.h"
#include "storage/PathUtil.h"
#include "storage/ZipCraft.h"
#include "storage/ZipUtil.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using State = ZipStreamUnpacker::State;
using zipcraft::Entry;

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> FilesUnder(const std::string& root) {
    return qmtest::TempDir::FilesUnder(root);
}

std::string Text(size_t size, unsigned seed) {
    std::string text;
    while (text.size() < size) text += "line " + std::to_string(seed++ % 97) + " of the chapter\n";
    text.resize(size);
    return text;
}

// A deflated entry laid out by hand, for archives whose records lie.
struct Deflated {
    zipcraft::Record record;
    std::string bytes;  // local header and data
};
// The caller passes the offset at which the entry will stand in the archive body; nothing here
// checks it. The offset is used by the central record only, as a local header has no field for it.
Deflated DeflatedEntry(const std::string& name, const std::string& data, uint32_t offset) {
    zipcraft::Record r{name, 8, zipcraft::Crc32(data), 0, static_cast<uint32_t>(data.size()), offset};
    const std::string packed = zipcraft::Deflate(data);
    // The packed size is known only after deflating, and it must be in the record before
    // LocalHeader turns the record into bytes on the next line.
    r.compressed = static_cast<uint32_t>(packed.size());
    return {r, zipcraft::LocalHeader(r) + packed};
}

// Each archive, with the outcome the streamed reader must reach whatever
// pieces its bytes come in.
struct Case {
    const char* name;
    // A function rather than a string, so that an archive is built when its test runs and not
    // while the table is filled.
    std::function<std::string()> archive;
    State outcome;  // Reading: extracted and checked
    // Compared as an ordered list with what FilesUnder returns, so both the names and their order
    // count. Looked at only when the outcome is Reading.
    std::vector<std::string> files = {};
    uint64_t maxExpanded = uint64_t(1) << 30;
};

const std::string kText = Text(70000, 3);

std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back(
        {"stored_and_deflated",
         [] {
             auto a = DeflatedEntry("chapter/1/chat.json", kText, 0);
             std::string body = a.bytes;
             // Each offset is the length of the body before the entry's own header is appended, so
             // record and append must stay in this order, entry by entry.
             zipcraft::Record empty{"empty.txt", 0, 0, 0, 0, static_cast<uint32_t>(body.size())};
             body += zipcraft::LocalHeader(empty);
             // The trailing slash makes this a folder. It holds no data and is absent from the
             // expected files, which list files only.
             zipcraft::Record folder{"image/", 0, 0, 0, 0, static_cast<uint32_t>(body.size())};
             body += zipcraft::LocalHeader(folder);
             zipcraft::Record stored{
                 "image/bg.png", 0, zipcraft::Crc32("png"), 3, 3, static_cast<uint32_t>(body.size())};
             body += zipcraft::LocalHeader(stored) + "png";
             return zipcraft::Assemble(body, {a.record, empty, folder, stored});
         },
         State::Reading,
         {"chapter/1/chat.json", "empty.txt", "image/bg.png"}});
    // The local headers do not give the sizes, but a deflate stream marks its own end, so the
    // reader can still tell where the data stops.
    cases.push_back({"deflated_sizes_after_the_data",
                     [] {
                         return zipcraft::WithDescriptors({{"a.json", kText}, {"b/c.json", "{}"}}, true);
                     },
                     State::Reading,
                     {"a.json", "b/c.json"}});
    // Stored data has no end mark. With the size written after it, a forward reader cannot know
    // where the entry ends, hence CannotTake rather than Refused.
    cases.push_back({"stored_sizes_after_the_data",
                     [] {
                         return zipcraft::WithDescriptors({{"a.json", kText}}, false);
                     },
                     State::CannotTake});
    cases.push_back({"bytes_before_the_first_entry",
                     [] {
                         return "MZ stub" + zipcraft::Build({{"a.txt", "a"}});
                     },
                     State::CannotTake});
    // The harmless first entry means that the refusal comes with extraction already under way.
    cases.push_back({"parent_segment",
                     [] {
                         return zipcraft::Build({{"ok.txt", "ok"}, {"../escaped.txt", "x"}});
                     },
                     State::Refused});
    cases.push_back({"absolute_name",
                     [] {
                         return zipcraft::Build({{"/tmp/qm_stream_escaped.txt", "x"}});
                     },
                     State::Refused});
    // 300 bytes is over the 255 that a file name may have on common Linux file systems.
    cases.push_back({"name_too_long",
                     [] {
                         return zipcraft::Build({{std::string(300, 'n'), "x"}});
                     },
                     State::Refused});
    // 0120777 is the Unix mode of a symbolic link, and the entry's data is the link's target. A
    // local header has no field for the mode, so a forward reader meets it in the central
    // directory, after the entry's data has gone by.
    cases.push_back({"symbolic_link",
                     [] {
                         return zipcraft::Build({{"ok.txt", "ok"}, {"link", "/etc/passwd", 0120777}});
                     },
                     State::Refused});
    cases.push_back({"a_file_in_the_way_of_a_folder",
                     [] {
                         return zipcraft::Build({{"a", "file"}, {"a/b.txt", "x"}});
                     },
                     State::Refused});
    // 64 MiB stays well under this row's default bound of 1 GiB, so the refusal has to come from
    // how far the zeros expand and not from the bound.
    cases.push_back(
        {"bomb", [] { return zipcraft::Build({zipcraft::Zeros("zeros.bin", 64 << 20)}); }, State::Refused});
    // Each file has 600 bytes and would fit the bound of 1000 alone; together they make 1200, so
    // the bound has to cover the running total.
    cases.push_back(
        {"past_the_expansion_bound",
         [] {
             return zipcraft::Build({{"a.txt", std::string(600, 'a')}, {"b.txt", std::string(600, 'b')}});
         },
         State::Refused,
         {},
         1000});
    // With no size announced before the data, the bound of 5000 can be kept only by counting the
    // bytes as they are inflated, here up to 70000.
    cases.push_back({"sizes_after_the_data_past_the_expansion_bound",
                     [] {
                         return zipcraft::WithDescriptors({{"a.json", kText}}, true);
                     },
                     State::Refused,
                     {},
                     5000});
    cases.push_back(
        {"records_sharing_one_entry", [] { return zipcraft::SharedEntryBomb(kText, 5); }, State::Refused});
    cases.push_back({"an_entry_inside_another", [] { return zipcraft::NestedEntry(); }, State::Refused});
    // In this row and the next three the local header and the data agree with each other; a single
    // field of the central record is changed on a copy.
    cases.push_back({"central_name_differs",
                     [] {
                         auto a = DeflatedEntry("a.json", kText, 0);
                         auto listed = a.record;
                         listed.name = "b.json";
                         return zipcraft::Assemble(a.bytes, {listed});
                     },
                     State::Refused});
    cases.push_back({"central_crc_differs",
                     [] {
                         auto a = DeflatedEntry("a.json", kText, 0);
                         auto listed = a.record;
                         listed.crc ^= 1;
                         return zipcraft::Assemble(a.bytes, {listed});
                     },
                     State::Refused});
    cases.push_back({"central_size_differs",
                     [] {
                         auto a = DeflatedEntry("a.json", kText, 0);
                         auto listed = a.record;
                         listed.size += 1;
                         return zipcraft::Assemble(a.bytes, {listed});
                     },
                     State::Refused});
    cases.push_back({"central_offset_differs",
                     [] {
                         auto a = DeflatedEntry("a.json", kText, 0);
                         auto b = DeflatedEntry("b.json", "{}", static_cast<uint32_t>(a.bytes.size()));
                         auto listed = b.record;
                         listed.offset += 1;
                         return zipcraft::Assemble(a.bytes + b.bytes, {a.record, listed});
                     },
                     State::Refused});
    // Both entries are complete and well formed in the stream, so only matching the extracted
    // entries against the central directory shows that one was never listed.
    cases.push_back({"an_entry_missing_from_the_central_directory",
                     [] {
                         auto a = DeflatedEntry("a.json", kText, 0);
                         auto b = DeflatedEntry("b.json", "{}", static_cast<uint32_t>(a.bytes.size()));
                         return zipcraft::Assemble(a.bytes + b.bytes, {a.record});
                     },
                     State::Refused});
    // The reverse of the row above: three central records for two entries. Each record is true by
    // itself, so a check that ignores repeats would pass it.
    cases.push_back({"an_entry_listed_twice",
                     [] {
                         auto a = DeflatedEntry("a.json", kText, 0);
                         auto b = DeflatedEntry("b.json", "{}", static_cast<uint32_t>(a.bytes.size()));
                         return zipcraft::Assemble(a.bytes + b.bytes, {a.record, b.record, a.record});
                     },
                     State::Refused});
    cases.push_back({"wrong_crc_in_both_records",
                     [] {
                         auto a = DeflatedEntry("a.json", kText, 0);
                         a.record.crc ^= 1;
                         // The CRC has a fixed width, so the header made from the altered record
                         // is as long as the old one and its size still tells where the data
                         // begins. As both records carry the same wrong value, only the CRC of the
                         // inflated data can expose it.
                         const std::string packed = a.bytes.substr(zipcraft::LocalHeader(a.record).size());
                         return zipcraft::Assemble(zipcraft::LocalHeader(a.record) + packed, {a.record});
                     },
                     State::Refused});
    cases.push_back({"truncated",
                     [] {
                         // The two entries are built alike, so half of the whole ends a little way
                         // into the second one, after a complete first entry.
                         const std::string whole = zipcraft::Build({{"a.txt", kText}, {"b.txt", kText}});
                         return whole.substr(0, whole.size() / 2);
                     },
                     State::Refused});
    cases.push_back({"cut_inside_the_central_directory",
                     [] {
                         const std::string whole = zipcraft::Build({{"a.txt", kText}});
                         // The end record that closes a ZIP without a comment takes 22 bytes, so
                         // losing 10 cuts into it while the entry and its central record remain.
                         return whole.substr(0, whole.size() - 10);
                     },
                     State::Refused});
    return cases;
}

class ZipStreamUnpackerTest : public filestest::DataDirTest, public ::testing::WithParamInterface<Case> {};

// The same archive in pieces of one byte, a few bytes, a block, and whole:
// every rule must hold wherever a header or record is cut.
TEST_P(ZipStreamUnpackerTest, ReachesTheOutcomeOfItsArchiveWhateverPiecesTheBytesComeIn) {
    const Case& c = GetParam();
    const std::string bytes = c.archive();
    for (size_t piece : {size_t(1), size_t(7), size_t(4096), bytes.size()}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        // A base of its own for each piece size keeps the runs apart. The unpacker gets a folder
        // one level deeper, so that a name climbing one level lands under base, where the check
        // below finds it.
        const std::string base = PathUtil::DataPath() + "p" + std::to_string(piece);
        const std::string folder = base + "/inner";
        engine::Status end = engine::Success();
        {
            ZipStreamUnpacker unpacker(folder, c.maxExpanded);
            // The last piece may be shorter: 10 bytes in sevens go in as 7 and 3. The state is not
            // looked at in between, so Take is also called after a refusal and must not change the
            // outcome.
            for (size_t at = 0; at < bytes.size(); at += piece)
                unpacker.Take(reinterpret_cast<const uint8_t*>(bytes.data()) + at,
                              std::min(piece, bytes.size() - at));
            // End has to come before Current: until it is called, an archive that was cut short
            // looks like one whose next bytes are still on their way.
            end = unpacker.End(nullptr);
            EXPECT_EQ(unpacker.Current(), c.outcome);
        }
        // CannotTake must give a failing status too, not only Refused. The message is fetched only
        // from a failed status.
        EXPECT_EQ(end.Ok(), c.outcome == State::Reading) << (end.Ok() ? "" : end.Err().message);
        for (const auto& path : FilesUnder(base))
            EXPECT_EQ(path.rfind("inner/", 0), 0u) << path << " lies outside the folder";
        // For the other outcomes, files may already lie in the folder; the test asserts only that
        // none lies outside it.
        if (c.outcome != State::Reading) continue;
        EXPECT_EQ(FilesUnder(folder), c.files);
    }
    EXPECT_FALSE(fs::exists("/tmp/qm_stream_escaped.txt"));
    EXPECT_FALSE(fs::exists(PathUtil::DataPath() + "escaped.txt"));
}

INSTANTIATE_TEST_SUITE_P(Archives, ZipStreamUnpackerTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants the names unique, which binds the name of every row in
                             // Cases().
                             return std::string(info.param.name);
                         });

class ZipMoveIntoTest : public filestest::DataDirTest {
protected:
    void SetUp() override {
        // The base class goes first because the paths below are built on the data folder. The
        // folder "to" is deliberately not created: its absence is what the first move is about.
        DataDirTest::SetUp();
        from = PathUtil::DataPath() + "from";
        to = PathUtil::DataPath() + "to";
        fs::create_directories(from + "/chapter_2");
        std::ofstream(from + "/config.json") << "new";
        std::ofstream(from + "/chapter_2/chat.json") << "two";
    }
    std::string from, to;
};

TEST_F(ZipMoveIntoTest, AMissingFolderIsRenamedWholeAndAnExistingOneMergedWithItsOtherFilesKept) {
    ASSERT_TRUE(ZipUtil::MoveInto(from, to).Ok());
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(FilesUnder(to), (std::vector<std::string>{"chapter_2/chat.json", "config.json"}));

    fs::create_directories(from + "/chapter_2");
    std::ofstream(from + "/config.json") << "newer";
    std::ofstream(from + "/chapter_2/extra.json") << "x";
    fs::create_directories(to + "/chapter_1");
    std::ofstream(to + "/chapter_1/chat.json") << "one";
    ASSERT_TRUE(ZipUtil::MoveInto(from, to).Ok());
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(FilesUnder(to), (std::vector<std::string>{"chapter_1/chat.json", "chapter_2/chat.json",
                                                        "chapter_2/extra.json", "config.json"}));
    EXPECT_EQ(Slurp(to + "/config.json"), "newer");
}

// A link planted in the story's folder could carry the merge outside it; the
// refusal comes before anything moved.
TEST_F(ZipMoveIntoTest, ALinkOrAFolderInTheWayIsRefusedAndNothingMoves) {
    const std::string outside = PathUtil::DataPath() + "outside";
    fs::create_directories(outside);
    struct Plant {
        const char* name;
        std::function<void(const std::string& to)> plant;
    };
    // Each of the four obstacles stands where the source has an entry of the same name. The file
    // link points at a file that does not exist, so a check that follows links would take the
    // place for free.
    const Plant plants[] = {
        {"folder link",
         [&](const std::string& t) { fs::create_directory_symlink(outside, t + "/chapter_2"); }},
        {"file link", [&](const std::string& t) { fs::create_symlink(outside + "/f", t + "/config.json"); }},
        {"folder where a file goes",
         [&](const std::string& t) { fs::create_directories(t + "/config.json"); }},
        {"file where a folder goes", [&](const std::string& t) { std::ofstream(t + "/chapter_2") << "x"; }},
    };
    for (const auto& p : plants) {
        SCOPED_TRACE(p.name);
        // remove_all deletes a link itself and not what it points to, so the folder "outside"
        // lives through the clean-up between rounds.
        fs::remove_all(to);
        fs::create_directories(to);
        std::ofstream(to + "/keep.txt") << "k";
        p.plant(to);
        EXPECT_FALSE(ZipUtil::MoveInto(from, to).Ok());
        // The rounds share one source tree, so these checks also guard the next round, which needs
        // both files still in place.
        EXPECT_TRUE(fs::exists(from + "/config.json")) << "nothing moved";
        EXPECT_TRUE(fs::exists(from + "/chapter_2/chat.json")) << "nothing moved";
        EXPECT_TRUE(FilesUnder(outside).empty());
    }
}

}  // namespace

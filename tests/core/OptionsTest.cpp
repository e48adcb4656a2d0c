/*
 * Tests the option screens' helpers: listing language files and splitting them into pages,
 * choosing a flag picture, and the version check. The version check parses a reply, queries a
 * server through an HttpClient and builds an HTML download link. Each test feeds fixed inputs and
 * compares the results. The HTTP test uses FakeHttp, which records the request and returns a
 * preset reply, so no network is touched.
 */
#include "core/options/LanguageList.h"
#include "core/options/VersionCheck.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace ordinor {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

TEST(LanguageList, UsableFilesSortedIgnoringCase) {
    TempFolder folder;
    // Only names with a stem and a lower-case ".lng" extension appear in the expected list. A bare
    // ".lng", "Nederlands.LNG", "Polski.lng.bak" and "notes.txt" are all left out.
    for (const char* name : {"italiano.lng", "English.lng", "Deutsch.lng", "notes.txt", "Polski.lng.bak",
                             ".lng", "Nederlands.LNG", "Espanol.lng"})
        folder.Write(name, "STR1 = x");
    // Removing the owner's write permission keeps ReadOnly.lng out of the expected list, as the
    // Folder.lng directory is kept out as well.
    fs::permissions(folder.Write("ReadOnly.lng", "x"), fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directory(folder.Path() / "Folder.lng");
    // Where the system lets no link be made (Wine), the other cases still count.
    std::error_code no_links;
    // The error_code overload turns a failed link into no-op instead of an exception. The expected
    // list is the same either way, since Link.lng never appears in it.
    fs::create_symlink(folder.Path() / "English.lng", folder.Path() / "Link.lng", no_links);
    const std::vector<std::string> expected = {"Deutsch.lng", "English.lng", "Espanol.lng", "italiano.lng"};
    EXPECT_EQ(List_Language_Files(folder.Path()), expected);
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(List_Language_Files(folder.Path() / "missing").empty());
}

TEST(LanguageList, Pages) {
    struct Case {
        std::size_t Languages;
        int Page;
        int Pages;
        bool Prev, Next;
        std::size_t First, Slots;
    };
    // Pages hold six slots. For example, 7 languages give two pages: page 1 starts at 0 with six
    // slots and Next, and page 2 starts at 6 with one slot and Prev.
    const Case cases[] = {
        {7, 1, 2, false, true, 0, 6},  {7, 2, 2, true, false, 6, 1},   {6, 1, 1, false, false, 0, 6},
        {12, 2, 2, true, false, 6, 6}, {13, 3, 3, true, false, 12, 1}, {0, 1, 0, false, true, 0, 0},
        {1, 1, 1, false, false, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Page_Count(c.Languages), c.Pages) << c.Languages;
        const LanguagePage page = Language_Page(c.Languages, c.Page);
        EXPECT_EQ(page.Show_Prev, c.Prev) << c.Languages << " page " << c.Page;
        EXPECT_EQ(page.Show_Next, c.Next) << c.Languages << " page " << c.Page;
        EXPECT_EQ(page.First, c.First) << c.Languages << " page " << c.Page;
        EXPECT_EQ(page.Slots, c.Slots) << c.Languages << " page " << c.Page;
    }
}

TEST(LanguageList, FlagPictures) {
    TempFolder folder;
    // The picture falls back to DefaultFlag.bmp only when it exists, and the language's own .bmp
    // wins once present.
    EXPECT_EQ(Flag_Picture(folder.Path(), "Deutsch"), std::nullopt);
    folder.Write("DefaultFlag.bmp", "BM");
    EXPECT_EQ(Flag_Picture(folder.Path(), "Deutsch"), folder.Path() / "DefaultFlag.bmp");
    folder.Write("Deutsch.bmp", "BM");
    EXPECT_EQ(Flag_Picture(folder.Path(), "Deutsch"), folder.Path() / "Deutsch.bmp");
}

TEST(VersionCheck, ConvVersion) {
    struct Case {
        std::string Text;
        int Expected;
    };
    // A value is one digit, a dot and the first three digits after it, read as thousandths, so
    // "1.002" gives 1002 and "1.0001" gives 1000. The "VER." prefix may be followed by extra
    // spaces. Two leading digits, fewer than three decimals, letters, a leading space or empty
    // text give -1.
    const Case cases[] = {{"VER. 1.002", 1002}, {"1.000", 1000}, {"VER. 1.2", -1},
                          {"VER. 10.00", -1},   {"2.000", 2000}, {"VER.  3.141 ", 3141},
                          {" VER. 3.141", -1},  {"", -1},        {"VER. a.bcd", -1},
                          {"VER. 1.0001", 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(Conv_Version(c.Text), c.Expected) << '"' << c.Text << '"';
}

TEST(VersionCheck, Decision) {
    struct Case {
        std::string Reply;
        bool Newer;
    };
    // Each reply is compared against "1.000", and only a strictly greater parsed value counts as
    // newer. Replies that do not parse, such as "VER. 10.00" or "Service down", are never newer.
    const Case cases[] = {{"VER. 1.001", true},     {"VER. 1.000", false}, {"ver. 0.000\r\n", false},
                          {"VER. 10.00", false},    {"2.000", true},       {"", false},
                          {"  VER. 0.000 ", false}, {"VER. 0.999", false}, {"Service down", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Is_Newer_Version(c.Reply, "1.000"), c.Newer) << '"' << c.Reply << '"';
}

class FakeHttp final : public HttpClient {
public:
    // Records the request and returns the preset reply without calling the callback.
    HttpReply Get(const HttpRequest& request, const std::function<void()>&) override {
        asked = request;
        return reply;
    }
    HttpReply reply;
    HttpRequest asked;
};

TEST(VersionCheck, RequestAndFailures) {
    FakeHttp http;
    http.reply = {true, 200, "VER. 1.001", ""};
    // Check_Version returns the Is_Newer_Version decision for the fetched body.
    EXPECT_TRUE(Check_Version(http, [] {}));
    EXPECT_TRUE(http.asked.Url.ends_with("/home/download/GetversionSW.asp?nomesw=QT812-V350"));
    // The query goes over plain http with a ten-second timeout, while Download_Link builds an
    // https link.
    EXPECT_TRUE(http.asked.Url.starts_with("http://"));
    EXPECT_EQ(http.asked.Timeout_Ms, 10000);
    const std::vector<std::string> headers = {
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8",
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)"};
    EXPECT_EQ(http.asked.Headers, headers);

    // A failed reply is rejected even when its body holds a higher version.
    http.reply = {false, 404, "VER. 9.999", "HTTP status 404"};
    EXPECT_FALSE(Check_Version(http, [] {})) << "an error page is no version";
    http.reply = {false, 0, "", "Could not resolve host"};
    EXPECT_FALSE(Check_Version(http, [] {}));
}

TEST(VersionCheck, DownloadLink) {
    const std::string link = Download_Link("New Version Available");
    EXPECT_TRUE(link.starts_with("<a href=\"https://")) << link;
    EXPECT_TRUE(link.ends_with("/Home/download/download.asp#QD812-V350\">New Version Available</a>")) << link;
    // The label is HTML-escaped, so &, < and > in it cannot break the link markup.
    EXPECT_TRUE(Download_Link("<b>A & B</b>").ends_with("\">&lt;b&gt;A &amp; B&lt;/b&gt;</a>"));
}

} // namespace
} // namespace ordinor

/*
 * Asks the maker's version service whether a newer version exists, and builds the link to the
 * download page. Ask_Version sends Version_Request through the given HttpClient and passes a
 * successful reply's body to Is_Newer_Version. Is_Newer_Version compares the Conv_Version numbers
 * of the reply and of the program's own version. Check_Version keeps only the yes or no.
 */
#include "VersionCheck.h"

#include "core/app/MakerSite.h"
#include "core/app/ProductIdentity.h"
#include "core/common/TextConv.h"

#include <algorithm>

namespace ordinor {

int Conv_Version(std::string_view Ver_str) {
    // The text after the first blank is read: "VER. 1.002" becomes "1.002". Text with no blank is
    // read whole.
    const std::size_t blank = Ver_str.find(' ');
    const std::string version =
        Trim_Text(blank == std::string_view::npos ? Ver_str : Ver_str.substr(blank + 1));
    // Fewer than five characters cannot hold the form d.ddd.
    if (version.size() < 5)
        return -1;
    // The point between major and minor is skipped: "1.002" reads as 1002. Only digits count, so a
    // sign in the text ("-.999") cannot make a negative number.
    const std::string digits{version[0], version[2], version[3], version[4]};
    if (!std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return Text_To_Int(digits, -1);
}

bool Is_Newer_Version(std::string_view reply, std::string_view own) {
    const std::string trimmed = Trim_Text(reply);
    // An empty reply or "VER. 0.000", in any letter case, means there is no newer version.
    if (trimmed.empty() || Equal_Ignoring_Ascii_Case(trimmed, "VER. 0.000"))
        return false;
    const int own_number = Conv_Version(own);
    const int service_number = Conv_Version(trimmed);
    // If either number is unreadable, the answer is no.
    return own_number != -1 && service_number != -1 && service_number > own_number;
}

HttpRequest Version_Request() {
    HttpRequest request;
    request.Url = Version_Request_Url();
    request.Headers = {"Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8",
                       "User-Agent: Mozilla/3.0 (compatible; Indy Library)"};
    return request;
}

VersionAnswer Ask_Version(HttpClient& client, const std::function<void()>& keep_alive) {
    const HttpReply reply = client.Get(Version_Request(), keep_alive);
    VersionAnswer answer;
    // The body is read only when the transfer succeeded; any failed reply counts as no newer
    // version.
    answer.Newer = reply.Ok && Is_Newer_Version(reply.Body, ProductIdentity::Software_Version);
    // Only a client that could not be used passes its error on; network failures leave
    // Client_Unavailable empty.
    if (reply.Client_Unavailable)
        answer.Client_Unavailable = reply.Error;
    return answer;
}

bool Check_Version(HttpClient& client, const std::function<void()>& keep_alive) {
    return Ask_Version(client, keep_alive).Newer;
}

std::string Download_Link(const std::string& text) {
    // The text comes from a language file: it is shown, never read as markup.
    std::string escaped;
    // For example, "Get <new>" becomes "Get &lt;new&gt;".
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return "<a href=\"" + Download_Page_Url() + "\">" + escaped + "</a>";
}

} // namespace ordinor

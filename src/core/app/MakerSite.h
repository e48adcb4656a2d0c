#pragma once
#include <string>

namespace ordinor {

// The maker's web site: its host is a build-time setting.
std::string Maker_Host();
// The text the windows show for the site.
std::string Maker_Web_Address_Text();
// The home page, telling the site which software sent the visitor.
std::string Maker_Home_Page_Url();
// The version service, asked for this software's latest version (plain HTTP, as the service speaks).
std::string Version_Request_Url();
// The download page of this device's software.
std::string Download_Page_Url();

} // namespace ordinor

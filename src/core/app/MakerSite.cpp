/*
 * Builds the maker's addresses from the host fixed at build time and the product's codes. A build
 * that sets no host stops at the #error.
 */
#include "MakerSite.h"

#include "ProductIdentity.h"

#ifndef ORDINOR_MAKER_HOST
#error "ORDINOR_MAKER_HOST must name the maker's web host"
#endif

namespace ordinor {

std::string Maker_Host() {
    return ORDINOR_MAKER_HOST;
}

std::string Maker_Web_Address_Text() {
    return Maker_Host();
}

std::string Maker_Home_Page_Url() {
    // The home page and the version service carry the software code. The download page takes the
    // device code as its anchor instead.
    return "https://" + Maker_Host() + "/HOME/default.asp?frompg=" + ProductIdentity::Software_Code;
}

std::string Version_Request_Url() {
    return "http://" + Maker_Host() +
           "/home/download/GetversionSW.asp?nomesw=" + ProductIdentity::Software_Code;
}

std::string Download_Page_Url() {
    return "https://" + Maker_Host() + "/Home/download/download.asp#" + ProductIdentity::Device_Code;
}

} // namespace ordinor

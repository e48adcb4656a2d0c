#include "platform/Services.h"

#include "CreateProcessRunner.h"
#include "IcmpSendEchoClient.h"
#include "WinHttpRequestClient.h"

namespace ordinor {

std::unique_ptr<EchoClient> Make_Echo_Client() {
    return std::make_unique<IcmpSendEchoClient>();
}

std::unique_ptr<ProgramRunner> Make_Program_Runner() {
    return std::make_unique<CreateProcessRunner>();
}

std::unique_ptr<HttpClient> Make_Http_Client() {
    return std::make_unique<WinHttpRequestClient>();
}

} // namespace ordinor

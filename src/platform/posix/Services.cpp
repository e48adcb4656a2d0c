#include "platform/Services.h"

#include "CurlHttpClient.h"
#include "IcmpEchoClient.h"
#include "SpawnProgramRunner.h"

namespace ordinor {

std::unique_ptr<EchoClient> Make_Echo_Client() {
    return std::make_unique<IcmpEchoClient>();
}

std::unique_ptr<ProgramRunner> Make_Program_Runner() {
    return std::make_unique<SpawnProgramRunner>();
}

std::unique_ptr<HttpClient> Make_Http_Client() {
    return std::make_unique<CurlHttpClient>();
}

} // namespace ordinor

#pragma once
// The running system's own implementation of each service core declares; one Services.cpp per system.
#include "core/options/HttpClient.h"
#include "core/update/EchoCheck.h"
#include "core/update/ProgramRunner.h"

#include <memory>

namespace ordinor {

std::unique_ptr<EchoClient> Make_Echo_Client();
std::unique_ptr<ProgramRunner> Make_Program_Runner();
std::unique_ptr<HttpClient> Make_Http_Client();

} // namespace ordinor

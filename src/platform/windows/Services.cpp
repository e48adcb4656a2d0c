/*
 * Provides the Windows implementations of the program's network and process services. Each Make_
 * function returns a new object behind its abstract interface, owned by the caller through the
 * unique_ptr. Local_Networks asks GetAdaptersAddresses for IPv4 data only and turns each IPv4
 * unicast address of every adapter that is up into a LocalNetwork entry. An entry holds the
 * address in host byte order and its on-link prefix length.
 */
#include "platform/Services.h"

// winsock2.h before anything that pulls in windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h, which it builds on.
#include <iphlpapi.h>

#include "CreateProcessRunner.h"
#include "IcmpSendEchoClient.h"
#include "WinHttpRequestClient.h"
#include "platform/LibmodbusClient.h"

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

std::unique_ptr<ModbusClient> Make_Modbus_Client() {
    return std::make_unique<LibmodbusClient>();
}

std::vector<LocalNetwork> Local_Networks() {
    std::vector<LocalNetwork> networks;
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER |
                        GAA_FLAG_SKIP_FRIENDLY_NAME;
    // The list may grow between asking for its size and fetching it: a few tries.
    std::vector<unsigned char> buffer(16 * 1024);
    ULONG size = static_cast<ULONG>(buffer.size());
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // On ERROR_BUFFER_OVERFLOW, GetAdaptersAddresses writes the size it needs into `size`, and the
    // next try resizes to it. If four tries all overflow, result keeps that code and the empty
    // list is returned.
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result = ::GetAdaptersAddresses(AF_INET, flags, nullptr,
                                        reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    // Without the list there is simply no network to offer.
    if (result != NO_ERROR)
        return networks;
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        if (adapter->OperStatus != IfOperStatusUp)
            continue;
        for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
             unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            if (address == nullptr || address->sa_family != AF_INET)
                continue;
            const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
            networks.push_back({ntohl(ipv4->sin_addr.s_addr), static_cast<int>(unicast->OnLinkPrefixLength)});
        }
    }
    return networks;
}

} // namespace ordinor

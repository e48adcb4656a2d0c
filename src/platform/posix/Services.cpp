/*
 * Picks the Linux implementations behind the platform service factories and lists the local IPv4
 * networks. Each factory call returns a new object owned by the caller. Local_Networks reads the
 * interface list afresh on each call and frees it before returning.
 */
#include "platform/Services.h"

#include "CurlHttpClient.h"
#include "IcmpEchoClient.h"
#include "SpawnProgramRunner.h"
#include "platform/LibmodbusClient.h"

#include <arpa/inet.h>
#include <bit>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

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

std::unique_ptr<ModbusClient> Make_Modbus_Client() {
    return std::make_unique<LibmodbusClient>();
}

std::vector<LocalNetwork> Local_Networks() {
    std::vector<LocalNetwork> networks;
    ifaddrs* list = nullptr;
    // Without the list there is simply no network to offer.
    if (::getifaddrs(&list) != 0)
        return networks;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Only interfaces that are up and have both an IPv4 address and a netmask are kept.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            entry->ifa_netmask == nullptr || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        const auto* mask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
        // A netmask is leading ones; counting them gives the prefix length.
        networks.push_back({ntohl(address->sin_addr.s_addr), std::countl_one(ntohl(mask->sin_addr.s_addr))});
    }
    ::freeifaddrs(list);
    return networks;
}

} // namespace ordinor

#pragma once
// Reading of the instrument address "interface,address" (see sicl.h for the
// forms). Pure text work, no I/O.

#include <string>
#include <string_view>

namespace sicl {

enum class TransportKind { Simulator, Socket, Vxi11, Adapter, Gpib };

struct Address {
    TransportKind Kind = TransportKind::Gpib;
    std::string Interface; // the text before the comma
    std::string Host;      // Socket, Vxi11, Adapter
    int Port = 0;          // Socket; Vxi11 (0: ask the portmapper); Adapter (default 1234)
    std::string Device;    // Vxi11: device name behind the gateway, e.g. "gpib0"
    int Board = 0;         // Gpib: board index; Simulator: its number
    int Primary = -1;      // the address after the comma; -1 when there is none
};

constexpr int kAdapterDefaultPort = 1234;

// Returns 0 and fills out, or I_ERR_SYNTAX / I_ERR_NOINTF / I_ERR_BADADDR.
int ParseAddress(std::string_view text, Address& out);

} // namespace sicl

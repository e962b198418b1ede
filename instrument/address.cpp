/*
 * Splits an instrument address at its last comma, then picks the transport from the form of the
 * part before it. The bracketed forms are tested first, then the numbered names, and a plain colon
 * last, because the bracketed forms may contain colons too. The helpers report failure as false,
 * which ParseAddress turns into an error code or into a try at the next form.
 */
#include "instrument/address.h"

#include "instrument/sicl.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace sicl {

namespace {

// Lowers only the characters of s, so the prefix has to be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(),
                      [](char p, char c) { return std::tolower(static_cast<unsigned char>(c)) == p; });
}

// Nine digits at most always fit an int, and no sign is accepted, so a -1 in Primary can only mean
// that no address was given. On failure value stays as it was.
bool ReadInt(std::string_view s, int& value) {
    if (s.empty() || s.size() > 9 ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::from_chars(s.data(), s.data() + s.size(), value);
    return true;
}

bool ValidHost(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '_';
    });
}

// "host", "host:port" or "[v6]:port"; an IPv6 address without brackets is a
// host without port.
bool SplitHostPort(std::string_view s, std::string& host, int& port) {
    // "[::1]:111" gives host "::1" and port 111. Without a port the caller's value stays, which is
    // the 0 from the reset Address.
    if (!s.empty() && s.front() == '[') {
        const auto close = s.find(']');
        if (close == std::string_view::npos) return false;
        host = s.substr(1, close - 1);
        const std::string_view rest = s.substr(close + 1);
        if (!rest.empty() && (rest.front() != ':' || !ReadInt(rest.substr(1), port))) return false;
    } else if (std::count(s.begin(), s.end(), ':') == 1) {
        const auto colon = s.find(':');
        host = s.substr(0, colon);
        if (!ReadInt(s.substr(colon + 1), port)) return false;
    } else {
        host = s;
    }
    return ValidHost(host) && port >= 0 && port <= 65535;
}

bool NumberedName(std::string_view s, std::string_view prefix, int& number) {
    return StartsWithNoCase(s, prefix) && ReadInt(s.substr(prefix.size()), number);
}

} // namespace

// After an error, out may be partly filled, so only the return code tells whether it can be used.
int ParseAddress(std::string_view text, Address& out) {
    out = Address{};
    if (text.empty()) return I_ERR_SYNTAX;
    std::string_view intf = text;
    const auto comma = text.rfind(',');
    if (comma != std::string_view::npos) {
        intf = text.substr(0, comma);
        if (!ReadInt(text.substr(comma + 1), out.Primary)) return I_ERR_SYNTAX;
    }
    out.Interface = intf;
    const bool gpibAddress = out.Primary >= 0 && out.Primary <= 30;

    if (StartsWithNoCase(intf, "lan[") || StartsWithNoCase(intf, "adapter[")) {
        const bool lan = StartsWithNoCase(intf, "lan[");
        const auto open = intf.find('[');
        // The last bracket closes the form, so a bracketed IPv6 host can stand inside:
        // "lan[[::1]:111]:gpib0" passes "[::1]:111" on.
        const auto close = intf.rfind(']');
        if (close == std::string_view::npos || close < open) return I_ERR_SYNTAX;
        if (!SplitHostPort(intf.substr(open + 1, close - open - 1), out.Host, out.Port)) return I_ERR_SYNTAX;
        const std::string_view rest = intf.substr(close + 1);
        if (lan) {
            out.Kind = TransportKind::Vxi11;
            if (rest.size() < 2 || rest.front() != ':') return I_ERR_SYNTAX;
            out.Device = rest.substr(1);
            if (!std::all_of(out.Device.begin(), out.Device.end(),
                             [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
                return I_ERR_SYNTAX;
            // Here the address may be left out; one that is given must still be 0 to 30.
            return out.Primary == -1 || gpibAddress ? 0 : I_ERR_BADADDR;
        }
        out.Kind = TransportKind::Adapter;
        if (!rest.empty()) return I_ERR_SYNTAX;
        if (out.Port == 0) out.Port = kAdapterDefaultPort;
        return gpibAddress ? 0 : I_ERR_BADADDR;
    }
    // "sim:5025" fails here for want of a pure number, leaves Board at 0 and ends up as a socket
    // on host "sim".
    if (NumberedName(intf, "sim", out.Board)) {
        out.Kind = TransportKind::Simulator;
        return gpibAddress ? 0 : I_ERR_BADADDR;
    }
    if (NumberedName(intf, "gpib", out.Board)) {
        out.Kind = TransportKind::Gpib;
        return gpibAddress ? 0 : I_ERR_BADADDR;
    }
    if (intf.find(':') != std::string_view::npos) {
        out.Kind = TransportKind::Socket;
        // Port 0 also stands for a port that was not given, as with "::1", so both are refused.
        if (!SplitHostPort(intf, out.Host, out.Port) || out.Port == 0) return I_ERR_SYNTAX;
        return 0;
    }
    return I_ERR_NOINTF;
}

} // namespace sicl

#include "core/importing/peers/peer_file.h"

#include "core/importing/peers/readers.h"
#include "core/text.h"
#include "core/text_case.h"
#include "core/text_encoding.h"
#include "platform/platform.h"

#include <algorithm>
#include <map>

namespace importing {

namespace {

// The local name of the XML text's root element; "" when it has none.
std::string xml_root(std::string_view text) {
    std::size_t at = text.find('<');
    while (at != std::string_view::npos && at + 1 < text.size()) {
        std::size_t end = std::string_view::npos;
        if (text.substr(at).starts_with("<?")) {
            end = text.find("?>", at);
        } else if (text.substr(at).starts_with("<!--")) {
            end = text.find("-->", at);
        } else if (text.substr(at).starts_with("<!")) {
            const std::size_t close = text.find('>', at);
            const std::size_t subset = text.find('[', at);
            end = subset < close ? text.find("]>", subset) : close;
        } else {
            const std::size_t stop = text.find_first_of(" \t\r\n/>", at + 1);
            const std::string_view name = text.substr(at + 1, stop - at - 1);
            const std::size_t colon = name.find(':');
            return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
        }
        if (end == std::string_view::npos) {
            return {};
        }
        at = text.find('<', end + 1);
    }
    return {};
}

bool has_line_starting(std::string_view text, std::string_view start) {
    return std::ranges::any_of(peers::lines_of(text), [&](std::string_view line) {
        return text::trimmed(line).starts_with(start);
    });
}

std::optional<PeerKind> kind_of_content(std::string_view text) {
    const std::string_view start = text::trimmed(text);
    if (start.starts_with('<')) {
        const std::string root = xml_root(start);
        if (root == "Connections") {
            return PeerKind::MRemoteNg;
        }
        if (root == "RDCMan") {
            return PeerKind::Rdg;
        }
        return std::nullopt;
    }
    if ((start.starts_with("Windows Registry Editor") || start.starts_with("REGEDIT4")) &&
        start.find("\\SimonTatham\\PuTTY\\Sessions\\") != std::string_view::npos) {
        return PeerKind::PuttyReg;
    }
    if (has_line_starting(start, "[remmina]")) {
        return PeerKind::Remmina;
    }
    if (has_line_starting(start, "full address:s:")) {
        return PeerKind::Rdp;
    }
    return std::nullopt;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

} // namespace

std::string_view peer_kind_name(PeerKind kind) {
    switch (kind) {
    case PeerKind::MRemoteNg:
        return "mRemoteNG";
    case PeerKind::Rdg:
        return "Remote Desktop Connection Manager";
    case PeerKind::Rdp:
        return "RDP-Datei";
    case PeerKind::Remmina:
        return "Remmina";
    case PeerKind::PuttyReg:
        return "PuTTY";
    }
    return {};
}

std::optional<PeerKind> peer_kind(const std::filesystem::path& file, std::string_view bytes) {
    const std::string extension = text_case::to_lower(platform::path_to_utf8(file.extension()));
    if (extension == ".rdp") {
        return PeerKind::Rdp;
    }
    if (extension == ".rdg") {
        return PeerKind::Rdg;
    }
    if (extension == ".remmina") {
        return PeerKind::Remmina;
    }
    if (extension == ".reg") {
        return PeerKind::PuttyReg;
    }
    try {
        return kind_of_content(peers::text_of(bytes));
    } catch (const text_encoding::DecodeError&) {
        // No text: no peer file, as far as its content tells.
        return std::nullopt;
    }
}

PeerFile read_peer(PeerKind kind, std::string_view bytes, const std::string& origin,
                   const PeerSecrets& secrets) {
    if (bytes.size() > MAX_PEER_FILE_SIZE) {
        throw PeerFileError("Die Datei „" + origin + "“ ist größer als " +
                            std::to_string(MAX_PEER_FILE_SIZE >> 20) +
                            " MB und wird nicht gelesen.");
    }
    switch (kind) {
    case PeerKind::MRemoteNg:
        return peers::read_mremoteng(bytes, origin, secrets);
    case PeerKind::Rdg:
        return peers::read_rdg(bytes, origin);
    case PeerKind::Rdp:
        return peers::read_rdp_file(bytes, origin);
    case PeerKind::Remmina:
        return peers::read_remmina(bytes, origin);
    case PeerKind::PuttyReg:
        return peers::read_putty_reg(bytes, origin);
    }
    return {};
}

Form peer_form(const PeerFile& file, FolderUse use, const std::string& loose_customer) {
    Form form;
    form.skipped = file.skipped;
    std::map<std::string, std::size_t> by_name;
    std::map<std::size_t, std::vector<std::string>> tags;
    for (const PeerEntry& entry : file.entries) {
        std::string name;
        std::vector<std::string> entry_tags = entry.folders;
        if (use == FolderUse::Tags) {
            name = entry.name.empty() ? entry.connection.address.value_or("") : entry.name;
        } else if (entry.folders.empty()) {
            name = loose_customer;
        } else {
            name = entry.folders.back();
            entry_tags.pop_back();
        }
        name = std::string(text::trimmed(name));
        if (name.empty()) {
            form.skipped.push_back(
                {entry.origin, use == FolderUse::Customers && entry.folders.empty()
                                   ? "kein Kunde gewählt"
                                   : std::string(NO_NAME)});
            continue;
        }
        const auto [found, added] =
            by_name.emplace(text_case::to_lower(name), form.customers.size());
        if (added) {
            Customer customer;
            customer.data.name = name;
            customer.origin = entry.origin;
            form.customers.push_back(std::move(customer));
        }
        std::vector<std::string>& customer_tags = tags[found->second];
        for (const std::string& tag : entry_tags) {
            if (!tag.empty() && std::ranges::find(customer_tags, tag) == customer_tags.end()) {
                customer_tags.push_back(tag);
            }
        }
        form.customers[found->second].connections.push_back(entry.connection);
    }
    for (const auto& [index, customer_tags] : tags) {
        form.customers[index].data.tags = joined(customer_tags);
    }
    return form;
}

bool has_folders(const PeerFile& file) {
    return std::ranges::any_of(file.entries,
                               [](const PeerEntry& entry) { return !entry.folders.empty(); });
}

} // namespace importing

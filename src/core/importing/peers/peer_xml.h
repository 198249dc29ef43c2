// The XML of a peer file, parsed without a document type: a file with one is refused, so that
// no entity of it is ever expanded.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace importing::peers {

// UTF-8 or, by its mark, UTF-16. Throws PeerFileError or text_encoding::DecodeError.
pugi::xml_document parse_peer_xml(std::string_view bytes);

// The text of a child element; "" when there is none.
std::string child_text(const pugi::xml_node& node, const char* name);

} // namespace importing::peers

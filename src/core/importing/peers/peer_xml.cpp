#include "core/importing/peers/peer_xml.h"

#include "core/importing/peers/peer_file.h"
#include "core/text_encoding.h"

namespace importing::peers {

namespace {

bool has_doctype(const pugi::xml_node& document) {
    for (const pugi::xml_node& node : document.children()) {
        if (node.type() == pugi::node_doctype) {
            return true;
        }
    }
    return false;
}

} // namespace

pugi::xml_document parse_peer_xml(std::string_view bytes) {
    using text_encoding::Encoding;
    const Encoding encoding = text_encoding::detect(bytes);
    if (encoding == Encoding::Windows1252) {
        // XML without a mark is UTF-8; the decoder says where it is not.
        text_encoding::to_utf8(bytes, Encoding::Utf8);
    }
    const std::string text = text_encoding::to_utf8(bytes, encoding);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(
        text.data(), text.size(),
        pugi::parse_default | pugi::parse_doctype | pugi::parse_declaration, pugi::encoding_utf8);
    if (!parsed) {
        throw PeerFileError("Die Datei ist kein gültiges XML (Fehler bei Byte " +
                            std::to_string(parsed.offset) + ").");
    }
    if (has_doctype(document)) {
        throw PeerFileError("Die Datei enthält eine Dokumenttyp-Angabe (<!DOCTYPE …>). Solche "
                            "Dateien werden nicht gelesen, weil ihre Entitäten den Rechner "
                            "lahmlegen können.");
    }
    return document;
}

std::string child_text(const pugi::xml_node& node, const char* name) {
    return node.child(name).text().as_string();
}

} // namespace importing::peers

#pragma once

#include <QByteArray>

#include <pugixml.hpp>

#include <sstream>
#include <string>

namespace qorvel::office {

// Reading and writing the XML parts of an Office package with pugixml.

// Parses a part; whitespace-only text is kept (options: pugixml's), since
// Word stores spaces between words as text of their own.
inline bool parsePartXml(const QByteArray &bytes, pugi::xml_document *doc,
                         unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single)
{
    return doc->load_buffer(bytes.constData(), size_t(bytes.size()), options).status == pugi::status_ok;
}

// The part as UTF-8, without added indentation.
inline QByteArray partXmlBytes(const pugi::xml_document &doc)
{
    std::ostringstream os;
    doc.save(os, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string s = os.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Removes the children of parent named name (every child when name is null)
// for which drop(child) holds.
template <class Drop>
void removeChildren(pugi::xml_node parent, const char *name, Drop drop)
{
    for (pugi::xml_node c = name ? parent.child(name) : parent.first_child(); c;) {
        const pugi::xml_node next = name ? c.next_sibling(name) : c.next_sibling();
        if (drop(c))
            parent.remove_child(c);
        c = next;
    }
}

} // namespace qorvel::office

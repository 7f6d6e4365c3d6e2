#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>

namespace ondrel {

// What a request of a page fetches.
enum class ResourceKind : std::uint8_t {
    Document,
    Subdocument,
    Stylesheet,
    Script,
    Image,
    Font,
    Object,
    Media,
    XmlHttpRequest,
    Ping,
    WebSocket,
    Other,
};
constexpr std::uint32_t resourceBit(ResourceKind kind) { return 1u << unsigned(kind); }

// The body a blocked request gets instead of the server's answer.
enum class SubstituteBody : std::uint8_t { None, Image, Movie };

// One http or https request of a page, as the content filter sees it.
struct FilterRequest {
    QUrl url;
    QUrl firstParty;  // the page's top-level document
    ResourceKind kind = ResourceKind::Other;
};

// Decides, for every http and https request of every page, whether it is answered with a
// substitute body instead of going to the server. Called on the user-interface thread.
class RequestFilter {
public:
    virtual ~RequestFilter() = default;
    virtual SubstituteBody filterRequest(const FilterRequest &request) = 0;
};

// The substitute bodies, byte for byte: a transparent one-pixel GIF image and an empty Flash movie.
inline QByteArray substituteImage() {
    static const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                          0xFF, 0x00, 0xC0, 0xC0, 0xC0, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                                          0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                          0x00, 0x01, 0x00, 0x40, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}
inline QByteArray substituteMovie() {
    static const unsigned char bytes[] = {0x46, 0x57, 0x53, 0x05, 0x1E, 0x00, 0x00, 0x00, 0x78, 0x00,
                                          0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x0C, 0x01,
                                          0x00, 0x43, 0x02, 0xFF, 0xFF, 0xFF, 0x40, 0x00, 0x00, 0x00};
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

}  // namespace ondrel

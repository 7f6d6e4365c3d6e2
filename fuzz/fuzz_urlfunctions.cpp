// The address utilities on outside text: the input's first line is an address (or a template,
// a proxy line), the rest a second text (a reference, a key, a word).

#include "FuzzSupport.h"
#include "nav/SearchTemplates.h"
#include "nav/UrlFunctions.h"
#include "platform/TextDecoding.h"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString text = decodeUtf8Exactly(bytes);
    const qsizetype cut = text.indexOf(QLatin1Char('\n'));
    const QString first = cut < 0 ? text : text.left(cut);
    const QString second = cut < 0 ? QString() : text.mid(cut + 1);

    IsAboutURL(first);
    IsFileURL(first);
    IsLocalFileURL(first);
    IsNetworkFileURL(first);
    IsHttpURL(first);
    IsIPv4Address(first);
    IsUTF8(bytes);
    IsAvailableOffline(first);
    FileURLToPath(first);
    ExtractHost(first);
    ExtractDomain(first);
    CombineURL(first, second);
    ResolveAgainstPage(first, second);
    GetQueryParam(first, second);
    ParseProxyLine(first);
    ExpandURLTemplate(first, second);
    SearchTemplateHome(first);
    if (const auto form = SearchFormOf(first)) fuzz::require(!form->field.isEmpty(), "a search form has a text field");
    URLDecode(text);
    URLDecodeBytes(bytes);

    // Encoding is exact: what it gives decodes to the bytes it was given.
    fuzz::require(URLDecodeBytes(URLEncodeBytes(bytes)) == bytes, "decoding undoes encoding");
    fuzz::require(URLDecode(URLEncode(text)) == text, "decoding undoes encoding of a text");
    const QString decoded = BytesToText(bytes);
    fuzz::require(!bytes.isEmpty() || decoded.isEmpty(), "nothing decodes to nothing");
    return 0;
}

#include "TextDecoding.h"

#include <QStringDecoder>

namespace ondrel {

QString decodeUtf8Exactly(QByteArrayView bytes, bool *valid) {
    // Stateless: an incomplete sequence at the end is an error, not state kept for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (valid) *valid = !decoder.hasError();
    return text;
}

}  // namespace ondrel

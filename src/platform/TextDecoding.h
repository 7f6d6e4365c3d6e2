#pragma once

#include <QByteArrayView>
#include <QString>

namespace ondrel {

// UTF-8 bytes as text with every character kept, a leading U+FEFF included: stored or
// imported text starts with whatever its writer put there. Qt's own UTF-8 decoding drops an
// initial byte-order mark, which changes names and values that begin with U+FEFF.
// *valid (when given) tells whether the bytes were well-formed UTF-8, an incomplete sequence
// at the end included; ill-formed parts read as U+FFFD.
QString decodeUtf8Exactly(QByteArrayView bytes, bool *valid = nullptr);

}  // namespace ondrel

#pragma once

#include <QString>

namespace ondrel {

// The user-visible texts by key ("CKR_..."), with their built-in English texts.
// An unknown key gives the key itself.
QString Msg(const char *key);

}  // namespace ondrel

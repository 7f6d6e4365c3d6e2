#pragma once

#include <QString>

class QWebEngineProfile;

namespace ondrel {

// The agent with the program's product token: inserted as "; Ondrel x.y.z" before the first ")",
// or appended after a space when there is none; tokens that other tab-browser shells add are removed.
QString AddProductToken(const QString &agent, const QString &version = QStringLiteral(ONDREL_VERSION));

// Applies the product token to the profile's agent when asked to.
void ApplyUserAgent(QWebEngineProfile *profile, bool addProductToken);

}  // namespace ondrel

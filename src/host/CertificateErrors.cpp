/*
 * Builds the warning page shown in place of a refused certificate, and keeps per profile the
 * certificates a person accepted anyway. ForProfile hands out one CertificateExceptions per
 * profile object from a static map and deletes it when that object is destroyed.
 * CertificateWarningScript turns a CertificateWarning into a script whose buttons lead to
 * ActionUrl addresses, which are the warning's own URL plus a fragment carrying the nonce.
 * ActionOf later maps such an address back to GoBack or Proceed, so the nonce must be set before
 * the script is built.
 */
#include "CertificateErrors.h"

#include "i18n/Messages.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>

namespace ondrel {

namespace {

QHash<const QObject *, CertificateExceptions *> &byProfile() {
    static QHash<const QObject *, CertificateExceptions *> sets;
    return sets;
}

QString fragmentFor(CertificateWarning::Action action, const QString &nonce) {
    const char *name = action == CertificateWarning::Action::Proceed ? "proceed" : "back";
    // Any action other than Proceed, None included, gives the "back" form; Proceed with nonce "ab"
    // gives "ondrel-certificate-proceed-ab".
    return QStringLiteral("ondrel-certificate-%1-%2").arg(QLatin1String(name), nonce);
}

QString displayHost(const QUrl &url) {
    const QString host = url.host(QUrl::FullyDecoded);
    return host.isEmpty() ? url.toDisplayString() : host;
}

// The warning as a document: the person's way out first and focused, the way on behind
// "Advanced"; every text is escaped, the host included. The buttons get their actions from
// the script that shows the document.
QString warningHtml(const CertificateWarning &warning) {
    // The host is escaped once here, and each message is escaped before arg inserts strongHost, so
    // the strong tags stay markup while the host inside them stays text.
    const QString host = displayHost(warning.url).toHtmlEscaped();
    const QString strongHost = QStringLiteral("<strong>%1</strong>").arg(host);
    QString advanced;
    // A non-overridable error gets no Advanced section and no proceed button, which matches
    // ActionOf refusing Proceed for it.
    if (warning.overridable)
        advanced = QStringLiteral(
                       "<details id=\"advanced\"><summary>%1</summary><p id=\"risk\">%2</p>"
                       "<p><button id=\"proceed\" type=\"button\">%3</button></p></details>")
                       .arg(Msg("CKR_CertErrorAdvanced").toHtmlEscaped(), Msg("CKR_CertErrorRisk").toHtmlEscaped(),
                            Msg("CKR_CertErrorProceed").toHtmlEscaped().arg(host));
    static const char style[] =
        "html{background:#fff;color:#202124}"
        "body{font-family:'DejaVu Sans',sans-serif;font-size:15px;line-height:1.5;margin:0}"
        "main{max-width:600px;margin:14vh auto 2em;padding:0 24px}"
        "svg{width:56px;height:56px}"
        "h1{font-size:26px;font-weight:normal;margin:18px 0 14px}"
        "#reason{color:#5f6368}#code{color:#5f6368;font-family:monospace;font-size:12px;margin-top:10px}"
        ".actions{display:flex;align-items:flex-start;margin-top:36px;flex-wrap:wrap;gap:12px}"
        "button{font:inherit;cursor:pointer}"
        "#back{background:#1a73e8;color:#fff;border:0;border-radius:4px;padding:9px 22px;font-weight:bold}"
        "#back:focus{outline:3px solid #8ab4f8;outline-offset:2px}"
        "summary{cursor:pointer;color:#5f6368;list-style:none;padding:9px 4px}"
        "details{order:-1;flex:1;min-width:240px}"
        "#risk{color:#5f6368}"
        "#proceed{background:none;border:0;padding:0;color:#c5221f;text-decoration:underline}";
    // Multi-argument arg fills every occurrence of a placeholder, so the single title fills both
    // the title element and the heading.
    return QStringLiteral(
               "<head><meta charset=\"utf-8\"><title>%1</title><style>%2</style></head><body><main>"
               "<svg viewBox=\"0 0 24 24\" aria-hidden=\"true\"><path fill=\"#d93025\" "
               "d=\"M1 21h22L12 2 1 21zm12-3h-2v-2h2v2zm0-4h-2v-4h2v4z\"/></svg>"
               "<h1 id=\"title\">%1</h1><p id=\"text\">%3</p><p id=\"reason\">%4</p>"
               "<div id=\"code\">%5</div>"
               "<div class=\"actions\">%6<button id=\"back\" type=\"button\">%7</button></div></main></body>")
        .arg(Msg("CKR_CertErrorTitle").toHtmlEscaped(), QString::fromLatin1(style),
             Msg("CKR_CertErrorText").toHtmlEscaped().arg(strongHost),
             Msg(CertificateErrorMessageKey(warning.errorCode)).toHtmlEscaped(), warning.errorName.toHtmlEscaped(), advanced,
             Msg("CKR_CertErrorBack").toHtmlEscaped());
}

}  // namespace

// ---- CertificateExceptions ----

CertificateExceptions &CertificateExceptions::ForProfile(QObject *profile) {
    CertificateExceptions *&set = byProfile()[profile];
    if (!set) {
        set = new CertificateExceptions;
        // The profile pointer serves only as a key, and take removes the entry before deleting it,
        // so another object later created at the same address starts with a fresh set.
        QObject::connect(profile, &QObject::destroyed, [profile] { delete byProfile().take(profile); });
    }
    return *set;
}

void CertificateExceptions::Allow(const QString &host, const QByteArray &fingerprint, int errorCode) {
    // Nothing is stored for an empty host or fingerprint, so such a pair can never be allowed.
    if (host.isEmpty() || fingerprint.isEmpty()) return;
    m_allowed[host.toLower()].insert(fingerprint);
    // A zero code leaves an earlier recorded error in place, and a nonzero one replaces it, so
    // ErrorOf gives the latest known.
    if (errorCode != 0) m_errors.insert(host.toLower(), errorCode);
}

bool CertificateExceptions::IsAllowed(const QString &host, const QByteArray &fingerprint) const {
    const auto found = m_allowed.constFind(host.toLower());
    // Only the exact fingerprint of a listed host passes, so accepting one certificate of a host
    // accepts no other certificate of it.
    return found != m_allowed.constEnd() && !fingerprint.isEmpty() && found->contains(fingerprint);
}

bool CertificateExceptions::HasException(const QString &host) const { return m_allowed.contains(host.toLower()); }

// ---- CertificateWarning ----

CertificateWarning::Action CertificateWarning::ActionOf(const QUrl &target) const {
    // With an empty nonce the fragments would be fixed text that any page could produce, so such a
    // warning recognises none.
    if (!active() || nonce.isEmpty()) return Action::None;
    // The address must equal the warning's apart from the fragment, so the same fragment on
    // another page yields None.
    if (target.adjusted(QUrl::RemoveFragment) != url.adjusted(QUrl::RemoveFragment)) return Action::None;
    if (target.fragment() == fragmentFor(Action::GoBack, nonce)) return Action::GoBack;
    if (overridable && target.fragment() == fragmentFor(Action::Proceed, nonce)) return Action::Proceed;
    return Action::None;
}

QUrl CertificateWarning::ActionUrl(Action action) const {
    QUrl target = url;
    target.setFragment(fragmentFor(action, nonce));
    return target;
}

// Codes not listed, 0 included, fall to the generic key.
const char *CertificateErrorMessageKey(int errorCode) {
    switch (errorCode) {
    case -200:
        return "CKR_CertErrorName";  // common name invalid
    case -201:
        return "CKR_CertErrorDate";  // expired or not yet valid
    case -202:
        return "CKR_CertErrorAuthority";  // not issued by a trusted authority
    case -206:
        return "CKR_CertErrorRevoked";
    case -208:
    case -211:
        return "CKR_CertErrorWeak";  // weak signature or key
    default:
        return "CKR_CertErrorOther";
    }
}

// The values reach the script as one JSON array instead of being spliced into its text, so quotes
// or markup in the HTML and URLs cannot end the literal. The order is page, back URL, proceed URL,
// direction.
QString CertificateWarningScript(const CertificateWarning &warning) {
    // The buttons lead to the warning's own addresses, which the engine hands to the program
    // instead of loading them.
    const QJsonArray values{warningHtml(warning), warning.ActionUrl(CertificateWarning::Action::GoBack).toString(),
                            warning.ActionUrl(CertificateWarning::Action::Proceed).toString(),
                            QGuiApplication::isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr")};
    // The error document's class and style are cleared before the new content goes in. lead skips
    // a missing button, which is the proceed button on a non-overridable warning. The script
    // yields false only when there is no document element.
    return QStringLiteral(
               "(function(v) {"
               "  var root = document.documentElement;"
               "  if (!root) return false;"
               "  root.removeAttribute('class'); root.removeAttribute('style');"
               "  root.setAttribute('dir', v[3]);"
               "  root.innerHTML = v[0];"
               "  function lead(id, url) {"
               "    var button = document.getElementById(id);"
               "    if (button) button.addEventListener('click', function() { location.href = url; });"
               "    return button;"
               "  }"
               "  lead('proceed', v[2]);"
               "  var back = lead('back', v[1]);"
               "  if (back) back.focus();"
               "  return true;"
               "})(%1)")
        .arg(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
}

// A case-sensitive prefix test on the console text.
bool IsMixedContentMessage(const QString &message) { return message.startsWith(QLatin1String("Mixed Content:")); }

}  // namespace ondrel

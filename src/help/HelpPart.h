#pragma once

#include "common/WindowPart.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace ondrel {

class CommandRegistry;
class TFrmAbout;

// The Help menu: the program's help page, the vendor's home, contact and donation pages, a
// mail with feedback, to friends, or about a problem, and the about box.
class HelpPart : public QObject, public WindowPart {
    Q_OBJECT
public:
    struct Facts {
        QString engineVersion;  // for people, as the about box and problem reports show it
        std::function<QString()> userAgent = {};
    };

    explicit HelpPart(Facts facts);
    ~HelpPart() override;

    void Created(WindowContext &context) override;

    // The folder of the help pages: "Help" beside the program, else the installed data folder.
    static QString HelpFolder();
    // The help page for the language in effect (a language file names its own page by the text
    // "CKR_HelpPage"), else the English one; empty when neither exists.
    static QString HelpPagePath(const QString &folder = HelpFolder());
    // The body of a problem report: what to write, then the program's, the engine's and the
    // system's versions, the screens and the user agent, lines joined by CR LF.
    QString ProblemReportBody() const;

    // Shows the about box, unless it is shown already.
    void ShowAbout();
    TFrmAbout *aboutBox() const;

private:
    Facts m_facts;
    WindowContext *m_context = nullptr;
    QPointer<TFrmAbout> m_about;
};

}  // namespace ondrel

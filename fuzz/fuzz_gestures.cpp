// Gesture texts from the settings and pointer movement from outside: the first line is a
// gesture text (one path, or alternatives with commas, blanks and quotes), the rest drives the
// recogniser, four bytes a move (signed x and y steps) with a tick each.

#include "FuzzSupport.h"
#include "gestures/GestureRecognizer.h"
#include "gestures/GestureTable.h"
#include "platform/TextDecoding.h"
#include "settings/TkrSettings.h"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const qsizetype cut = bytes.indexOf('\n');
    const QString setting = decodeUtf8Exactly(cut < 0 ? bytes : bytes.left(cut));
    const QByteArray moves = cut < 0 ? QByteArray() : bytes.mid(cut + 1);

    const QStringList items = SplitCommaText(setting);
    for (const QString &item : items) fuzz::require(item.size() <= setting.size(), "an item is part of its text");

    GestureRecognizer recognizer;
    QPoint at(1000, 1000);
    recognizer.Press(at);
    quint32 tick = 0xFFFFFF00u;  // wraps during long inputs
    for (qsizetype i = 0; i + 3 < moves.size(); i += 4) {
        at += QPoint(qint8(moves[i]), qint8(moves[i + 1]));
        tick += quint8(moves[i + 2]) * 8u;
        recognizer.MoveTo(at, tick);
        if (moves[i + 3] == 'P') recognizer.Press(at);
    }
    const QString path = recognizer.Path();
    fuzz::require(path.size() <= GestureRecognizer::kMaxLetters, "ten letters at most");
    for (qsizetype i = 0; i < path.size(); ++i) {
        fuzz::require(QStringLiteral("UDLR").contains(path.at(i)), "only direction letters");
        fuzz::require(i == 0 || path.at(i) != path.at(i - 1), "no letter twice in a row");
    }
    recognizer.Finish(tick, int(size) - 100);

    if (!path.isEmpty() && setting.toUpper() == path) fuzz::require(GestureMatches(setting, path), "the whole text matches");
    TMouseNavigation settings;
    settings.GoBack = setting;
    settings.LinkInNewTabInBackGround = setting;
    const auto command = FindGestureCommand(settings, path);
    fuzz::require(!command || !path.isEmpty(), "an empty path runs nothing");
    if (GestureMatches(setting, path) && !path.isEmpty())
        fuzz::require(command == GestureCommand::GoBack, "the first row that matches wins");
    return 0;
}

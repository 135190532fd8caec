/*
 * Converts between Dialog values and their names through Qt's meta-enum, so a new enumerator needs
 * no change here.
 */
#include "app/common/dialogs.h"

#include <QMetaEnum>

namespace pos {

QString dialogName(Dialog dialog) {
    QString name = QString::fromLatin1(QMetaEnum::fromType<Dialog>().valueToKey(dialog));
    // A value outside the enum has no key and leaves the name empty, so there is no first letter
    // to change.
    if (!name.isEmpty()) name[0] = name[0].toLower();
    return name;
}

std::optional<Dialog> dialogNamed(const QString& name) {
    // "changeTable" is looked up as "ChangeTable", while "ChangeTable" itself is refused.
    if (name.isEmpty() || !name[0].isLower()) return std::nullopt;
    QString key = name;
    key[0] = key[0].toUpper();
    bool ok = false;
    const int value = QMetaEnum::fromType<Dialog>().keyToValue(key.toLatin1().constData(), &ok);
    if (!ok) return std::nullopt;
    return Dialog(value);
}

QVariantMap choiceArgs(const QString& title, const QStringList& labels, const QStringList& keys) {
    return {
        {QStringLiteral("title"), title}, {QStringLiteral("labels"), labels}, {QStringLiteral("keys"), keys}};
}

}  // namespace pos

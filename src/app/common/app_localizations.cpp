/*
 * Reads one language file into a table of texts and answers lookups from it. setlang() finishes
 * every step that can fail before it touches the members, so a missing or malformed file throws
 * and leaves the previous table, code and revision in use.
 */
#include "app/common/app_localizations.h"

#include <QFile>

#include "core/error.h"
#include "core/json_read.h"

namespace pos {

AppLocalizations::AppLocalizations(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {}

void AppLocalizations::load(const QString& preferred) {
    setlang(preferred.isEmpty() ? QStringLiteral("en") : preferred);
}

void AppLocalizations::setlang(const QString& code) {
    QFile file(folder_ + QLatin1Char('/') + code + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        throw Error("Language file missing: " + file.fileName().toStdString());
    const QByteArray bytes = file.readAll();
    // The last argument turns parse exceptions off; malformed text gives a discarded value, which
    // the is_object() check rejects as well.
    Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!doc.is_object()) throw Error("Language file is not a JSON object: " + file.fileName().toStdString());

    QHash<QString, QString> table;
    table.reserve(int(doc.size()));
    for (const auto& [key, value] : doc.items())
        table.insert(QString::fromStdString(key), QString::fromStdString(jr::asText(value)));
    table_ = std::move(table);
    code_ = code;
    // Raised before changed(), so bindings woken by the signal read a new number.
    ++revision_;
    emit changed();
}

QString AppLocalizations::translate(const QString& key) const {
    return table_.value(key);
}

}  // namespace pos

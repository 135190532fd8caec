#pragma once

// The translation table of the chosen language, loaded from "assets/lang/<code>.json".
// A key missing from the table translates to "", never to the key itself.

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace pos {

class AppLocalizations : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString code READ code NOTIFY changed)
    // Bumped on every change of table, so bindings that read it translate again.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    // `folder` holds en.json, th.json and kh.json (the application's resources by default).
    explicit AppLocalizations(QString folder = QStringLiteral(":/Qpos/assets/lang"),
                              QObject* parent = nullptr);

    // The supported codes, in the order the language dialog offers them.
    static QStringList supportedCodes() {
        return {QStringLiteral("en"), QStringLiteral("th"), QStringLiteral("kh")};
    }

    QString code() const { return code_; }
    int revision() const { return revision_; }

    // Loads the preference's language ("" means "en"). Throws pos::Error when the file is
    // missing or not a JSON object: the files ship with the application.
    void load(const QString& preferred);
    // Loads the language file of `code` and makes it the table.
    Q_INVOKABLE void setlang(const QString& code);
    Q_INVOKABLE QString translate(const QString& key) const;

    // Every key of a language file, for the consistency checks.
    QStringList keys() const { return table_.keys(); }

signals:
    void changed();

private:
    QString folder_;
    QString code_;
    QHash<QString, QString> table_;
    int revision_ = 0;
};

}  // namespace pos
